#include "base/files.hpp"

#include <fstream>
#include <system_error>

#include "base/random.hpp"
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
    tmp += "." + std::to_string(currentProcessId()) + "-" + hexId(6) + ".tmp";
    bool written = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            written = static_cast<bool>(out);
        }
    }
    result<void> done = written ? result<void>{} : result<void>{error{"écriture impossible : " + pathToUtf8(tmp)}};
    if (done) {
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read, ec);
        done = replaceFile(tmp, target);
    }
    // A name of our own is never reused: leave no half-written file behind.
    if (!done) fs::remove(tmp, ec);
    return done;
}

result<void> keepDamagedCopy(const fs::path& file, std::string_view bytes) {
    fs::path copy = file;
    copy += ".abime";
    return saveFileAtomic(copy, bytes);
}

}  // namespace kalmeo
