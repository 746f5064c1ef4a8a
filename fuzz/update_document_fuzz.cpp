// The version file the product site answers: any bytes from the network.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/update_store.hpp"
#include "update/version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    // A version that is accepted is one the program can compare.
    if (auto v = kalmeo::versionFromDocument(body); v && !kalmeo::parseVersion(*v)) __builtin_trap();
    return 0;
}
