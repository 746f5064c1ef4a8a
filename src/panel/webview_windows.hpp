#pragma once
// A web view inside one of our windows, through the installed WebView2 runtime,
// reached without its SDK: the runtime's folder from the registry, its library,
// and the few interfaces used, declared by their identifiers and method order.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kalmeo {

// The runtime's library, from its registry client key (per machine, then per
// user); empty when no runtime is installed or its files are missing.
std::filesystem::path webViewLibrary();

struct webViewRequest {
    std::filesystem::path library;  // from webViewLibrary
    std::wstring userDataDir;
    std::wstring url;
    std::wstring browserArguments;
    // The page calls this script function to ask the window to close.
    std::wstring closeFunction;
};

// One web view filling its parent window. Creation completes later, through the
// parent thread's message loop, which must run in a single-threaded apartment.
class webView {
public:
    webView();
    ~webView();
    webView(const webView&) = delete;
    webView& operator=(const webView&) = delete;

    // Starts creating the view; onClose runs when the page calls the close
    // function, onFailure when creation fails later. False when it fails at once.
    bool start(HWND parent, const webViewRequest& request, std::function<void()> onClose,
               std::function<void()> onFailure);
    void fitParent();
    void parentMoved();
    void focus();
    void close();

    struct state;

private:
    std::shared_ptr<state> s_;
};

}  // namespace kalmeo
