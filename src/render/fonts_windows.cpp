// System fonts tried on Windows for a role whose embedded font is missing or broken,
// from the Fonts folder of the Windows directory.
#include <cstdlib>

#include "render/fonts.hpp"

namespace kalmeo {

std::vector<std::filesystem::path> systemFontFiles(fontRole role) {
    const wchar_t* windir = _wgetenv(L"WINDIR");
    if (!windir || !*windir) return {};
    const std::filesystem::path fonts = std::filesystem::path(windir) / L"Fonts";
    std::vector<const wchar_t*> names;
    switch (role) {
        case fontLight: names = {L"segoeuil.ttf", L"segoeui.ttf"}; break;
        case fontRegular: names = {L"segoeuisl.ttf", L"segoeui.ttf"}; break;
        case fontSemiBold: names = {L"segoeui.ttf"}; break;
        case fontMedium: names = {L"georgia.ttf", L"segoeui.ttf"}; break;
        case fontItalic: names = {L"georgiai.ttf", L"georgia.ttf", L"segoeui.ttf"}; break;
        case fontMono: names = {L"CascadiaMono.ttf", L"consola.ttf", L"cour.ttf"}; break;
    }
    std::vector<std::filesystem::path> out;
    for (const auto* n : names) out.push_back(fonts / n);
    return out;
}

}  // namespace kalmeo
