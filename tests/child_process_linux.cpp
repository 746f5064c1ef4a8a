/*
 * POSIX side of the child-test helpers. The parent spawns its own executable with a gtest filter.
 * The argument travels in an environment variable set only around the spawn. waitChild waits on
 * the returned pid and decodes its exit status.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "child_process.hpp"

extern char** environ;

namespace kalmeo::testing {

namespace {
constexpr const char* argumentVariable = "KALMEO_TEST_ARGUMENT";
}

std::intptr_t startChildTest(const std::string& testName, const std::string& argument) {
    std::string filter = "--gtest_filter=" + testName;
    // /proc/self/exe names the running executable on Linux, so the child is the same test binary.
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), const_cast<char*>("--gtest_also_run_disabled_tests"), filter.data(),
                            nullptr};
    // The child copies environ when it is spawned, so the variable is set just before the spawn
    // and removed right after.
    setenv(argumentVariable, argument.c_str(), 1);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ);
    unsetenv(argumentVariable);
    return failed ? -1 : pid;
}

int waitChild(std::intptr_t child) {
    if (child < 0) return -1;
    int status = 0;
    if (waitpid(static_cast<pid_t>(child), &status, 0) < 0) return -1;
    // A child ended by a signal has no exit code and reports -1, like a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> childArgument() {
    const char* v = std::getenv(argumentVariable);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace kalmeo::testing
