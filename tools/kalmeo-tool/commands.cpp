/*
 * Holds the tool's table of subcommands and the helpers each command uses to take its options out
 * of the argument list, so that the arguments left over are the command's own.
 */
#include "commands.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "scheduling/config.hpp"

namespace kalmeo::tool {

const std::vector<command>& commands() {
    // Built once on first call and kept for the program's life; only "render" sets ownHelp.
    static const std::vector<command> list = {
        {"etat", "configuration, ligne d'état et prochaines pauses simulées [--dossier D]", statusCommand},
        {"quiz", "quiz simulé d'une pause [--dossier D] [--mode passer|pause] [--questions N] [--reponses jjfj]",
         quizCommand},
        {"icones", "icônes en PNG et fichier ICO [--tailles 16,32,256] [--sortie DOSSIER] [--ressource F.ico]", iconsCommand},
        {"content", "statistiques du contenu intégré ; --images : liste des images et légendes", contentCommand},
        {"serve", "serveur des réglages sur un dossier de données, jusqu'à l'arrêt [--dossier D] "
                  "[--copie neuve|installee|ailleurs|paquet]", serveCommand},
        {"render", "une image de l'écran de pause en PNG (--aide pour les options)", renderCommand, true},
    };
    return list;
}

std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    // A name that is the last argument has no value, so args stay untouched; only the first
    // occurrence is taken, e.g. {"--mode","pause","x"} gives "pause" and leaves {"x"}.
    if (it == args.end() || it + 1 == args.end()) return std::nullopt;
    std::string value = *(it + 1);
    args.erase(it, it + 2);
    return value;
}

std::filesystem::path dataDir(std::vector<std::string>& args) {
    // With no usable "--dossier", the directory comes from configDir().
    if (auto d = takeOption(args, "--dossier")) return pathFromUtf8(*d);
    return configDir();
}

}  // namespace kalmeo::tool
