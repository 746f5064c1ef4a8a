// System fonts tried on Linux for a role whose embedded font is missing or broken:
// light, regular, serif, serif italic and monospaced faces of common packages.
#include "render/fonts.hpp"

namespace kalmeo {

std::vector<std::filesystem::path> systemFontFiles(fontRole role) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    const std::filesystem::path liberation = "/usr/share/fonts/truetype/liberation";
    switch (role) {
        case fontLight: return {dejavu / "DejaVuSans-ExtraLight.ttf", dejavu / "DejaVuSans.ttf"};
        case fontRegular:
        case fontSemiBold: return {dejavu / "DejaVuSans.ttf"};
        case fontMedium: return {dejavu / "DejaVuSerif.ttf", dejavu / "DejaVuSans.ttf"};
        case fontItalic:
            return {dejavu / "DejaVuSerif-Italic.ttf", dejavu / "DejaVuSerif.ttf", dejavu / "DejaVuSans.ttf"};
        case fontMono: return {dejavu / "DejaVuSansMono.ttf", liberation / "LiberationMono-Regular.ttf"};
    }
    return {};
}

}  // namespace kalmeo
