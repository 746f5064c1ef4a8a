/*
 * Shows a break on Windows as layered topmost windows, one per screen rectangle asked for, each
 * with a back buffer kept per window and remade when its size changes. The paint callback draws
 * into that buffer, through a raster painter on a DIB section or, failing that, through GDI+ on a
 * plain bitmap. invalidate posts at most one frame message per window; drawFrame then copies only
 * the boxes the raster painter redrew, while WM_PAINT copies the whole frame. A low-level keyboard
 * hook finds this object through its thread's overlay windows and lets the key callback swallow
 * keys.
 */
#include "shell/overlays_windows.hpp"

#include "render/fonts.hpp"
#include "render/gdiplus_painter_windows.hpp"
#include "render/raster_painter.hpp"
#include "shell/win32_layer_windows.hpp"

#include <cwchar>

namespace kalmeo {

namespace {

// The low-level keyboard hook has no context argument. It runs on the thread
// that installed it, whose overlay windows carry the break in their user data,
// and a break's windows outlive its hook.
win32Overlays* overlaysOfThisThread() {
    win32Overlays* found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t name[32];
            // The first window of the overlay class ends the search, and the pointer kept in its
            // user data is taken.
            if (GetClassNameW(w, name, 32) == 0 || std::wcscmp(name, overlayClass) != 0) return TRUE;
            *reinterpret_cast<win32Overlays**>(out) = reinterpret_cast<win32Overlays*>(GetWindowLongPtrW(w, GWLP_USERDATA));
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

// The first bitmap goes back into the context before the new one is deleted, since a bitmap still
// selected cannot be deleted; the context goes last.
backBuffer::~backBuffer() {
    if (dc && old) SelectObject(dc, old);
    if (bmp) DeleteObject(bmp);
    if (dc) DeleteDC(dc);
}

std::unique_ptr<backBuffer> newBackBuffer(HDC reference, int w, int h) {
    auto b = std::make_unique<backBuffer>();
    b->w = w;
    b->h = h;
    b->dc = CreateCompatibleDC(reference);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    b->bmp = CreateDIBSection(reference, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a pixel pointer the buffer falls back to a device-dependent bitmap and pix stays
    // null, so no raster painter is made and frames are drawn through GDI+.
    if (b->bmp && bits) {
        b->pix = static_cast<std::uint8_t*>(bits);
    } else {
        if (b->bmp) DeleteObject(b->bmp);
        b->bmp = CreateCompatibleBitmap(reference, w, h);
    }
    b->old = SelectObject(b->dc, b->bmp);
    // Rows are 32-bit pixels with no padding: a width of 1920 gives a stride of 7680 bytes.
    if (b->pix) b->rp = std::make_unique<rasterPainter>(pixelView{b->pix, w, h, w * 4}, true, &overlayFonts());
    return b;
}

win32Overlays::win32Overlays(HWND timerOwner, paintFunction paint, keyFunction key)
    : timerOwner_(timerOwner), paint_(std::move(paint)), key_(std::move(key)) {}

win32Overlays::~win32Overlays() { removeKeyboardHook(); }

std::vector<screenRect> win32Overlays::monitors() {
    std::vector<screenRect> out;
    for (const RECT& r : win32::monitors()) out.push_back({r.left, r.top, r.right, r.bottom});
    return out;
}

windowId win32Overlays::createOverlay(const screenRect& r) {
    HWND w = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, overlayClass, L"Kalmeo", WS_POPUP, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                             this);
    if (!w) return 0;
    // The window starts with alpha 0, invisible until setOpacity raises it.
    SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    return reinterpret_cast<windowId>(w);
}

void win32Overlays::destroyOverlay(windowId id) {
    HWND w = reinterpret_cast<HWND>(id);
    DestroyWindow(w);
    // The buffer and any pending frame mark go too, so a later window that gets the same handle
    // value starts fresh.
    buffers_.erase(w);
    framesDue_.erase(w);
}

void win32Overlays::setOpacity(windowId w, std::uint8_t alpha) {
    SetLayeredWindowAttributes(reinterpret_cast<HWND>(w), 0, alpha, LWA_ALPHA);
}

void win32Overlays::invalidate(windowId id) {
    // The frame is drawn from the message loop; only what changed reaches the window.
    HWND w = reinterpret_cast<HWND>(id);
    // insert gives true only when no frame message is already on its way, so many invalidations
    // before a frame give one message; a failed post removes the mark so a later call can try
    // again.
    if (framesDue_.insert(w).second && !PostMessageW(w, frameMessage, 0, 0)) framesDue_.erase(w);
}

void win32Overlays::raiseTopmost(windowId w) {
    SetWindowPos(reinterpret_cast<HWND>(w), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

windowId win32Overlays::foregroundWindow() { return reinterpret_cast<windowId>(GetForegroundWindow()); }

void win32Overlays::forceForeground(windowId w) { win32::forceForeground(reinterpret_cast<HWND>(w)); }

void win32Overlays::restoreForeground(windowId id) {
    HWND w = reinterpret_cast<HWND>(id);
    if (IsWindow(w)) SetForegroundWindow(w);
}

bool win32Overlays::installKeyboardHook() {
    // Thread id 0 hooks every keyboard input; a low-level hook is called on this installing thread
    // through its message loop.
    hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, hookProc, GetModuleHandleW(nullptr), 0);
    return hook_ != nullptr;
}

void win32Overlays::removeKeyboardHook() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

void win32Overlays::startAnimationTimer() { SetTimer(timerOwner_, animationTimer, 16, nullptr); }

void win32Overlays::stopAnimationTimer() { KillTimer(timerOwner_, animationTimer); }

LRESULT CALLBACK win32Overlays::hookProc(int code, WPARAM wp, LPARAM lp) {
    // Only HC_ACTION calls carry a key; all other calls are passed on untouched.
    win32Overlays* self = code == HC_ACTION ? overlaysOfThisThread() : nullptr;
    if (self && self->key_) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        bool down = wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN;
        // Returning 1 swallows the key when the callback claims it; otherwise the next hook sees
        // it.
        if (self->key_(down, static_cast<int>(k->vkCode))) return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

backBuffer& win32Overlays::buffer(HWND w, HDC dc, int width, int height) {
    auto& slot = buffers_[w];
    // A buffer is remade only when the client size differs: 1920x1080 then 2560x1440 makes a new
    // one, the same size reuses it.
    if (!slot || slot->w != width || slot->h != height) slot = newBackBuffer(dc, width, height);
    return *slot;
}

void win32Overlays::paintOverlay(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT rc;
    GetClientRect(w, &rc);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width > 0 && height > 0) {
        backBuffer& b = buffer(w, dc, width, height);
        float scale = win32::windowDPI(w) / 96.0f;
        bool drawn = false;
        if (b.rp) {
            // GdiFlush ends any GDI work still queued on the DIB before the painter writes its
            // pixels directly.
            GdiFlush();
            drawn = paint_(*b.rp, static_cast<float>(width), static_cast<float>(height), scale);
        } else if (void* g = graphicsFromDC(b.dc)) {
            graphics gp(g);
            drawn = paint_(gp, static_cast<float>(width), static_cast<float>(height), scale);
            deleteGraphics(g);
        }
        // When paint gives false nothing is copied, and the window keeps what it last showed.
        if (drawn) BitBlt(dc, 0, 0, width, height, b.dc, 0, 0, SRCCOPY);
    }
    EndPaint(w, &ps);
}

void win32Overlays::drawFrame(HWND w) {
    // The mark is cleared first, so an invalidate made while this frame is drawn posts a new
    // message instead of being dropped.
    framesDue_.erase(w);
    RECT rc;
    GetClientRect(w, &rc);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return;
    HDC dc = GetDC(w);
    backBuffer& b = buffer(w, dc, width, height);
    if (b.rp) {
        GdiFlush();
        const float scale = win32::windowDPI(w) / 96.0f;
        // The window keeps the pixels of earlier frames: the boxes the painter
        // redrew are all that differ from the whole frame.
        if (paint_(*b.rp, static_cast<float>(width), static_cast<float>(height), scale))
            for (const pixelBox& box : b.rp->changed)
                BitBlt(dc, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, b.dc, box.x0, box.y0, SRCCOPY);
    } else {
        InvalidateRect(w, nullptr, FALSE);  // GDI+ draws the whole frame in WM_PAINT
    }
    ReleaseDC(w, dc);
}

LRESULT CALLBACK win32Overlays::windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = win32::windowState<win32Overlays>(w, msg, lp);
    switch (msg) {
        // Without the object, frame and paint messages fall through to the default procedure.
        case frameMessage:
            if (self) {
                self->drawFrame(w);
                return 0;
            }
            break;
        case WM_PAINT:
            if (self) {
                self->paintOverlay(w);
                return 0;
            }
            break;
        case WM_CLOSE:
            return 0;  // a break cannot be closed
        case WM_ERASEBKGND:
            // Returning 1 reports the background as handled; the frame is copied over the whole
            // client area.
            return 1;
        case WM_SETCURSOR:
            SetCursor(nullptr);  // no mouse pointer over the break
            return 1;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam, hence the mask; the close command, as
            // from Alt+F4, is refused like WM_CLOSE.
            if ((wp & 0xFFF0) == SC_CLOSE) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace kalmeo
