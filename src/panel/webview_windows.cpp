/*
 * Hosts the panel's page in an embedded WebView2 view inside a parent window, calling the runtime
 * through hand-declared method tables. start loads the runtime library and asks for an
 * environment. The runtime then calls environmentCreated, which asks for a controller, and
 * controllerCreated, which sets up settings, the page script, the message handler, bounds,
 * navigation and focus, then watches the browser processes. The view reaches its parent only
 * through posted messages: failed when a step fails or a watched process ends, closeRequested when
 * the page calls its close function.
 */
#include "panel/webview_windows.hpp"

#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <vector>

#include "panel/webview2_interfaces_windows.hpp"

namespace kalmeo {

namespace fs = std::filesystem;
namespace wv = webview2;

namespace {

// The runtime's install record; its EBWebView value names the runtime's folder.
constexpr wchar_t clientKey[] = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Returns an empty string when the key or value is missing, is not a REG_SZ, or has an unusable
// size.
std::wstring registryString(HKEY root, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, clientKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, bytes = 0;
    std::wstring out;
    if (RegQueryValueExW(key, L"EBWebView", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
        bytes >= sizeof(wchar_t) && bytes < 65536) {
        // Sizing the buffer from the first query assumes the stored size counts the terminator.
        // For example, 20 bytes give 10 wide characters, the last being the null.
        out.resize(bytes / sizeof(wchar_t));
        if (RegQueryValueExW(key, L"EBWebView", nullptr, nullptr, reinterpret_cast<BYTE*>(out.data()), &bytes) !=
            ERROR_SUCCESS)
            out.clear();
        // Trimming at the first null gives the true length, 9 in that example. After a failed
        // second read, the cleared string stays empty.
        out.resize(wcsnlen(out.c_str(), out.size()));
    }
    RegCloseKey(key);
    return out;
}

// webViewRuntime checks that this file exists, and loadRuntime loads it.
fs::path libraryOf(const fs::path& runtime) {
    return runtime / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

// The library stays loaded from the first view to unloadWebViewRuntime: the
// runtime keeps state of its own between views.
std::mutex libraryMutex;
// Set once by loadRuntime and freed only by unloadWebViewRuntime; libraryRuntime records the
// folder it came from.
HMODULE library = nullptr;
fs::path libraryRuntime;

// The creation function, and in runtime the folder of the library that gives it.
wv::createEnvironmentFunction loadRuntime(fs::path& runtime) {
    std::lock_guard lock(libraryMutex);
    if (!library) {
        library = LoadLibraryW(libraryOf(runtime).c_str());
        if (!library) return nullptr;
        libraryRuntime = runtime;
    }
    // Once a library is loaded, callers get its folder back in runtime even if they asked for
    // another, so the version in the options matches the library in use.
    runtime = libraryRuntime;
    // Null when the library lacks the creation function; the library stays loaded either way.
    return reinterpret_cast<wv::createEnvironmentFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, wv::createEnvironmentName)));
}

// Copies s and its terminator into COM task memory for the runtime to free. Returns null when
// allocation fails, which give reports as E_OUTOFMEMORY.
LPWSTR taskString(const std::wstring& s) {
    auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (p) std::wmemcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A string the runtime gave, freed as it asks.
struct taskMemString {
    LPWSTR p = nullptr;
    ~taskMemString() { CoTaskMemFree(p); }
    std::wstring value() const { return p ? p : L""; }
};

// Releases a runtime interface and clears the pointer, so a null pointer or a second call does
// nothing.
template <class T>
void release(T*& p) {
    if (p) p->table->unknown.Release(p);
    p = nullptr;
}

// Reference counting shared by the objects we hand to the runtime.
template <class Interface>
class comObject : public Interface {
public:
    explicit comObject(const GUID& iid) : iid_(iid) {}
    virtual ~comObject() = default;
    // Answers only IUnknown and the one identifier given at construction. Each success adds a
    // reference that the caller must release.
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
    // The count starts at one, the reference held by whoever called new, and the object deletes
    // itself when the count reaches zero.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    GUID iid_;
    std::atomic<ULONG> refs_{1};
};

class environmentOptions final : public comObject<wv::environmentOptionsMethods> {
public:
    environmentOptions(std::wstring arguments, std::wstring version)
        : comObject(wv::iidEnvironmentOptions), arguments_(std::move(arguments)), version_(std::move(version)) {}
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* v) override { return give(v, arguments_); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR v) override { return keep(arguments_, v); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* v) override { return give(v, language_); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR v) override { return keep(language_, v); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* v) override { return give(v, version_); }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR v) override { return keep(version_, v); }
    // Single sign-on is always reported off; requests to turn it on are accepted and ignored.
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* v) override {
        if (!v) return E_POINTER;
        *v = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

private:
    static HRESULT give(LPWSTR* out, const std::wstring& s) {
        if (!out) return E_POINTER;
        *out = taskString(s);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // A null string from the runtime is stored as empty.
    static HRESULT keep(std::wstring& field, LPCWSTR v) {
        field = v ? v : L"";
        return S_OK;
    }
    std::wstring arguments_, language_, version_;
};

// The part of the panel's address before its fragment: only pages under it may
// ask for the window to close.
std::wstring baseOf(const std::wstring& url) { return url.substr(0, url.find(L'#')); }

// Letters are compared without regard to case, and a separator must follow the folder. For
// example, folder C:\R matches C:\R\b.exe, but not C:\Rx\b.exe or C:\R itself.
bool startsWithFolder(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           (path[folder.size()] == L'\\' || path[folder.size()] == L'/');
}

// The processes that name this one as their parent.
std::vector<PROCESSENTRY32W> childProcesses() {
    std::vector<PROCESSENTRY32W> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == self) found.push_back(entry);
    CloseHandle(snapshot);
    return found;
}

