// kalmeo-tool: looks at what Kalmeo computes and draws, without Windows.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = args.empty() || args[0].starts_with("-") ? "etat" : args[0];
    if (!args.empty() && !args[0].starts_with("-")) args.erase(args.begin());
    for (const auto& c : kalmeo::tool::commands())
        if (command == c.name) return c.run(args);
    std::fprintf(stderr, "commande inconnue : %s\n\nCommandes :\n", command.c_str());
    for (const auto& c : kalmeo::tool::commands()) std::fprintf(stderr, "  %-10s %s\n", c.name, c.help);
    return 2;
}
