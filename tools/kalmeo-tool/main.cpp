// kalmeo-tool: looks at what Kalmeo computes and draws, without Windows.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"

namespace {

void listCommands(std::FILE* out) {
    std::fprintf(out, "Utilisation : kalmeo-tool [commande] [options]\n\nCommandes :\n");
    for (const auto& c : kalmeo::tool::commands()) std::fprintf(out, "  %-10s %s\n", c.name, c.help);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--aide") {
        listCommands(stdout);
        return 0;
    }
    std::string command = args.empty() || args[0].starts_with("-") ? "etat" : args[0];
    if (!args.empty() && !args[0].starts_with("-")) args.erase(args.begin());
    for (const auto& c : kalmeo::tool::commands()) {
        if (command != c.name) continue;
        // Asking for help never runs the command: nothing is read or written.
        if (!c.ownHelp && std::find(args.begin(), args.end(), "--aide") != args.end()) {
            std::printf("kalmeo-tool %s : %s\n", c.name, c.help);
            return 0;
        }
        return c.run(args);
    }
    std::fprintf(stderr, "commande inconnue : %s\n\n", command.c_str());
    listCommands(stderr);
    return 2;
}
