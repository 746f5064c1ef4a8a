#pragma once
// The WebView2 runtime's interfaces that the panel calls, declared without the
// SDK from their published identifiers and method order. Each method table runs
// from IUnknown's three methods up to the last method used; the methods between
// are kept as gaps, so every used method sits at its published position, which
// the checks below hold against the published numbers.
#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

namespace kalmeo::webview2 {

// A method the panel never calls: only its place in the table matters.
using gap = void (*)();

// Event registration tokens are 64-bit values passed by value.
struct eventToken {
    std::int64_t value = 0;
};

template <class Self>
struct unknownMethods {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, REFIID, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(Self*);
    ULONG(STDMETHODCALLTYPE* Release)(Self*);
};

struct environment;
struct controller;
struct coreWebView;
struct settings;
struct webMessageArgs;

// Focus moved by the program rather than by the keyboard.
constexpr int moveFocusProgrammatic = 0;

struct environmentTable {
    unknownMethods<environment> unknown;
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Controller)(environment*, HWND parent, IUnknown* handler);
};
struct environment {
    const environmentTable* table;
};

struct controllerTable {
    unknownMethods<controller> unknown;
    gap get_IsVisible;
    HRESULT(STDMETHODCALLTYPE* put_IsVisible)(controller*, BOOL visible);
    gap get_Bounds;
    // A RECT by value: on x64 the caller passes a pointer to a copy it owns.
    HRESULT(STDMETHODCALLTYPE* put_Bounds)(controller*, RECT bounds);
    gap zoomAndBoundsMethods[5];
    HRESULT(STDMETHODCALLTYPE* MoveFocus)(controller*, int reason);
    gap focusEventsAndParent[10];
    HRESULT(STDMETHODCALLTYPE* NotifyParentWindowPositionChanged)(controller*);
    HRESULT(STDMETHODCALLTYPE* Close)(controller*);
    HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(controller*, coreWebView** view);
};
struct controller {
    const controllerTable* table;
};

struct coreWebViewTable {
    unknownMethods<coreWebView> unknown;
    HRESULT(STDMETHODCALLTYPE* get_Settings)(coreWebView*, settings** out);
    gap get_Source;
    HRESULT(STDMETHODCALLTYPE* Navigate)(coreWebView*, LPCWSTR uri);
    gap navigationMethodsAndEvents[21];
    HRESULT(STDMETHODCALLTYPE* AddScriptToExecuteOnDocumentCreated)(coreWebView*, LPCWSTR script, IUnknown* handler);
    gap scriptAndMessageMethods[6];
    HRESULT(STDMETHODCALLTYPE* add_WebMessageReceived)(coreWebView*, IUnknown* handler, eventToken* token);
    HRESULT(STDMETHODCALLTYPE* remove_WebMessageReceived)(coreWebView*, eventToken token);
};
struct coreWebView {
    const coreWebViewTable* table;
};

struct settingsTable {
    unknownMethods<settings> unknown;
    gap scriptAndDialogMethods[6];
    gap get_IsStatusBarEnabled;
    gap put_IsStatusBarEnabled;
    gap get_AreDevToolsEnabled;
    HRESULT(STDMETHODCALLTYPE* put_AreDevToolsEnabled)(settings*, BOOL enabled);
};
struct settings {
    const settingsTable* table;
};

struct webMessageArgsTable {
    unknownMethods<webMessageArgs> unknown;
    HRESULT(STDMETHODCALLTYPE* get_Source)(webMessageArgs*, LPWSTR* source);
    gap get_WebMessageAsJson;
    HRESULT(STDMETHODCALLTYPE* TryGetWebMessageAsString)(webMessageArgs*, LPWSTR* message);
};
struct webMessageArgs {
    const webMessageArgsTable* table;
};

#define KALMEO_WEBVIEW2_SLOT(table, method, slot) \
    static_assert(offsetof(table, method) == (slot) * sizeof(void*), #table "::" #method " is not at slot " #slot)
KALMEO_WEBVIEW2_SLOT(environmentTable, CreateCoreWebView2Controller, 3);
KALMEO_WEBVIEW2_SLOT(controllerTable, put_IsVisible, 4);
KALMEO_WEBVIEW2_SLOT(controllerTable, put_Bounds, 6);
KALMEO_WEBVIEW2_SLOT(controllerTable, MoveFocus, 12);
KALMEO_WEBVIEW2_SLOT(controllerTable, NotifyParentWindowPositionChanged, 23);
KALMEO_WEBVIEW2_SLOT(controllerTable, Close, 24);
KALMEO_WEBVIEW2_SLOT(controllerTable, get_CoreWebView2, 25);
KALMEO_WEBVIEW2_SLOT(coreWebViewTable, get_Settings, 3);
KALMEO_WEBVIEW2_SLOT(coreWebViewTable, Navigate, 5);
KALMEO_WEBVIEW2_SLOT(coreWebViewTable, AddScriptToExecuteOnDocumentCreated, 27);
KALMEO_WEBVIEW2_SLOT(coreWebViewTable, add_WebMessageReceived, 34);
KALMEO_WEBVIEW2_SLOT(coreWebViewTable, remove_WebMessageReceived, 35);
KALMEO_WEBVIEW2_SLOT(settingsTable, put_AreDevToolsEnabled, 12);
KALMEO_WEBVIEW2_SLOT(webMessageArgsTable, get_Source, 3);
KALMEO_WEBVIEW2_SLOT(webMessageArgsTable, TryGetWebMessageAsString, 5);
#undef KALMEO_WEBVIEW2_SLOT

// The interfaces we implement and hand to the runtime.
constexpr GUID iidEnvironmentOptions = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
constexpr GUID iidEnvironmentCompleted = {0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
constexpr GUID iidControllerCompleted = {0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
constexpr GUID iidWebMessageReceived = {0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};

class environmentOptionsMethods : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) = 0;
};
class environmentCompletedMethods : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, environment* created) = 0;
};
class controllerCompletedMethods : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, controller* created) = 0;
};
class webMessageReceivedMethods : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Invoke(coreWebView* sender, webMessageArgs* args) = 0;
};

// The runtime library's creation function.
using createEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(BOOL, int runtimeType, PCWSTR userDataFolder,
                                                           IUnknown* options, IUnknown* completedHandler);
inline constexpr char createEnvironmentName[] = "CreateWebViewEnvironmentWithOptionsInternal";

}  // namespace kalmeo::webview2
