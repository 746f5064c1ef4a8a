// A stand-in for the WebView2 runtime's library, for the tests of kalmeo.exe
// only. It exports the runtime's creation function and answers the few
// interfaces the panel calls, each method at its published position in tables
// whose other slots record an unexpected call. Every call is written, with its
// arguments, to "appels.txt" in the runtime's version folder (two folders above
// this library); "mode.txt" there asks for a failure at the next creation:
//   creation-refusee       the creation function fails at once
//   environnement-en-echec the environment arrives with an error
//   sans-reponse           the environment never arrives
//   script-refuse          adding the page's script fails
// The view is a child window of the panel ("KalmeoEssaiVue"); a WM_COPYDATA
// sent to it plays the page or the runtime's process:
//   "message <source>\n<text>"  the page posts the string text from source
//   "panne"                     the runtime's browser process dies
//   "dpi <n> <l> <t> <r> <b>"   the system moves the panel to a monitor of n DPI,
//                               suggesting that rectangle (sent from inside the
//                               process, as the system sends it)
// The browser process is "navigateur-essai.exe" of the version folder, started
// with the environment: it holds a file in the user-data folder until the
// environment is released, then takes a moment to end, as a browser does.
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Identifiers as the runtime publishes them.
constexpr GUID iidEnvironment = {0xB96D755E, 0x0319, 0x4E92, {0xA2, 0x96, 0x23, 0x43, 0x6F, 0x46, 0xA1, 0xFC}};
constexpr GUID iidController = {0x4D00C0D1, 0x9434, 0x4EB6, {0x80, 0x78, 0x86, 0x97, 0xA5, 0x60, 0x33, 0x4F}};
constexpr GUID iidCore = {0x76ECEACB, 0x0462, 0x4D94, {0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E}};
constexpr GUID iidSettings = {0xE562E4F0, 0xD7FA, 0x43AC, {0x8D, 0x71, 0xC0, 0x51, 0x50, 0x49, 0x9F, 0x00}};
constexpr GUID iidMessageArgs = {0x0F99A40C, 0xE962, 0x4207, {0x9E, 0x92, 0xE3, 0xD5, 0x42, 0xEF, 0xF8, 0x49}};
constexpr GUID iidOptions = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
constexpr GUID iidEnvironmentHandler = {0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
constexpr GUID iidControllerHandler = {0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
constexpr GUID iidMessageHandler = {0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};

// Set by DllMain at process attach, before its first record, so versionFolder can find this
// library's path from the first line on; it is also the instance for both window classes.
HMODULE self = nullptr;
// Serialises appends to appels.txt within this process, so lines from calls on different threads
// do not mix inside one line.
std::mutex logMutex;

std::wstring versionFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring p = path;
    // Drops the file name and then two folders. For example, V\a\b\lib.dll becomes V, the version
    // folder that holds appels.txt, mode.txt and navigateur-essai.exe.
    for (int i = 0; i < 3; ++i) p = p.substr(0, p.find_last_of(L'\\'));
    return p;
}

// Converts in two passes: the first call only measures, the second fills a string of that size. An
// empty input returns at once, since a zero-length conversion would report 0, which also means
// failure.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Converts the UTF-8 text of a WM_COPYDATA command back to UTF-16 for the host, in the same two
// passes as utf8.
std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// One line per call; line breaks inside an argument are written as "\n".
void record(const std::string& line) {
    // Escaping keeps each record on one line, so the test's getline sees one call per line. For
    // example, a script "a\nb" is written as the four characters a, backslash, n, b.
    std::string escaped;
    for (char c : line) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::lock_guard lock(logMutex);
    // The file is opened and closed on every call, so each line is on disk when the test reads it.
    // Binary mode adds no carriage return, matching the test's binary read.
    std::ofstream((versionFolder() + L"\\appels.txt").c_str(), std::ios::app | std::ios::binary) << escaped << "\n";
}

// Read again at each call, so a mode.txt written before the program starts takes effect at
// creation, script and delivery alike. A missing file gives "", which matches no failure mode.
std::string mode() {
    std::ifstream in((versionFolder() + L"\\mode.txt").c_str());
    std::string m;
    std::getline(in, m);
    return m;
}

// A null pointer is written as "(nul)", so the record tells null apart from an empty string.
std::string text(LPCWSTR s) { return s ? utf8(s) : "(nul)"; }

// Allocated with CoTaskMemAlloc because by COM rule the caller frees returned strings with
// CoTaskMemFree. The copy includes the terminating zero, hence size + 1.
LPWSTR taskString(const std::wstring& s) {
    auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    std::copy(s.c_str(), s.c_str() + s.size() + 1, p);
    return p;
}

// The objects the host receives: a method table of 64 slots, where only the
// published positions are filled and every other slot records its number.
using method = void (*)();
// The highest filled position is 35, so a call to any other slot up to 63 lands on a recording
// stub rather than an empty pointer.
constexpr int tableSize = 64;

// The method table comes first, so a pointer to the object is itself the COM interface pointer.
// refs starts at 1: the reference owned by whoever created the object.
struct object {
    const method* table;
    const char* name;
    const GUID* iid;
    LONG refs = 1;
};

// One instantiation per interface name and slot, so each stub records which one was called, as in
// "ICoreWebView2[7] inattendu", and answers E_NOTIMPL.
template <const char* const* Name, int Slot>
HRESULT STDMETHODCALLTYPE unexpected(void*) {
    record(std::string(*Name) + "[" + std::to_string(Slot) + "] inattendu");
    return E_NOTIMPL;
}

// The pack expansion over 0 to 63 yields 64 distinct stubs, one per slot number.
template <const char* const* Name, std::size_t... Slot>
std::vector<method> emptyTable(std::index_sequence<Slot...>) {
    return {reinterpret_cast<method>(&unexpected<Name, static_cast<int>(Slot)>)...};
}

// Stores any function in the common slot type; the host calls the slot back through the
// interface's real signature.
template <class F>
method as(F f) {
    return reinterpret_cast<method>(f);
}

// Only IUnknown and the object's own identifier are answered. On success the caller gets a new
// reference, which it must release.
HRESULT STDMETHODCALLTYPE queryInterface(object* o, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, *o->iid)) {
        *out = o;
        InterlockedIncrement(&o->refs);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE addRef(object* o) { return static_cast<ULONG>(InterlockedIncrement(&o->refs)); }

// Every object is released through this; the name says which one ended.
void ended(object* o);
// Counts are interlocked. Reaching zero hands the object to ended, which frees it, so the object
// must not be touched after that.
ULONG STDMETHODCALLTYPE release(object* o) {
    LONG n = InterlockedDecrement(&o->refs);
    if (n == 0) ended(o);
    return static_cast<ULONG>(n);
}

// Slots 0 to 2 become IUnknown on top of the stubs; each interface's table then fills its own
// published positions.
template <const char* const* Name>
std::vector<method> tableOf() {
    auto t = emptyTable<Name>(std::make_index_sequence<tableSize>());
    t[0] = as(&queryInterface);
    t[1] = as(&addRef);
    t[2] = as(&release);
    return t;
}

// The host's objects, as the runtime sees them.
struct unknownTable {
    // The first three slots of any host object, used to query the host's handlers and release
    // them.
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IUnknown*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(IUnknown*);
    ULONG(STDMETHODCALLTYPE* Release)(IUnknown*);
};
// The environment and controller completion handlers share this layout: Invoke in slot 3 with a
// result code and the created object.
struct completedHandler {
    struct table {
        unknownTable unknown;
        HRESULT(STDMETHODCALLTYPE* Invoke)(completedHandler*, HRESULT, void*);
    };
    const table* t;
};
struct messageHandler {
    struct table {
        unknownTable unknown;
        HRESULT(STDMETHODCALLTYPE* Invoke)(messageHandler*, void* sender, void* args);
    };
    const table* t;
};
struct optionsObject {
    struct table {
        unknownTable unknown;
        method slots3to6[4];
        HRESULT(STDMETHODCALLTYPE* get_TargetCompatibleBrowserVersion)(optionsObject*, LPWSTR*);
    };
    const table* t;
};
// Slot 7 is three IUnknown slots plus the four skipped ones; the assertion stops the layout from
// drifting.
static_assert(offsetof(optionsObject::table, get_TargetCompatibleBrowserVersion) == 7 * sizeof(void*));

// The host's interface by its identifier, as the runtime asks for it; null
// (and recorded) when the host does not answer to it.
template <class T>
T* ask(IUnknown* given, const GUID& iid, const char* what) {
    // A null object gives null without a record. A found interface carries a reference that drop
    // must release.
    if (!given) return nullptr;
    void* out = nullptr;
    auto* u = reinterpret_cast<unknownTable* const*>(given);
    if (FAILED((*u)->QueryInterface(given, iid, &out)) || !out) {
        record(std::string(what) + " ne repond pas a son identifiant");
        return nullptr;
    }
    return static_cast<T*>(out);
}
template <class T>
void drop(T* p) {
    // Releases through the host object's own table, so the host decides when it ends.
    if (p) p->t->unknown.Release(reinterpret_cast<IUnknown*>(p));
}

// ended compares these pointers, not their text, so every object's name must be set from these
// very constants.
constexpr const char* environmentName = "ICoreWebView2Environment";
constexpr const char* controllerName = "ICoreWebView2Controller";
constexpr const char* coreName = "ICoreWebView2";
constexpr const char* settingsName = "ICoreWebView2Settings";
constexpr const char* argsName = "ICoreWebView2WebMessageReceivedEventArgs";

// Posted to the runtime's own window on the creating thread: the runtime calls
// back from that thread's message loop, never from inside the call that asked.
constexpr UINT deliverEnvironment = WM_APP + 1, deliverController = WM_APP + 2;
// The test finds the view by viewClass as a child of the panel; the runtime class serves only the
// message-only delivery window.
constexpr wchar_t runtimeClass[] = L"KalmeoEssaiRuntime";
constexpr wchar_t viewClass[] = L"KalmeoEssaiVue";

struct browserProcess {
    PROCESS_INFORMATION pi{};
    HANDLE keepAlive = nullptr;  // an event: once set, it ends
};

// thread is the creating thread, which checkThread compares against. runtimeWindow receives the
// posted deliveries on that same thread.
struct environmentObject : object {
    HWND runtimeWindow = nullptr;
    browserProcess browser;
    DWORD thread = 0;
};
struct coreObject;
// The controller holds a counted reference to env, taken in createController and dropped in ended,
// so the environment outlives it. Once closed, most methods answer ERROR_INVALID_STATE.
struct controllerObject : object {
    environmentObject* env = nullptr;
    coreObject* core = nullptr;
    HWND view = nullptr;
    bool closed = false;
};
// owner is not counted: the controller's end clears it before releasing the core. handlers pairs
// each token with a held host handler.
struct coreObject : object {
    controllerObject* owner = nullptr;
    std::wstring url;
    std::vector<std::pair<std::int64_t, messageHandler*>> handlers;
    // Each view gets a new core, so the first handler of every panel gets token 41, the token the
    // test looks for.
    std::int64_t nextToken = 41;
};
struct settingsObject : object {};
struct argsObject : object {
    std::wstring source, message;
};

// A null env skips the check, as for Navigate on a core whose controller has ended.
void checkThread(environmentObject* env, const char* what) {
    if (env && GetCurrentThreadId() != env->thread) record(std::string(what) + " appele depuis un autre fil");
}

// The environment.
HRESULT STDMETHODCALLTYPE createController(environmentObject* env, HWND parent, IUnknown* handler);

// The controller.
HRESULT STDMETHODCALLTYPE putIsVisible(controllerObject* c, BOOL visible) {
    // Recorded before the closed check, so the test counts every call, even those refused.
    record("ICoreWebView2Controller[4] put_IsVisible " + std::to_string(visible));
    checkThread(c->env, "put_IsVisible");
    if (c->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    // SW_SHOWNA shows the view without activating it, so the panel keeps the focus state it had.
    ShowWindow(c->view, visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE putBounds(controllerObject* c, RECT r) {
    // The rectangle is in the panel's client coordinates; the test expects "0 0 width height" for
    // a view that fills the client area.
    record("ICoreWebView2Controller[6] put_Bounds " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom));
    checkThread(c->env, "put_Bounds");
    if (c->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    MoveWindow(c->view, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE moveFocus(controllerObject* c, int reason) {
    // Only recorded; the test checks that reason 0 comes after Navigate.
    record("ICoreWebView2Controller[12] MoveFocus " + std::to_string(reason));
    if (c->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE parentMoved(controllerObject* c) {
    record("ICoreWebView2Controller[23] NotifyParentWindowPositionChanged");
    return c->closed ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}
HRESULT STDMETHODCALLTYPE closeController(controllerObject* c);
HRESULT STDMETHODCALLTYPE getCore(controllerObject* c, object** out) {
    record("ICoreWebView2Controller[25] get_CoreWebView2");
    if (!out) return E_POINTER;
    *out = c->closed ? nullptr : c->core;
    // The caller gets its own reference to the core. After Close, null is returned with
    // ERROR_INVALID_STATE.
    if (*out) addRef(*out);
    return *out ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
}

// The web view.
HRESULT STDMETHODCALLTYPE getSettings(coreObject* c, object** out);
HRESULT STDMETHODCALLTYPE navigate(coreObject* c, LPCWSTR url) {
    record("ICoreWebView2[5] Navigate " + text(url));
    checkThread(c->owner ? c->owner->env : nullptr, "Navigate");
    // The null check comes after the record, so a null address still appears as "(nul)".
    if (!url) return E_INVALIDARG;
    c->url = url;
    // Repaints the view so it shows the new address; a core without a controller has no view to
    // paint.
    if (c->owner) InvalidateRect(c->owner->view, nullptr, TRUE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE addScript(coreObject*, LPCWSTR script, IUnknown* handler) {
    record("ICoreWebView2[27] AddScriptToExecuteOnDocumentCreated " + text(script) +
           (handler ? " (avec retour)" : ""));
    if (!script) return E_INVALIDARG;
    // The mode is read at this call, so "script-refuse" fails only here, after the script has been
    // recorded.
    return mode() == "script-refuse" ? E_FAIL : S_OK;
}
HRESULT STDMETHODCALLTYPE addMessageReceived(coreObject* c, IUnknown* handler, std::int64_t* token) {
    if (!handler || !token) {
        record("ICoreWebView2[34] add_WebMessageReceived sans gestionnaire ou jeton");
        return E_POINTER;
    }
    // The host's handler must answer the message-handler identifier; the reference taken here is
    // kept until removal, Close or the core's end.
    auto* h = ask<messageHandler>(handler, iidMessageHandler, "le gestionnaire de messages");
    if (!h) return E_NOINTERFACE;
    *token = c->nextToken++;
    // Tokens rise by one for each add, so a second handler on the same core gets 42.
    c->handlers.emplace_back(*token, h);
    record("ICoreWebView2[34] add_WebMessageReceived jeton " + std::to_string(*token));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE removeMessageReceived(coreObject* c, std::int64_t token) {
    // Recorded before the search, so the count includes removals that find nothing, such as one
    // after Close has already dropped the handlers.
    record("ICoreWebView2[35] remove_WebMessageReceived jeton " + std::to_string(token));
    for (auto it = c->handlers.begin(); it != c->handlers.end(); ++it)
        if (it->first == token) {
            drop(it->second);
            c->handlers.erase(it);
            return S_OK;
        }
    return E_INVALIDARG;
}

// Only recorded; the test checks the value 0 and that it comes before Navigate.
HRESULT STDMETHODCALLTYPE putDevTools(object*, BOOL enabled) {
    record("ICoreWebView2Settings[12] put_AreDevToolsEnabled " + std::to_string(enabled));
    return S_OK;
}

// Each call returns a new copy that the caller frees with CoTaskMemFree.
HRESULT STDMETHODCALLTYPE getSource(argsObject* a, LPWSTR* out) {
    record("ICoreWebView2WebMessageReceivedEventArgs[3] get_Source");
    if (!out) return E_POINTER;
    *out = taskString(a->source);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE tryGetString(argsObject* a, LPWSTR* out) {
    record("ICoreWebView2WebMessageReceivedEventArgs[5] TryGetWebMessageAsString");
    if (!out) return E_POINTER;
    *out = taskString(a->message);
    return S_OK;
}

// Built once, on first use, as a function-local static; the data() pointer stored in each object
// stays valid for the life of the process.
const std::vector<method>& environmentTable() {
    static const std::vector<method> t = [] {
        auto t = tableOf<&environmentName>();
        t[3] = as(&createController);
        return t;
    }();
    return t;
}
const std::vector<method>& controllerTable() {
    static const std::vector<method> t = [] {
        auto t = tableOf<&controllerName>();
        t[4] = as(&putIsVisible);
        t[6] = as(&putBounds);
        t[12] = as(&moveFocus);
        t[23] = as(&parentMoved);
        t[24] = as(&closeController);
        t[25] = as(&getCore);
        return t;
    }();
    return t;
}
const std::vector<method>& coreTable() {
    static const std::vector<method> t = [] {
        auto t = tableOf<&coreName>();
        t[3] = as(&getSettings);
        t[5] = as(&navigate);
        t[27] = as(&addScript);
        t[34] = as(&addMessageReceived);
        t[35] = as(&removeMessageReceived);
        return t;
    }();
    return t;
}
const std::vector<method>& settingsTable() {
    static const std::vector<method> t = [] {
        auto t = tableOf<&settingsName>();
        t[12] = as(&putDevTools);
        return t;
    }();
    return t;
}
const std::vector<method>& argsTable() {
    static const std::vector<method> t = [] {
        auto t = tableOf<&argsName>();
        t[3] = as(&getSource);
        t[5] = as(&tryGetString);
        return t;
    }();
    return t;
}

// A new object on each call, with the one reference owned by the caller; its last release records
// "fin ICoreWebView2Settings".
HRESULT STDMETHODCALLTYPE getSettings(coreObject*, object** out) {
    record("ICoreWebView2[3] get_Settings");
    if (!out) return E_POINTER;
    auto* s = new settingsObject{};
    s->table = settingsTable().data();
    s->name = settingsName;
    s->iid = &iidSettings;
    *out = s;
    return S_OK;
}

// Setting the event lets navigateur-essai.exe stop waiting; it still pauses before letting the
// folder go.
void closeBrowser(browserProcess& b) {
    if (b.keepAlive) {
        SetEvent(b.keepAlive);
        CloseHandle(b.keepAlive);
    }
    if (b.pi.hProcess) CloseHandle(b.pi.hProcess);
    if (b.pi.hThread) CloseHandle(b.pi.hThread);
    // Reset so that a second call finds null handles and does nothing.
    b = {};
}

// The record line names the object, as in "fin ICoreWebView2Controller", which the test counts to
// see that the host released everything it was given.
void ended(object* o) {
    record(std::string("fin ") + o->name);
    // Before the environment is freed, its browser is told to end and its window is destroyed.
    if (o->name == environmentName) {
        auto* env = static_cast<environmentObject*>(o);
        closeBrowser(env->browser);
        if (env->runtimeWindow) DestroyWindow(env->runtimeWindow);
        delete env;
    } else if (o->name == controllerName) {
        // Order: the view goes first, then the core is detached and released, then the
        // environment. The environment may end here if this was its last reference.
        auto* c = static_cast<controllerObject*>(o);
        if (c->view) DestroyWindow(c->view);
        if (c->core) {
            c->core->owner = nullptr;
            release(c->core);
        }
        release(c->env);
        delete c;
    } else if (o->name == coreName) {
        auto* c = static_cast<coreObject*>(o);
        for (auto& h : c->handlers) drop(h.second);
        delete c;
    } else if (o->name == argsName) {
        delete static_cast<argsObject*>(o);
    } else {
        delete static_cast<settingsObject*>(o);
    }
}

// A second Close returns S_OK and does nothing more. The core and the environment stay until the
// controller's last release.
HRESULT STDMETHODCALLTYPE closeController(controllerObject* c) {
    record("ICoreWebView2Controller[24] Close");
    checkThread(c->env, "Close");
    if (c->closed) return S_OK;
    c->closed = true;
    // A closed view lets go of the page's handlers.
    if (c->core) {
        for (auto& h : c->core->handlers) drop(h.second);
        c->core->handlers.clear();
    }
    if (c->view) {
        DestroyWindow(c->view);
        c->view = nullptr;
    }
    return S_OK;
}

// The page and the runtime's process, played from outside.
void pagePosts(controllerObject* c, const std::wstring& source, const std::wstring& message) {
    // Recorded even when there is no core, so the test sees every message it played.
    record("page " + utf8(source) + " envoie " + utf8(message));
    if (!c->core) return;
    // Iterates over a copy of the handler list, so a handler that removes itself does not break
    // the loop.
    auto handlers = c->core->handlers;  // a handler may remove itself
    for (auto& h : handlers) {
        // Each handler gets its own args object with one reference, released right after Invoke; a
        // handler must AddRef it to keep it.
        auto* a = new argsObject{};
        a->table = argsTable().data();
        a->name = argsName;
        a->iid = &iidMessageArgs;
        a->source = source;
        a->message = message;
        h.second->t->Invoke(h.second, c->core, a);
        release(a);
    }
}

LRESULT CALLBACK viewProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // The controller pointer is stored after the window is created. Until then it is null and
    // WM_COPYDATA answers FALSE, which tellView reads as failure.
    auto* c = reinterpret_cast<controllerObject*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    switch (msg) {
        case WM_COPYDATA: {
            if (!c) return FALSE;
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            std::string command(static_cast<const char*>(data->lpData), data->cbData);
            if (command.rfind("message ", 0) == 0) {
                std::size_t cut = command.find('\n');
                if (cut == std::string::npos) return FALSE;
                pagePosts(c, wide(command.substr(8, cut - 8)), wide(command.substr(cut + 1)));
                return TRUE;
            }
            if (command.rfind("dpi ", 0) == 0) {
                int dpi = 0;
                RECT r{};
                // All five numbers must parse, or the command is refused with FALSE.
                if (std::sscanf(command.c_str() + 4, "%d %ld %ld %ld %ld", &dpi, &r.left, &r.top, &r.right,
                                &r.bottom) != 5)
                    return FALSE;
                // Sent synchronously to the top-level panel from this thread. "dpi 144 40 30 1240
                // 790" gives 144 in both words and the rectangle 40,30 to 1240,790.
                SendMessageW(GetAncestor(w, GA_ROOT), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
                return TRUE;
            }
            // Only when a browser process exists. Exit code 1 lets the host see its own browser
            // end.
            if (command == "panne" && c->env && c->env->browser.pi.hProcess) {
                record("panne du processus du navigateur");
                TerminateProcess(c->env->browser.pi.hProcess, 1);
                return TRUE;
            }
            return FALSE;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            RECT r;
            GetClientRect(w, &r);
            // The same colour the test expects in WEBVIEW2_DEFAULT_BACKGROUND_COLOR, so the view
            // and the page background match.
            HBRUSH b = CreateSolidBrush(RGB(0x0E, 0x10, 0x13));
            FillRect(dc, &r, b);
            DeleteObject(b);
            SetTextColor(dc, RGB(0xE8, 0xEC, 0xEF));
            SetBkMode(dc, TRANSPARENT);
            // Shows the last navigated address, or nothing once the core is gone.
            std::wstring line = L"Vue d'essai : " + (c && c->core ? c->core->url : std::wstring());
            DrawTextW(dc, line.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(w, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

// Made by createController and freed by runtimeProc after delivery. It carries the controller's
// first reference and the held handler.
struct pendingController {
    controllerObject* controller;
    completedHandler* handler;
};

// Both deliveries run on the creating thread's message loop, never inside the call that asked for
// them.
LRESULT CALLBACK runtimeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == deliverEnvironment) {
        auto* env = reinterpret_cast<environmentObject*>(wp);
        auto* handler = reinterpret_cast<completedHandler*>(lp);
        bool failing = mode() == "environnement-en-echec";
        record(failing ? "rappel environnement E_FAIL" : "rappel environnement S_OK");
        // The mode is read at delivery. On failure the handler gets E_FAIL and null, and the
        // release below drops the environment's only reference, which ends it and its browser.
        handler->t->Invoke(handler, failing ? E_FAIL : S_OK, failing ? nullptr : env);
        drop(handler);
        // Releases the reference the creation handed over; a host that keeps the environment must
        // have added its own in Invoke.
        release(env);
        return 0;
    }
    if (msg == deliverController) {
        auto* p = reinterpret_cast<pendingController*>(wp);
        record("rappel controleur S_OK");
        // As with the environment, the controller's first reference is released after Invoke, so
        // the host must AddRef to keep the view.
        p->handler->t->Invoke(p->handler, S_OK, p->controller);
        drop(p->handler);
        release(p->controller);
        delete p;
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

HRESULT STDMETHODCALLTYPE createController(environmentObject* env, HWND parent, IUnknown* handler) {
    char line[96];
    std::snprintf(line, sizeof line, "ICoreWebView2Environment[3] CreateCoreWebView2Controller %s fenetre",
                  IsWindow(parent) ? "une" : "sans");
    record(line);
    checkThread(env, "CreateCoreWebView2Controller");
    // Refused after recording, so a call with a bad parent still shows as "sans fenetre".
    if (!IsWindow(parent)) return E_INVALIDARG;
    auto* h = ask<completedHandler>(handler, iidControllerHandler, "le retour du controleur");
    if (!h) return E_NOINTERFACE;
    WNDCLASSW wc{};
    wc.lpfnWndProc = viewProc;
    wc.hInstance = self;
    wc.lpszClassName = viewClass;
    // Repeated calls fail to register again and leave the first registration in place, so each
    // controller uses the same class.
    RegisterClassW(&wc);
    auto* c = new controllerObject{};
    c->table = controllerTable().data();
    c->name = controllerName;
    c->iid = &iidController;
    c->env = env;
    addRef(env);
    // A hidden child of size zero until put_IsVisible and put_Bounds arrive.
    c->view = CreateWindowExW(0, viewClass, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, self, nullptr);
    SetWindowLongPtrW(c->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
    auto* core = new coreObject{};
    core->table = coreTable().data();
    core->name = coreName;
    core->iid = &iidCore;
    core->owner = c;
    c->core = core;
    // Posted rather than invoked here, so the host's handler runs only once it returns to its
    // message loop.
    PostMessageW(env->runtimeWindow, deliverController, reinterpret_cast<WPARAM>(new pendingController{c, h}), 0);
    return S_OK;
}

std::wstring environmentVariable(const wchar_t* name) {
    wchar_t value[512];
    DWORD n = GetEnvironmentVariableW(name, value, 512);
    // A return of 0 means the variable is missing. A count of 512 or more is the size it would
    // need, so a value that long is also shown as "(absente)".
    return n && n < 512 ? std::wstring(value, n) : L"(absente)";
}

// The browser process: one per environment, holding the user-data folder. It
// inherits nothing from the host: only the event it is told to wait for.
browserProcess startBrowser(const std::wstring& userData) {
    static LONG started = 0;
    browserProcess b;
    // Unique per process and per environment. For example, the second environment of process 1234
    // waits on "Local\\KalmeoEssaiNavigateur-1234-2".
    std::wstring event = L"Local\\KalmeoEssaiNavigateur-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(InterlockedIncrement(&started));
    b.keepAlive = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring cmd = L"\"" + versionFolder() + L"\\navigateur-essai.exe\" \"" + userData + L"\" " + event + L" " +
                       std::to_wstring(GetCurrentProcessId());
    // No handles are inherited. A failed start is recorded and leaves a null process handle, which
    // makes "panne" do nothing.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &b.pi))
        record("le processus du navigateur ne demarre pas");
    return b;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options, IUnknown* handler) {
    // Read once, so one creation sees one mode throughout.
    std::string m = mode();
    APTTYPE apartment = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier;
    // Only a single-threaded apartment counts as "STA" in the record; any other apartment, or
    // none, is refused below.
    bool sta = SUCCEEDED(CoGetApartmentType(&apartment, &qualifier)) &&
               (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);
    std::string version = "(sans options)", arguments;
    if (auto* o = ask<optionsObject>(options, iidOptions, "les options")) {
        LPWSTR v = nullptr;
        HRESULT hr = o->t->get_TargetCompatibleBrowserVersion(o, &v);
        version = SUCCEEDED(hr) && v ? utf8(v) : "(nulle)";
        CoTaskMemFree(v);
        drop(o);
    }
    // Recorded before any refusal, so even "creation-refusee" leaves the arguments in appels.txt.
    record("CreateWebViewEnvironmentWithOptionsInternal " + std::to_string(checkRunningInstance) + " " +
           std::to_string(runtimeType) + " dossier=" + text(userDataFolder) + " version=" + version +
           " appartement=" + (sta ? "STA" : "autre") +
           " couleur=" + utf8(environmentVariable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR")) +
           " arguments=" + utf8(environmentVariable(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS")));
    if (m == "creation-refusee") return E_ACCESSDENIED;
    // A missing version, a null folder or a call outside an STA is refused, each after its record.
    if (version == "(nulle)" || version == "(sans options)" || !userDataFolder || !sta) return E_INVALIDARG;
    auto* h = ask<completedHandler>(handler, iidEnvironmentHandler, "le retour de l'environnement");
    if (!h) return E_NOINTERFACE;

    WNDCLASSW wc{};
    wc.lpfnWndProc = runtimeProc;
    wc.hInstance = self;
    wc.lpszClassName = runtimeClass;
    RegisterClassW(&wc);
    auto* env = new environmentObject{};
    env->table = environmentTable().data();
    env->name = environmentName;
    env->iid = &iidEnvironment;
    env->thread = GetCurrentThreadId();
    env->runtimeWindow = CreateWindowExW(0, runtimeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self, nullptr);
    // The browser starts with the environment, before any answer, so it holds the user-data folder
    // even when no answer comes.
    env->browser = startBrowser(userDataFolder);
    if (m == "sans-reponse") {
        // Never answers; keeps what a runtime would keep while it works.
        record("pas de rappel");
        return S_OK;
    }
    // The environment's first reference travels with the message and is released by runtimeProc
    // after the callback.
    PostMessageW(env->runtimeWindow, deliverEnvironment, reinterpret_cast<WPARAM>(env), reinterpret_cast<LPARAM>(h));
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        record("bibliotheque chargee");
    } else if (reason == DLL_PROCESS_DETACH) {
        // reserved is non-null when the process is ending rather than unloading the library, so
        // the test's "bibliotheque liberee" shows that the library was freed while the program
        // still ran.
        record(reserved ? "bibliotheque encore chargee a la fin du processus" : "bibliotheque liberee");
    }
    return TRUE;
}
