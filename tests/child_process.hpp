#pragma once
// This test program started again as a child process that runs one test, for the
// tests that need a second real process (locks between processes).
#include <cstdint>
#include <optional>
#include <string>

namespace kalmeo::testing {

// Starts this executable running only the test named (disabled tests included),
// with argument readable in the child through childArgument.
std::intptr_t startChildTest(const std::string& testName, const std::string& argument);
// Waits for the child and gives its exit code (-1 when it could not be waited for).
int waitChild(std::intptr_t child);
// The argument given by the parent; nothing in a process not started that way.
std::optional<std::string> childArgument();

}  // namespace kalmeo::testing
