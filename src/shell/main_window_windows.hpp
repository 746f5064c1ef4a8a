#pragma once
// The tray application on Windows: the hidden main window, its timers and messages.

namespace kalmeo {

// Runs until the user quits; gives the process's exit status.
int runTrayApp(bool demonstration, bool greet, bool justInstalled);

inline constexpr wchar_t mainWindowClass[] = L"KalmeoMain";

}  // namespace kalmeo
