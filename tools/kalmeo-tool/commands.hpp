#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kalmeo::tool {

struct command {
    const char* name;
    const char* help;
    int (*run)(std::vector<std::string>& args);
    bool ownHelp = false;  // run answers "--aide" itself; otherwise the help line is printed
};

const std::vector<command>& commands();

// Removes "--name value" from args and gives the value.
std::optional<std::string> takeOption(std::vector<std::string>& args, const std::string& name);
// The data directory: "--dossier" or the user's.
std::filesystem::path dataDir(std::vector<std::string>& args);

int statusCommand(std::vector<std::string>& args);
int quizCommand(std::vector<std::string>& args);
int iconsCommand(std::vector<std::string>& args);
int contentCommand(std::vector<std::string>& args);
int serveCommand(std::vector<std::string>& args);
int renderCommand(std::vector<std::string>& args);

}  // namespace kalmeo::tool
