#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.hpp"
#include "base/text.hpp"

namespace kalmeo {

result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return error{"renommage impossible vers " + pathToUtf8(to) + " : " + std::strerror(errno)};
    return {};
}

}  // namespace kalmeo
