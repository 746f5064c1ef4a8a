#pragma once
// What the settings server asks of its owner: the application, or the first-run
// setup window. Every operation may be called from any request thread.
#include <filesystem>
#include <string>

namespace kalmeo {

class settingsHost {
public:
    virtual ~settingsHost() = default;
    virtual bool autostartEnabled() = 0;
    virtual void setAutostart(bool on) = 0;
    // The latest status line, "" before the first.
    virtual std::string statusText() = 0;
    virtual void requestTestBreak() = 0;
    // Quits a moment later, so that the answer of the current request still leaves.
    virtual void quitSoon() = 0;
    // Closes another running instance of the program before it is replaced or
    // removed; gives the executable it ran, empty when none ran.
    virtual std::filesystem::path stopOtherInstance() = 0;
};

}  // namespace kalmeo
