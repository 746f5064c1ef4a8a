/*
 * Reads the system zone's UTC offset on Windows. It converts the instant to local time with the
 * active zone's rules and measures how far the local reading is from UTC.
 */
#include <windows.h>

#include "base/time.hpp"

namespace kalmeo {
namespace {

// The Unix epoch expressed as a FILETIME count, in 100 ns ticks since 1601.
constexpr std::int64_t unixEpochAsFileTime = 116444736000000000LL;

class windowsZone final : public timeZone {
public:
    int offsetAt(instant t) const override {
        ULARGE_INTEGER u;
        u.QuadPart = static_cast<ULONGLONG>(t.nanos() / 100 + unixEpochAsFileTime);
        FILETIME utc{u.LowPart, u.HighPart};
        SYSTEMTIME st, local;
        if (!FileTimeToSystemTime(&utc, &st)) return 0;
        // Passing nullptr selects the currently active time zone.
        if (!SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return 0;
        FILETIME lf;
        if (!SystemTimeToFileTime(&local, &lf)) return 0;
        ULARGE_INTEGER l{};
        l.LowPart = lf.dwLowDateTime;
        l.HighPart = lf.dwHighDateTime;
        // The local reading has whole-millisecond precision; round the difference to seconds.
        auto diff = static_cast<std::int64_t>(l.QuadPart) - static_cast<std::int64_t>(u.QuadPart);
        // 10,000,000 ticks make one second, and 5,000,000 rounds half away from zero. Example: a
        // diff of 7,200 seconds minus 9,990 ticks still gives 7200.
        return static_cast<int>((diff + (diff >= 0 ? 5000000 : -5000000)) / 10000000);
    }
};

}  // namespace

std::shared_ptr<const timeZone> systemZone() {
    static auto zone = std::make_shared<windowsZone>();
    return zone;
}

}  // namespace kalmeo
