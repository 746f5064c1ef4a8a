#pragma once
// The break's layered topmost windows, their back buffers and the keyboard hook.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "render/painter.hpp"
#include "shell/platform.hpp"

namespace kalmeo {

class rasterPainter;

// One window's off-screen picture: a DIB section when pixels could be had,
// otherwise a device-dependent bitmap painted through GDI+.
struct backBuffer {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    int w = 0, h = 0;
    std::uint8_t* pix = nullptr;
    std::unique_ptr<rasterPainter> rp;

    ~backBuffer();
};

std::unique_ptr<backBuffer> newBackBuffer(HDC reference, int w, int h);

class win32Overlays final : public overlayPort {
public:
    // paint draws a frame of the running break; it gives false when none runs.
    using paintFunction = std::function<bool(painter&, float w, float h, float scale)>;
    using keyFunction = std::function<bool(bool down, int virtualKey)>;

    win32Overlays(HWND timerOwner, paintFunction paint, keyFunction key);
    ~win32Overlays() override;

    std::vector<screenRect> monitors() override;
    windowId createOverlay(const screenRect& r) override;
    void destroyOverlay(windowId w) override;
    void setOpacity(windowId w, std::uint8_t alpha) override;
    void invalidate(windowId w) override;
    void raiseTopmost(windowId w) override;
    windowId foregroundWindow() override;
    void forceForeground(windowId w) override;
    void restoreForeground(windowId w) override;
    bool installKeyboardHook() override;
    void removeKeyboardHook() override;
    void startAnimationTimer() override;
    void stopAnimationTimer() override;

    static LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    // The system's repaints: a new frame, all of it copied to the window.
    void paintOverlay(HWND w);
    // A frame asked for by invalidate: only the boxes it redrew are copied.
    void drawFrame(HWND w);
    backBuffer& buffer(HWND w, HDC dc, int width, int height);
    static LRESULT CALLBACK hookProc(int code, WPARAM wp, LPARAM lp);

    HWND timerOwner_;
    paintFunction paint_;
    keyFunction key_;
    HHOOK hook_ = nullptr;
    std::map<HWND, std::unique_ptr<backBuffer>> buffers_;
    std::set<HWND> framesDue_;  // windows with a frame message on its way
};

inline constexpr wchar_t overlayClass[] = L"KalmeoOverlay";
inline constexpr UINT_PTR animationTimer = 2;
inline constexpr UINT frameMessage = WM_APP + 1;  // posted to an overlay whose next frame is due

}  // namespace kalmeo