// Our child processes whose program lies in the runtime's folder: the browser
// process the runtime started for us, which holds the user-data folder. Those in
// earlier are not: a process outlives its parent and keeps its number, which the
// system may since have given to us (the browser of an earlier Kalmeo, still ending).
std::vector<HANDLE> runtimeProcesses(const fs::path& runtime, const std::vector<DWORD>& earlier) {
    std::vector<HANDLE> found;
    // Trailing separators are stripped so that startsWithFolder finds the separator right after
    // the folder.
    std::wstring folder = runtime.lexically_normal().make_preferred().wstring();
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    for (const PROCESSENTRY32W& entry : childProcesses()) {
        if (std::find(earlier.begin(), earlier.end(), entry.th32ProcessID) != earlier.end()) continue;
        // A process that cannot be opened with wait and name-query access is left out.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        // An image name longer than this buffer makes the query fail, and that process is left
        // out.
        wchar_t image[MAX_PATH * 2];
        DWORD size = MAX_PATH * 2;
        if (QueryFullProcessImageNameW(process, 0, image, &size) && startsWithFolder(image, folder)) {
            // The kept handles belong to the view: waitForRuntimeExit or the destructor closes
            // them.
            found.push_back(process);
        } else {
            CloseHandle(process);
        }
    }
    return found;
}

// Runs on a thread-pool thread when a watched process ends; the context is the parent window's
// handle.
void CALLBACK runtimeProcessEnded(void* parent, BOOLEAN) {
    PostMessageW(static_cast<HWND>(parent), webView::failed, 0, 0);
}

}  // namespace

// Shared by webView and the runtime's callback objects, which reach it only through weak
// references.
struct webView::state : std::enable_shared_from_this<webView::state> {
    HWND parent = nullptr;
    fs::path runtime;
    // base is url up to its fragment. closeFunction is both the page's global function and the
    // text of the message it posts.
    std::wstring url, base, closeFunction;
    wv::environment* environment = nullptr;
    wv::controller* controller = nullptr;
    wv::coreWebView* core = nullptr;
    wv::eventToken token;
    bool subscribed = false;
    // ready is set only at the end of a successful controllerCreated. broken marks a failure that
    // was reported; closed marks a closed view.
    bool ready = false, broken = false, closed = false;
    std::vector<HANDLE> processes, waits;
    // Ids of children that existed before start, so a reused id is not taken for the new browser.
    std::vector<DWORD> earlierChildren;

