// libwebp is always linked into the Linux build.
#include "render/picture_samples.hpp"

namespace kalmeo::testing {

bool platformDecodesWebP() { return true; }

}  // namespace kalmeo::testing
