#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/files.hpp"
#include "base/text.hpp"

namespace kalmeo {

fileContent readFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return {ec ? readStatus::unreadable : readStatus::missing, {}};
    std::ifstream in(p, std::ios::binary);
    if (!in) return {readStatus::unreadable, {}};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {readStatus::unreadable, {}};
    return {readStatus::ok, std::move(bytes)};
}

result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return error{"renommage impossible vers " + pathToUtf8(to) + " : " + std::strerror(errno)};
    return {};
}

}  // namespace kalmeo