    // Tells the parent once; it closes the view from its own message.
    void fail() {
        // After the first failure or a close, no further messages are posted, so the parent gets
        // at most one failed per view.
        if (broken || closed) return;
        broken = true;
        PostMessageW(parent, webView::failed, 0, 0);
    }
    // Returns whether hr succeeded, and reports a failure through fail.
    bool check(HRESULT hr) {
        if (FAILED(hr)) fail();
        return SUCCEEDED(hr);
    }

    void environmentCreated(HRESULT result, wv::environment* made);
    void controllerCreated(HRESULT result, wv::controller* made);
    void messageReceived(wv::webMessageArgs* args);
    bool fitParent();
    void watchRuntimeProcesses();
    void stopWatching();
};

namespace {

// The runtime's calls back into a view. Each holds the view weakly: the runtime
// may keep them past the view's end, and the view must not be kept by them.
class environmentCompleted final : public comObject<wv::environmentCompletedMethods> {
public:
    explicit environmentCompleted(std::weak_ptr<webView::state> s)
        : comObject(wv::iidEnvironmentCompleted), s_(std::move(s)) {}
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, wv::environment* made) override {
        // If the view has already ended, nothing is done, and success is still returned to the
        // runtime.
        if (auto s = s_.lock()) s->environmentCreated(result, made);
        return S_OK;
    }

private:
    std::weak_ptr<webView::state> s_;
};

class controllerCompleted final : public comObject<wv::controllerCompletedMethods> {
public:
    explicit controllerCompleted(std::weak_ptr<webView::state> s)
        : comObject(wv::iidControllerCompleted), s_(std::move(s)) {}
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, wv::controller* made) override {
        if (auto s = s_.lock()) s->controllerCreated(result, made);
        return S_OK;
    }

private:
    std::weak_ptr<webView::state> s_;
};

class messageHandler final : public comObject<wv::webMessageReceivedMethods> {
public:
    explicit messageHandler(std::weak_ptr<webView::state> s)
        : comObject(wv::iidWebMessageReceived), s_(std::move(s)) {}
    HRESULT STDMETHODCALLTYPE Invoke(wv::coreWebView*, wv::webMessageArgs* args) override {
        if (auto s = s_.lock()) s->messageReceived(args);
        return S_OK;
    }

private:
    std::weak_ptr<webView::state> s_;
};

// Defines the close function for the page, and keeps a file dropped outside the
// page's own drop zones from replacing the page with the file.
std::wstring pageScript(const std::wstring& closeFunction) {
    // The page calls window.<closeFunction>(), which posts that same name as its message. The
    // dragover handler leaves events a drop zone already handled alone, and otherwise marks the
    // drop as not allowed.
    return L"window." + closeFunction + L" = function () { window.chrome.webview.postMessage('" + closeFunction +
           L"'); };\n"
           L"window.addEventListener('dragover', function (e) {\n"
           L"  if (!e.defaultPrevented) { e.preventDefault(); e.dataTransfer.dropEffect = 'none'; }\n"
           L"});\n"
           L"window.addEventListener('drop', function (e) { e.preventDefault(); });\n";
}

}  // namespace

void webView::state::environmentCreated(HRESULT result, wv::environment* made) {
    // A callback arriving after a close or failure is ignored, so nothing is stored into a view
    // that has been torn down.
    if (closed || broken) return;
    if (FAILED(result) || !made) return fail();
    // The runtime lends the pointer for the call; AddRef keeps it until close releases it.
    made->table->unknown.AddRef(made);
    environment = made;
    auto* next = new controllerCompleted(weak_from_this());
    HRESULT hr = environment->table->CreateCoreWebView2Controller(environment, parent, next);
    // Our creation reference is dropped right after the call; the runtime needs its own reference
    // to call back.
    next->Release();
    check(hr);
}

