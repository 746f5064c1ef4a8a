#include "scheduling/scheduler.hpp"

namespace kalmeo {

// No desktop shell on Linux yet: the user always counts as present.
duration idleDuration() { return 0ns; }

}  // namespace kalmeo
