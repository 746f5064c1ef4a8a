#include "shell/sound_windows.hpp"

#include <windows.h>
#include <mmsystem.h>

namespace kalmeo {

void win32Sound::play(const std::string& wav) {
    // Asynchronous, so the UI thread never waits; no default sound in its place,
    // so a machine without sound output stays silent instead of beeping. The
    // bytes live until the process ends, as an asynchronous memory sound needs.
    PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace kalmeo
