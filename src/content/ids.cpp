/*
 * Records the current job as an atomic index into the constant jobIds table.
 */
#include "content/ids.hpp"

#include <atomic>

namespace kalmeo {
namespace {
std::atomic<int> currentJobIndex{-1};
}

void setCurrentJob(std::string_view id) {
    int index = -1;
    // An id absent from jobIds stores -1, and currentJob then returns an empty view.
    for (std::size_t i = 0; i < jobIds.size(); ++i)
        if (jobIds[i] == id) index = static_cast<int>(i);
    currentJobIndex.store(index);
}

std::string_view currentJob() {
    int i = currentJobIndex.load();
    return i < 0 ? std::string_view() : jobIds[static_cast<std::size_t>(i)];
}

}  // namespace kalmeo
