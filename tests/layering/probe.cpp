// Built only by the layering checks (CMakeLists.txt): includes the header that
// the check names, from the layer that the check names.
#include KALMEO_PROBE_HEADER
