#pragma once
// The JSON object that a data file or a request body holds.
#include <string_view>

#include "base/json_text.hpp"
#include "base/result.hpp"

namespace kalmeo {

// Text that must hold one JSON object: the object, an empty one for "null", or a
// French error for anything else.
result<ojson> decodeObject(std::string_view text);

}  // namespace kalmeo
