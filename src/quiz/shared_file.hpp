#pragma once
// The progress and the question history are written both by the running
// program's long-lived records and by the learning routes, which load their
// own copies for each request on the server's threads. Every writer holds the
// file's lock while it reads the file again, merges its change into what it
// finds and replaces the file; so no writer overwrites another's change.
#include <filesystem>
#include <mutex>

namespace kalmeo {

// The process-wide lock of one data file, whether its path is given relative or absolute.
std::mutex& fileLock(const std::filesystem::path& file);

}  // namespace kalmeo
