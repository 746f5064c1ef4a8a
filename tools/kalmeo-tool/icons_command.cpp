// Writes the program's icons as PNG files at chosen sizes, and the application's
// ICO file, so they can be looked at without Windows.
#include <charconv>
#include <cstdio>

#include "base/files.hpp"
#include "base/text.hpp"
#include "commands.hpp"
#include "render/ico.hpp"
#include "render/icons.hpp"
#include "render/png.hpp"

namespace kalmeo::tool {

namespace {

// "16,32,256" → sizes; nothing when a size is not a whole number from 1 to 4096.
std::optional<std::vector<int>> parseSizes(const std::string& text) {
    std::vector<int> sizes;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int n = 0;
        auto [p, ec] = std::from_chars(text.data() + start, text.data() + end, n);
        if (ec != std::errc() || p != text.data() + end || n < 1 || n > 4096) return std::nullopt;
        sizes.push_back(n);
        start = end + 1;
    }
    return sizes;
}

bool save(const std::filesystem::path& path, const std::string& bytes) {
    auto saved = saveFileAtomic(path, bytes);
    if (!saved) {
        std::fprintf(stderr, "écriture impossible : %s : %s\n", pathToUtf8(path).c_str(), saved.message().c_str());
        return false;
    }
    std::printf("%s\n", pathToUtf8(path).c_str());
    return true;
}

}  // namespace

int iconsCommand(std::vector<std::string>& args) {
    std::vector<int> sizes(std::begin(appIconSizes), std::end(appIconSizes));
    if (auto s = takeOption(args, "--tailles")) {
        auto parsed = parseSizes(*s);
        if (!parsed) {
            std::fprintf(stderr, "tailles invalides : %s (exemple : --tailles 16,32,256)\n", s->c_str());
            return 2;
        }
        sizes = *parsed;
    }
    std::filesystem::path out = pathFromUtf8(takeOption(args, "--sortie").value_or("icones"));
    auto resource = takeOption(args, "--ressource");
    if (!args.empty()) {
        std::fprintf(stderr,
                     "usage : kalmeo-tool icones [--tailles 16,32,256] [--sortie DOSSIER] [--ressource FICHIER.ico]\n");
        return 2;
    }
    if (resource) {
        // The icon group of kalmeo.exe: 256, 64, 48, 32 and 16 pixels.
        std::vector<std::pair<int, std::string>> images;
        for (int n : {256, 64, 48, 32, 16}) images.emplace_back(n, renderPNG(n, drawAppIcon));
        return save(pathFromUtf8(*resource), icoFile(images)) ? 0 : 1;
    }
    for (int n : sizes) {
        std::string suffix = std::to_string(n) + ".png";
        suffix.insert(0, 1, '-');  // not "-" + std::string&&: GCC 12 warns falsely of an overlap
        if (!save(out / ("icone-application" + suffix), renderPNG(n, drawAppIcon))) return 1;
        if (!save(out / ("icone-notification" + suffix), renderPNG(n, drawIcon))) return 1;
    }
    return save(out / "kalmeo.ico", appIconICO()) ? 0 : 1;
}

}  // namespace kalmeo::tool
