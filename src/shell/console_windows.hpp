#pragma once
// Text for standard error from a program without a console of its own.
#include <string>

namespace kalmeo {

// Writes UTF-8 text to standard error. A GUI program started from a console has
// none: it then writes to the console of the process that started it, if any.
void printError(const std::string& utf8);

}  // namespace kalmeo