void webView::state::controllerCreated(HRESULT result, wv::controller* made) {
    if (closed || broken) return;
    if (FAILED(result) || !made) return fail();
    made->table->unknown.AddRef(made);
    controller = made;
    if (!check(controller->table->get_CoreWebView2(controller, &core)) || !core) return fail();
    // Settings apply to the next navigation.
    wv::settings* prefs = nullptr;
    if (!check(core->table->get_Settings(core, &prefs)) || !prefs) return fail();
    HRESULT hr = prefs->table->put_AreDevToolsEnabled(prefs, FALSE);
    release(prefs);
    if (!check(hr)) return;
    // Registered before Navigate so that it runs in the first document; no completion handler is
    // passed.
    if (!check(core->table->AddScriptToExecuteOnDocumentCreated(core, pageScript(closeFunction).c_str(), nullptr)))
        return;
    auto* handler = new messageHandler(weak_from_this());
    hr = core->table->add_WebMessageReceived(core, handler, &token);
    handler->Release();
    if (!check(hr)) return;
    // Set only after registration succeeds, so close removes the handler only when a valid token
    // exists.
    subscribed = true;
    // Each failed step here has already posted failed through check, so returning is enough.
    if (!fitParent() || !check(controller->table->put_IsVisible(controller, TRUE))) return;
    if (!check(core->table->Navigate(core, url.c_str()))) return;
    if (!check(controller->table->MoveFocus(controller, wv::moveFocusProgrammatic))) return;
    // Watching starts last: a browser process that is not yet among our children at this point is
    // not watched.
    watchRuntimeProcesses();
    ready = true;
}

void webView::state::messageReceived(wv::webMessageArgs* args) {
    if (closed || !args) return;
    taskMemString source, message;
    if (FAILED(args->table->get_Source(args, &source.p))) return;
    // Not a string: not ours.
    if (FAILED(args->table->TryGetWebMessageAsString(args, &message.p))) return;
    if (source.value().rfind(base, 0) == 0 && message.value() == closeFunction)
        PostMessageW(parent, webView::closeRequested, 0, 0);
}

bool webView::state::fitParent() {
    RECT bounds{};
    GetClientRect(parent, &bounds);
    // The view always covers the parent's whole client area.
    return check(controller->table->put_Bounds(controller, bounds));
}

void webView::state::watchRuntimeProcesses() {
    processes = runtimeProcesses(runtime, earlierChildren);
    for (HANDLE p : processes) {
        HANDLE wait = nullptr;
        // If a wait cannot be registered, the handle is still kept, but that process's end goes
        // unnoticed.
        if (RegisterWaitForSingleObject(&wait, p, runtimeProcessEnded, parent, INFINITE, WT_EXECUTEONLYONCE))
            waits.push_back(wait);
    }
}

void webView::state::stopWatching() {
    // Waits for a callback under way: none posts once this returns.
    for (HANDLE w : waits) UnregisterWaitEx(w, INVALID_HANDLE_VALUE);
    waits.clear();
}

// The machine-wide key is read in its 32-bit view first, then the per-user key. A folder counts
// only if its library file exists. An empty path means none was found.
fs::path webViewRuntime() {
    for (auto [root, view] :
         {std::pair{HKEY_LOCAL_MACHINE, REGSAM(KEY_WOW64_32KEY)}, std::pair{HKEY_CURRENT_USER, REGSAM(0)}}) {
        std::wstring folder = registryString(root, view);
        if (folder.empty()) continue;
        std::error_code ec;
        if (fs::is_regular_file(libraryOf(folder), ec)) return folder;
    }
    return {};
}

// Frees the library and forgets its folder, so the next loadRuntime loads from whatever folder it
// is given.
void unloadWebViewRuntime() {
    std::lock_guard lock(libraryMutex);
    if (library) FreeLibrary(library);
    library = nullptr;
    libraryRuntime.clear();
}

