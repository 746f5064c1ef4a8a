/*
 * The Linux side of the file helpers: whole-file reads that tell a missing file from an unreadable
 * one, the process id, and replacement by rename, which POSIX makes atomic over an existing
 * target.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/files.hpp"
#include "base/text.hpp"

namespace kalmeo {

fileContent readFile(const std::filesystem::path& p) {
    std::error_code ec;
    auto kind = std::filesystem::status(p, ec).type();
    // Checked before ec, so that a missing file, which may also set ec, reads as missing and not
    // as unreadable.
    if (kind == std::filesystem::file_type::not_found) return {readStatus::missing, {}};
    if (ec) return {readStatus::unreadable, {}};
    // A folder where a data file should be holds no data: as if the file were missing.
    if (kind == std::filesystem::file_type::directory) return {readStatus::missing, {}};
    std::ifstream in(p, std::ios::binary);
    if (!in) return {readStatus::unreadable, {}};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof and fail, not bad; only bad marks a read that broke
    // off.
    if (in.bad()) return {readStatus::unreadable, {}};
    return {readStatus::ok, std::move(bytes)};
}

unsigned long currentProcessId() { return static_cast<unsigned long>(::getpid()); }

result<void> replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return error{"renommage impossible vers " + pathToUtf8(to) + " : " + std::strerror(errno)};
    return {};
}

}  // namespace kalmeo
