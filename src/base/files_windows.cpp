#include <windows.h>

#include "base/files.hpp"
#include "base/text.hpp"

namespace kalmeo {

result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return error{"renommage impossible vers " + pathToUtf8(to) + " (erreur " +
                     std::to_string(GetLastError()) + ")"};
    return {};
}

}  // namespace kalmeo
