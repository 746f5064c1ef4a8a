/*
 * Writes small files atomically through a temporary file with a unique name, then sweeps the
 * folder for temporaries that killed writers left behind. A name check keeps the sweep to files
 * that this code itself would have named.
 */
#include "base/files.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/random.hpp"
#include "base/text.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

// "<name>.<process>-<12 hexadecimal digits>.tmp", as saveFileAtomic names them.
bool isOwnTemporaryName(std::string_view name) {
    // For "state.json.412-0a1b2c3d4e5f.tmp" the suffix goes, the dash and the dot before it
    // enclose "412", and twelve lower-case hex digits follow the dash; no name before the dot,
    // upper-case hex or another length is refused.
    if (!name.ends_with(".tmp")) return false;
    name.remove_suffix(4);
    auto dash = name.rfind('-');
    auto dot = name.rfind('.', dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0) return false;
    std::string_view digits = name.substr(dot + 1, dash - dot - 1), hex = name.substr(dash + 1);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit) && hex.size() == 12 &&
           std::all_of(hex.begin(), hex.end(), isHex);
}

}  // namespace

// Every error is swallowed: an unreadable folder or file time just leaves files in place, and an
// iteration error ends the sweep.
void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    const auto now = fs::file_time_type::clock::now();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        if (!isOwnTemporaryName(pathToUtf8(it->path().filename()))) continue;
        std::error_code timeError;
        auto written = it->last_write_time(timeError);
        if (!timeError && now - written > staleTemporaryAge) fs::remove(it->path(), timeError);
    }
}

result<void> saveFileAtomic(const fs::path& target, std::string_view bytes) {
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return error{"création du dossier " + pathToUtf8(target.parent_path()) + " : " + ec.message()};
    }
    fs::path tmp = target;
    // Appended in two steps: GCC 12 warns falsely of an overlap on "." + std::string&&.
    tmp += ".";
    // Six random bytes give the twelve hex digits that isOwnTemporaryName expects.
    tmp += std::to_string(currentProcessId()) + "-" + hexId(6) + ".tmp";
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
        // Owner read and write, everyone else read only; a failure to set these is not reported.
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read, ec);
        done = replaceFile(tmp, target);
    }
    // A name of our own is never reused: leave no half-written file behind.
    if (!done) fs::remove(tmp, ec);
    else removeStaleTemporaries(target.parent_path());
    return done;
}

result<void> keepDamagedCopy(const fs::path& file, std::string_view bytes) {
    fs::path copy = file;
    // Saved the same atomic way, so a crash cannot leave half a copy.
    copy += ".abime";
    return saveFileAtomic(copy, bytes);
}

}  // namespace kalmeo
