#pragma once
// The command line of kalmeo.exe: boolean options written with one or two dashes.
#include <string>
#include <vector>

namespace kalmeo {

struct commandLine {
    bool test = false;
    bool logonStart = false;    // "demarrage"
    bool afterInstall = false;  // "apres-installation"
    bool uninstall = false;     // "desinstaller"
    bool install = false;       // "installer"
    bool update = false;        // "mettre-a-jour"
    bool operator==(const commandLine&) const = default;
};

struct parsedCommandLine {
    commandLine options;
    enum outcome { run, help, bad } result = run;
    std::string message;  // what was wrong, for a bad command line
};

parsedCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace kalmeo
