/*
 * Fills the buffer from the system's preferred random generator; a zero status means success.
 */
#include <windows.h>
#include <bcrypt.h>

#include "base/random.hpp"

namespace kalmeo {

bool cryptoRandom(void* out, std::size_t n) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(n),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace kalmeo
