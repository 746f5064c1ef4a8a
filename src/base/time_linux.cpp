/*
 * Reads the system zone's UTC offset through localtime_r, so it follows the process's TZ setting.
 */
#include <ctime>

#include "base/time.hpp"

namespace kalmeo {
namespace {

class linuxZone final : public timeZone {
public:
    int offsetAt(instant t) const override {
        std::time_t s = static_cast<std::time_t>(t.unixSeconds());
        std::tm tm{};
        // If the conversion fails, the offset falls back to 0, as for UTC.
        if (!localtime_r(&s, &tm)) return 0;
        return static_cast<int>(tm.tm_gmtoff);
    }
};

}  // namespace

std::shared_ptr<const timeZone> systemZone() {
    static auto zone = std::make_shared<linuxZone>();
    return zone;
}

}  // namespace kalmeo
