#include <gtest/gtest.h>

#include "base/time.hpp"

namespace kalmeo {
namespace {

TEST(Time, InstantZeroMeansNotSet) {
    EXPECT_FALSE(instant().isSet());
    EXPECT_TRUE(instant::fromUnixSeconds(1).isSet());
}
}  // namespace
}  // namespace kalmeo
