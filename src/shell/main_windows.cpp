// kalmeo.exe: the tray application, or a hand-over to the one already running.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/content_tables.hpp"
#include "render/gdiplus_painter_windows.hpp"
#include "shell/main_window_windows.hpp"
#include "shell/options.hpp"
#include "shell/platform.hpp"
#include "shell/single_instance_windows.hpp"
#include "shell/win32_layer_windows.hpp"

using namespace kalmeo;

namespace {

std::vector<std::string> arguments() {
    int n = 0;
    std::vector<std::string> out;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 1; i < n; ++i) out.push_back(win32::narrow(argv[i]));
        LocalFree(argv);
    }
    return out;
}

}  // namespace

int main() {
    parsedCommandLine parsed = parseCommandLine(arguments());
    if (parsed.result == parsedCommandLine::help) {
        std::fputs(usageText().c_str(), stderr);
        return 0;
    }
    if (parsed.result == parsedCommandLine::bad) {
        std::fprintf(stderr, "%s\n%s", parsed.message.c_str(), usageText().c_str());
        return 2;
    }
    const commandLine& o = parsed.options;

    if (!acquireSingleInstance()) {
        if (o.logonStart) return 0;
        HWND other = runningInstance();
        if (other) PostMessageW(other, o.test ? msgTestBreak : msgOpenSettings, 0, 0);
        return 0;
    }
    win32::enableDPIAwareness();
    if (auto started = startGdiplus(); !started) {
        std::fprintf(stderr, "%s\n", started.message().c_str());
        return 1;
    }
    // Inconsistent built-in content is a fault of this build: it must not run.
    if (auto content = contentReady(); !content) {
        std::fprintf(stderr, "%s\n", content.message().c_str());
        win32::messageBox("Kalmeo", content.message());
        return 1;
    }
    return runTrayApp(o.test, !o.logonStart);
}
