#pragma once
// The chime at the end of a break (and, if wanted, at its start): a small bell
// made by the program, as a 16-bit mono PCM WAV file held in memory.
#include <string>

namespace kalmeo {

enum class chime {
    breakEnd,    // G5, the bell the user hears from across the room
    breakStart,  // the same bell a fifth lower, C5
};

inline constexpr int chimeSampleRate = 44100;
// The loudest sample, as a fraction of full scale: well below it, a chime not an alarm.
inline constexpr double chimePeak = 0.35;

// The WAV file's bytes, made at the first call; the reference stays valid until
// the process ends (a sound played from memory reads them while it plays).
const std::string& chimeWav(chime which);

}  // namespace kalmeo
