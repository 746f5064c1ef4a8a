#pragma once
// A web view inside one of our windows, through the installed WebView2 runtime,
// reached without its SDK: the runtime's folder from the registry, its library,
// and the few interfaces used (webview2_interfaces_windows.hpp).
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace kalmeo {

// The runtime's version folder, from its registry client key (per machine, then
// per user); empty when no runtime is installed or its library is missing.
std::filesystem::path webViewRuntime();

// Frees the runtime's library, loaded once by the first view. Only once every
// view is closed and no thread is left inside the library.
void unloadWebViewRuntime();

struct webViewRequest {
    std::filesystem::path runtime;  // from webViewRuntime
    std::wstring userDataDir;
    std::wstring url;
    std::wstring browserArguments;
    // The page calls this script function to ask the window to close.
    std::wstring closeFunction;
};

// One web view filling its parent window. Creation completes later, through the
// parent thread's message loop, which must run in a single-threaded apartment.
// The view tells its parent what happens by posting it messages, never from
// inside a call of the runtime.
class webView {
public:
    // The page asked to close.
    static constexpr UINT closeRequested = WM_APP + 40;
    // The view failed (creation, a call, or the runtime's process ended).
    static constexpr UINT failed = WM_APP + 41;

    webView();
    ~webView();
    webView(const webView&) = delete;
    webView& operator=(const webView&) = delete;

    // Starts creating the view; false when that fails at once.
    bool start(HWND parent, const webViewRequest& request);
    // True once the page is being loaded.
    bool ready() const;
    void fitParent();
    void parentMoved();
    void focus();
    // Turns the page to a fragment of its own address ("#rythme"); the page follows
    // the change of its fragment.
    void showFragment(const std::wstring& fragment);
    // Closes the view and lets go of the runtime; later calls do nothing.
    void close();
    // After close: waits, running this thread's messages, until the runtime's
    // processes started for this view have ended and so left its user-data
    // folder, or the time passes. True when they ended.
    bool waitForRuntimeExit(std::chrono::milliseconds limit);

    struct state;

private:
    std::shared_ptr<state> s_;
};

}  // namespace kalmeo
