/*
 * Parses the boolean options of kalmeo.exe against one table, which also builds the usage text.
 * parseCommandLine walks the arguments in order and returns at the first malformed, unknown or
 * help option, so later arguments are never looked at. A known option with no value turns its
 * field on, and -name=value sets it from a boolean word.
 */
#include "shell/options.hpp"

namespace kalmeo {

namespace {

// Each row ties an option name and its help line to the commandLine field it sets, through a
// member pointer.
struct optionRow {
    const char* name;
    const char* help;
    bool commandLine::*field;
};

const optionRow rows[] = {
    {"test", "déclenche une courte pause de démonstration après 3 secondes", &commandLine::test},
    {"demarrage", "lancé par Windows à l'ouverture de session", &commandLine::logonStart},
    {"apres-installation", "premier lancement de la copie installée", &commandLine::afterInstall},
    {"desinstaller", "désinstalle Kalmeo (utilisé par « Applications installées »)", &commandLine::uninstall},
    {"installer", "installe Kalmeo sans fenêtre (raccourci sur le Bureau, lancement au démarrage)",
     &commandLine::install},
    {"mettre-a-jour",
     "remplace la copie installée par celle-ci, en gardant raccourci et démarrage, puis la relance",
     &commandLine::update},
};

// Only the listed spellings count: "yes" or an empty value gives false and leaves out unchanged.
bool parseBool(const std::string& v, bool& out) {
    for (const char* t : {"1", "t", "T", "true", "TRUE", "True"})
        if (v == t) return out = true, true;
    for (const char* f : {"0", "f", "F", "false", "FALSE", "False"})
        if (v == f) return out = false, true;
    return false;
}

}  // namespace

std::string usageText() {
    std::string s = "Utilisation : kalmeo [options]\n";
    for (const auto& o : rows) s += "  -" + std::string(o.name) + "\n    \t" + o.help + "\n";
    return s;
}

parsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    parsedCommandLine p;
    for (const auto& arg : args) {
        // The options end at the first argument that is not one, or after "--".
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') break;
        // One or two dashes mean the same: "--test" and "-test" both give "test"; a third dash or
        // a leading '=' is refused just below.
        std::string body = arg.substr(arg[1] == '-' ? 2 : 1);
        if (body.empty() || body[0] == '-' || body[0] == '=') {
            p.result = parsedCommandLine::bad;
            p.message = "option mal formée : " + arg;
            return p;
        }
        std::string name = body, value;
        bool hasValue = false;
        // Only the first '=' splits: "-test=1=2" gives name "test" and value "1=2", which
        // parseBool then refuses.
        if (auto eq = body.find('='); eq != std::string::npos) {
            name = body.substr(0, eq);
            value = body.substr(eq + 1);
            hasValue = true;
        }
        if (name == "h" || name == "help" || name == "aide") {
            p.result = parsedCommandLine::help;
            return p;
        }
        const optionRow* known = nullptr;
        // The names in rows are distinct, so at most one row matches and no early exit is needed.
        for (const auto& o : rows)
            if (name == o.name) known = &o;
        if (!known) {
            p.result = parsedCommandLine::bad;
            p.message = "option inconnue : -" + name;
            return p;
        }
        // A repeated option keeps its last value: "-test -test=false" leaves test off.
        bool on = true;
        if (hasValue && !parseBool(value, on)) {
            p.result = parsedCommandLine::bad;
            p.message = "valeur invalide « " + value + " » pour -" + name;
            return p;
        }
        p.options.*(known->field) = on;
    }
    return p;
}

}  // namespace kalmeo
