#include "panel/webview_windows.hpp"

#include <objbase.h>
#include <unknwn.h>

#include <atomic>
#include <cwchar>

#include "install/com_call_windows.hpp"

namespace kalmeo {

namespace fs = std::filesystem;

namespace {

// Interface identifiers as the runtime publishes them.
constexpr GUID iidEnvironmentOptions = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
constexpr GUID iidEnvironmentCompleted = {0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
constexpr GUID iidControllerCompleted = {0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
constexpr GUID iidMessageReceived = {0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};

// Method positions (0 to 2 are IUnknown's) and the size of each table.
namespace environment {
constexpr unsigned slots = 4, createController = 3;
}
namespace controller {
constexpr unsigned slots = 26, putIsVisible = 4, putBounds = 6, moveFocus = 12, parentMoved = 23, close = 24,
                   coreWebView = 25;
}
namespace core {
constexpr unsigned slots = 61, getSettings = 3, navigate = 5, addScript = 27, addMessageReceived = 34;
}
namespace settings {
constexpr unsigned slots = 19, putDevTools = 12;
}
namespace messageArgs {
constexpr unsigned slots = 6, getSource = 3, tryGetString = 5;
}
constexpr unsigned releaseSlot = 2;

constexpr wchar_t clientKey[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

using createEnvironment = HRESULT(STDAPICALLTYPE*)(BOOL, int, PCWSTR, IUnknown*, IUnknown*);

std::wstring registryString(HKEY root, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, clientKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, bytes = 0;
    std::wstring out;
    if (RegQueryValueExW(key, L"EBWebView", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
        bytes >= sizeof(wchar_t) && bytes < 65536) {
        out.resize(bytes / sizeof(wchar_t));
        if (RegQueryValueExW(key, L"EBWebView", nullptr, nullptr, reinterpret_cast<BYTE*>(out.data()), &bytes) !=
            ERROR_SUCCESS)
            out.clear();
        out.resize(wcsnlen(out.c_str(), out.size()));
    }
    RegCloseKey(key);
    return out;
}

LPWSTR taskString(const std::wstring& s) {
    auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (p) std::wmemcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Reference counting shared by the objects we hand to the runtime.
template <class Interface>
class comObject : public Interface {
public:
    explicit comObject(const GUID& iid) : iid_(iid) {}
    virtual ~comObject() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    GUID iid_;
    std::atomic<ULONG> refs_{1};
};

// The tables of the interfaces we implement, after IUnknown's three methods.
struct environmentOptionsTable : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE getAdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE putAdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE getLanguage(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE putLanguage(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE getTargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE putTargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAllowSingleSignOn(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE putAllowSingleSignOn(BOOL value) = 0;
};
struct completedTable : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, IUnknown* created) = 0;
};
struct eventTable : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IUnknown* sender, IUnknown* args) = 0;
};

class environmentOptions final : public comObject<environmentOptionsTable> {
public:
    environmentOptions(std::wstring arguments, std::wstring version)
        : comObject(iidEnvironmentOptions), arguments_(std::move(arguments)), version_(std::move(version)) {}
    HRESULT STDMETHODCALLTYPE getAdditionalBrowserArguments(LPWSTR* v) override { return give(v, arguments_); }
    HRESULT STDMETHODCALLTYPE putAdditionalBrowserArguments(LPCWSTR v) override { return keep(arguments_, v); }
    HRESULT STDMETHODCALLTYPE getLanguage(LPWSTR* v) override { return give(v, language_); }
    HRESULT STDMETHODCALLTYPE putLanguage(LPCWSTR v) override { return keep(language_, v); }
    HRESULT STDMETHODCALLTYPE getTargetCompatibleBrowserVersion(LPWSTR* v) override { return give(v, version_); }
    HRESULT STDMETHODCALLTYPE putTargetCompatibleBrowserVersion(LPCWSTR v) override { return keep(version_, v); }
    HRESULT STDMETHODCALLTYPE getAllowSingleSignOn(BOOL* v) override {
        if (!v) return E_POINTER;
        *v = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE putAllowSingleSignOn(BOOL) override { return S_OK; }

private:
    static HRESULT give(LPWSTR* out, const std::wstring& s) {
        if (!out) return E_POINTER;
        *out = taskString(s);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT keep(std::wstring& field, LPCWSTR v) {
        field = v ? v : L"";
        return S_OK;
    }
    std::wstring arguments_, language_, version_;
};

template <class Callback>
class completed final : public comObject<completedTable> {
public:
    completed(const GUID& iid, Callback f) : comObject(iid), f_(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, IUnknown* created) override {
        f_(result, created);
        return S_OK;
    }

private:
    Callback f_;
};

template <class Callback>
class event final : public comObject<eventTable> {
public:
    event(const GUID& iid, Callback f) : comObject(iid), f_(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE Invoke(IUnknown* sender, IUnknown* args) override {
        f_(sender, args);
        return S_OK;
    }

private:
    Callback f_;
};

void release(void*& p) {
    if (p) comCall<3>(p, releaseSlot);
    p = nullptr;
}

// The part of a web address up to its path: only the panel's own server may
// ask for the window to close.
std::wstring originOf(const std::wstring& url) {
    std::size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos) return url;
    std::size_t path = url.find(L'/', scheme + 3);
    return path == std::wstring::npos ? url : url.substr(0, path + 1);
}

}  // namespace

struct webView::state {
    HWND parent = nullptr;
    bool alive = true;
    void* controller = nullptr;
    void* core = nullptr;
    std::wstring url, origin, closeMessage;
    std::function<void()> onClose, onFailure;

    void fail() {
        if (alive && onFailure) onFailure();
    }
};

fs::path webViewLibrary() {
    for (auto [root, view] : {std::pair{HKEY_LOCAL_MACHINE, REGSAM(KEY_WOW64_32KEY)}, std::pair{HKEY_CURRENT_USER, REGSAM(0)}}) {
        std::wstring folder = registryString(root, view);
        if (folder.empty()) continue;
        fs::path library = fs::path(folder) / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
        std::error_code ec;
        if (fs::is_regular_file(library, ec)) return library;
    }
    return {};
}

webView::webView() : s_(std::make_shared<state>()) {}

webView::~webView() { close(); }

bool webView::start(HWND parent, const webViewRequest& request, std::function<void()> onClose,
                    std::function<void()> onFailure) {
    HMODULE module = LoadLibraryW(request.library.c_str());
    if (!module) return false;
    auto create = reinterpret_cast<createEnvironment>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
    if (!create) return false;

    s_->parent = parent;
    s_->url = request.url;
    s_->origin = originOf(request.url);
    s_->closeMessage = request.closeFunction;
    s_->onClose = std::move(onClose);
    s_->onFailure = std::move(onFailure);
    std::shared_ptr<state> s = s_;

    // The runtime's version folder names the version it can serve.
    std::wstring version = request.library.parent_path().parent_path().parent_path().filename().wstring();
    auto* options = new environmentOptions(request.browserArguments, version);

    auto onController = [s](HRESULT result, IUnknown* made) {
        if (!s->alive) return;
        if (FAILED(result) || !made) return s->fail();
        s->controller = made;
        made->AddRef();
        void* core = nullptr;
        if (FAILED(comCall<controller::slots>(s->controller, controller::coreWebView, &core)) || !core)
            return s->fail();
        s->core = core;
        // Settings apply to the next navigation.
        void* prefs = nullptr;
        if (SUCCEEDED(comCall<core::slots>(core, core::getSettings, &prefs)) && prefs) {
            comCall<settings::slots>(prefs, settings::putDevTools, FALSE);
            release(prefs);
        }
        std::wstring script = L"window." + s->closeMessage + L" = function () { window.chrome.webview.postMessage('" +
                              s->closeMessage + L"'); };";
        comCall<core::slots>(core, core::addScript, script.c_str(), nullptr);
        auto* received = new event(iidMessageReceived, [s](IUnknown*, IUnknown* args) {
            if (!s->alive || !args) return;
            LPWSTR source = nullptr, message = nullptr;
            comCall<messageArgs::slots>(args, messageArgs::getSource, &source);
            comCall<messageArgs::slots>(args, messageArgs::tryGetString, &message);
            bool fromPanel = source && std::wstring(source).rfind(s->origin, 0) == 0;
            bool closing = message && s->closeMessage == message;
            CoTaskMemFree(source);
            CoTaskMemFree(message);
            if (fromPanel && closing && s->onClose) s->onClose();
        });
        std::int64_t token = 0;
        comCall<core::slots>(core, core::addMessageReceived, static_cast<IUnknown*>(received), &token);
        received->Release();
        RECT bounds{};
        GetClientRect(s->parent, &bounds);
        comCall<controller::slots>(s->controller, controller::putBounds, &bounds);
        comCall<controller::slots>(s->controller, controller::putIsVisible, TRUE);
        if (FAILED(comCall<core::slots>(core, core::navigate, s->url.c_str()))) return s->fail();
        comCall<controller::slots>(s->controller, controller::moveFocus, 0);
    };
    auto onEnvironment = [s, onController](HRESULT result, IUnknown* env) {
        if (!s->alive) return;
        if (FAILED(result) || !env) return s->fail();
        auto* next = new completed(iidControllerCompleted, onController);
        HRESULT hr = comCall<environment::slots>(env, environment::createController, s->parent,
                                                 static_cast<IUnknown*>(next));
        next->Release();
        if (FAILED(hr)) s->fail();
    };
    auto* first = new completed(iidEnvironmentCompleted, onEnvironment);
    HRESULT hr = create(TRUE, 0, request.userDataDir.c_str(), static_cast<IUnknown*>(options),
                        static_cast<IUnknown*>(first));
    first->Release();
    options->Release();
    return SUCCEEDED(hr);
}

void webView::fitParent() {
    if (!s_->controller) return;
    RECT bounds{};
    GetClientRect(s_->parent, &bounds);
    comCall<controller::slots>(s_->controller, controller::putBounds, &bounds);
}

void webView::parentMoved() {
    if (s_->controller) comCall<controller::slots>(s_->controller, controller::parentMoved);
}

void webView::focus() {
    if (s_->controller) comCall<controller::slots>(s_->controller, controller::moveFocus, 0);
}

void webView::close() {
    s_->alive = false;
    release(s_->core);
    if (s_->controller) comCall<controller::slots>(s_->controller, controller::close);
    release(s_->controller);
}

}  // namespace kalmeo