webView::webView() : s_(std::make_shared<state>()) {}

// close leaves the process handles open so waitForRuntimeExit can still wait on them; the
// destructor closes whatever is left.
webView::~webView() {
    close();
    for (HANDLE p : s_->processes) CloseHandle(p);
}

bool webView::start(HWND parent, const webViewRequest& request) {
    fs::path runtime = request.runtime;
    // runtime may come back changed to the folder of a library loaded earlier.
    wv::createEnvironmentFunction create = loadRuntime(runtime);
    if (!create) return false;
    s_->parent = parent;
    s_->runtime = runtime;
    s_->url = request.url;
    s_->base = baseOf(request.url);
    s_->closeFunction = request.closeFunction;
    // These children are left out of the later search for this view's browser process.
    for (const PROCESSENTRY32W& entry : childProcesses()) s_->earlierChildren.push_back(entry.th32ProcessID);

    // The runtime's version folder names the version it can serve.
    auto* options = new environmentOptions(request.browserArguments, runtime.filename().wstring());
    auto* completed = new environmentCompleted(s_);
    // Success only means the request was accepted: readiness comes later, through the callbacks
    // and ready().
    HRESULT hr = create(TRUE, 0, request.userDataDir.c_str(), options, completed);
    // Both objects drop our creation references; the runtime holds its own for as long as it needs
    // them.
    completed->Release();
    options->Release();
    return SUCCEEDED(hr);
}

// False after a failure or a close, even if setup once completed.
bool webView::ready() const { return s_->ready && !s_->broken && !s_->closed; }

void webView::fitParent() {
    if (s_->controller && !s_->closed) s_->fitParent();
}

void webView::parentMoved() {
    if (s_->controller && !s_->closed)
        s_->check(s_->controller->table->NotifyParentWindowPositionChanged(s_->controller));
}

void webView::focus() {
    if (s_->controller && !s_->closed)
        s_->check(s_->controller->table->MoveFocus(s_->controller, wv::moveFocusProgrammatic));
}

void webView::showFragment(const std::wstring& fragment) {
    // Acts only after setup has completed. The fragment is appended to base, so any fragment in
    // the starting url is replaced.
    if (ready() && s_->core) s_->check(s_->core->table->Navigate(s_->core, (s_->base + fragment).c_str()));
}

void webView::close() {
    state& s = *s_;
    // A second call returns at once.
    if (s.closed) return;
    s.closed = true;
    // Waits stop before the browser is told to close, so its ending does not post failed.
    s.stopWatching();
    // Nothing is left to fall back from while closing: results are not needed.
    if (s.subscribed) s.core->table->remove_WebMessageReceived(s.core, s.token);
    s.subscribed = false;
    // The runtime is told to shut the view down, then our references are released in the reverse
    // order they were taken.
    if (s.controller) s.controller->table->Close(s.controller);
    release(s.core);
    release(s.controller);
    release(s.environment);
}

bool webView::waitForRuntimeExit(std::chrono::milliseconds limit) {
    // One deadline covers every process: with a 2000 ms limit, the second process gets only the
    // time the first left unused.
    ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
    bool all = true;
    for (HANDLE& p : s_->processes) {
        for (;;) {
            ULONGLONG now = GetTickCount64();
            DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
            // Returns WAIT_OBJECT_0 when the process ends and WAIT_OBJECT_0 + 1 when input is
            // queued; a timeout or error counts as not ended.
            DWORD r = MsgWaitForMultipleObjects(1, &p, FALSE, left, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0 + 1) {
                // The runtime may need this thread's messages to finish.
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
                continue;
            }
            // all stays true only if every process ended before the deadline; each handle is
            // closed either way.
            all = all && r == WAIT_OBJECT_0;
            break;
        }
        CloseHandle(p);
    }
    s_->processes.clear();
    return all;
}

}  // namespace kalmeo
