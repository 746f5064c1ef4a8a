#include "base/files.hpp"

#include <fstream>
#include <system_error>

#include "base/text.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

result<void> saveFileAtomic(const fs::path& target, std::string_view bytes) {
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return error{"création du dossier " + pathToUtf8(target.parent_path()) + " : " + ec.message()};
    }
    fs::path tmp = target;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return error{"écriture impossible : " + pathToUtf8(tmp)};
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return error{"écriture impossible : " + pathToUtf8(tmp)};
    }
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read, ec);
    return replaceFile(tmp, target);
}

}  // namespace kalmeo
