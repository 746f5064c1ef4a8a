/*
 * Implements the painter over the flat GDI+ API: startGdiplus starts GDI+ and picks a font family
 * per role, graphicsFromDC wraps a device context, and each drawing call creates its pen, brush or
 * font, draws, and deletes it. Sprites are converted once into premultiplied BGRA bitmaps cached
 * on the sprite. makeIcon runs a drawing function on an offscreen bitmap and turns it into an
 * icon. Text needs startGdiplus to have run, since families is empty until then.
 */
#include "render/gdiplus_painter_windows.hpp"

#include <objidl.h>
#include <gdiplus.h>

#include <array>
#include <memory>
#include <vector>

#include "base/text.hpp"
#include "render/sprite.hpp"

namespace kalmeo {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// family stays null when none of the listed names exists; text and measure then draw nothing and
// return 0.
struct roleFont {
    GpFontFamily* family = nullptr;
    int style = FontStyleRegular;
};

std::array<roleFont, fontRoleCount> families;

// Tries each name in order and returns the first family GDI+ can create, else null.
GpFontFamily* fontFamily(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        GpFontFamily* f = nullptr;
        if (GdipCreateFontFamilyFromName(name, nullptr, &f) == Ok) return f;
    }
    return nullptr;
}

// The bitmap GDI+ reads straight from the premultiplied copy it was made on.
struct gdipSprite {
    std::vector<std::uint8_t> pix;
    GpBitmap* bmp = nullptr;
};

// The painter keeps its graphics as an untyped handle; this gives back the GDI+ type.
GpGraphics* gg(void* h) { return static_cast<GpGraphics*>(h); }

// The caller deletes the pen; round caps end lines and arcs in half-discs instead of square cuts.
GpPen* roundPen(std::uint32_t colour, float width) {
    GpPen* pen = nullptr;
    GdipCreatePen1(colour, width, UnitPixel, &pen);
    if (pen) {
        GdipSetPenStartCap(pen, LineCapRound);
        GdipSetPenEndCap(pen, LineCapRound);
    }
    return pen;
}

// Every graphics made here, for windows and icons alike, gets anti-aliased edges and high-quality
// pixel offsets.
void withQuality(GpGraphics* g) {
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
}

// A font of the role's family at a size and a plain string format, freed together.
struct textTools {
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    textTools(const roleFont& rf, float size) {
        GdipCreateFont(rf.family, size, rf.style, UnitPixel, &font);
        GdipCreateStringFormat(0, 0, &format);
    }
    ~textTools() {
        GdipDeleteStringFormat(format);
        GdipDeleteFont(font);
    }
    textTools(const textTools&) = delete;
    textTools& operator=(const textTools&) = delete;
};

}  // namespace

result<void> startGdiplus() {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Status s = GdiplusStartup(&token, &input, nullptr);
    // A failed startup comes back as an error carrying the numeric status.
    if (s != Ok) return error{"GdiplusStartup: statut " + std::to_string(static_cast<int>(s))};
    families[fontLight] = {fontFamily({L"Segoe UI Light", L"Segoe UI"})};
    families[fontRegular] = {fontFamily({L"Segoe UI Semilight", L"Segoe UI"})};
    families[fontSemiBold] = {fontFamily({L"Segoe UI", L"Arial"})};
    families[fontMedium] = {fontFamily({L"Georgia", L"Cambria", L"Segoe UI"})};
    // Italic takes the medium role's family with the italic style, so it follows whichever of
    // Georgia, Cambria or Segoe UI was found.
    families[fontItalic] = {families[fontMedium].family, FontStyleItalic};
    families[fontMono] = {fontFamily({L"Cascadia Mono", L"Consolas", L"Courier New"})};
    return {};
}

void* graphicsFromDC(HDC dc) {
    GpGraphics* g = nullptr;
    GdipCreateFromHDC(dc, &g);
    if (g) withQuality(g);
    return g;
}

void deleteGraphics(void* handle) {
    if (handle) GdipDeleteGraphics(gg(handle));
}

void graphics::arc(std::uint32_t colour, float width, rectF r, float start, float sweep) {
    GpPen* pen = roundPen(colour, width);
    GdipDrawArc(gg(h_), pen, r.X, r.Y, r.W, r.H, start, sweep);
    GdipDeletePen(pen);
}

void graphics::disc(std::uint32_t colour, rectF r) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    GdipFillEllipse(gg(h_), brush, r.X, r.Y, r.W, r.H);
    GdipDeleteBrush(brush);
}

void graphics::ellipse(std::uint32_t colour, float width, rectF r) {
    GpPen* pen = roundPen(colour, width);
    GdipDrawEllipse(gg(h_), pen, r.X, r.Y, r.W, r.H);
    GdipDeletePen(pen);
}

void graphics::image(sprite& s, rectF r, std::uint32_t tint) {
    // Pictures are drawn untinted; only a fully transparent tint hides them.
    if ((tint >> 24) == 0) return;
    // Sprites are shared by every painter of the process: the sprite makes the copy
    // once, under its own lock.
    std::shared_ptr<void> copy = s.nativeCopy([](const rgbaImage& img) -> std::shared_ptr<void> {
        auto native = std::make_shared<gdipSprite>();
        native->pix.resize(img.pix.size());
        for (std::size_t i = 0; i + 3 < img.pix.size(); i += 4) {
            unsigned a = img.pix[i + 3];
            // Red and blue swap places and each colour is scaled by alpha: (200, 100, 50) at alpha
            // 128 is stored as 25, 50, 100.
            native->pix[i + 0] = static_cast<std::uint8_t>(img.pix[i + 2] * a / 255);
            native->pix[i + 1] = static_cast<std::uint8_t>(img.pix[i + 1] * a / 255);
            native->pix[i + 2] = static_cast<std::uint8_t>(img.pix[i + 0] * a / 255);
            native->pix[i + 3] = static_cast<std::uint8_t>(a);
        }
        // The bitmap reads native->pix in place with a stride of width × 4, so pix must live as
        // long as bmp; both sit in the same shared object.
        GdipCreateBitmapFromScan0(img.width, img.height, img.width * 4, PixelFormat32bppPARGB, native->pix.data(),
                                  &native->bmp);
        return native;
    });
    auto* native = static_cast<gdipSprite*>(copy.get());
    // A bitmap that could not be made is cached without a handle and skipped on every draw.
    if (!native->bmp) return;
    // The interpolation mode stays set on the graphics for later draws.
    GdipSetInterpolationMode(gg(h_), InterpolationModeHighQualityBicubic);
    GdipDrawImageRect(gg(h_), native->bmp, r.X, r.Y, r.W, r.H);
}

void graphics::line(std::uint32_t colour, float width, float x1, float y1, float x2, float y2) {
    GpPen* pen = roundPen(colour, width);
    GdipDrawLine(gg(h_), pen, x1, y1, x2, y2);
    GdipDeletePen(pen);
}

void graphics::rect(std::uint32_t colour, rectF r) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    GdipFillRectangle(gg(h_), brush, r.X, r.Y, r.W, r.H);
    GdipDeleteBrush(brush);
}

// Both parameters are ignored; the whole surface is cleared to one opaque dark colour.
void graphics::sky(float, float) { GdipGraphicsClear(gg(h_), 0xFF0A0C1A); }

float graphics::text(std::string_view s, fontRole role, float size, std::uint32_t colour, rectF r, int flags) {
    const roleFont& rf = families[role];
    if (!rf.family) return 0;
    const textTools tools(rf, size);
    // Left-aligned only with textLeft, else centred; vertically centred only with textMiddle, else
    // at the top.
    GdipSetStringFormatAlign(tools.format, (flags & textLeft) ? StringAlignmentNear : StringAlignmentCenter);
    GdipSetStringFormatLineAlign(tools.format, (flags & textMiddle) ? StringAlignmentCenter : StringAlignmentNear);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    // Grid-fitted ClearType below 28 pixels, plain anti-aliasing from 28 up.
    GdipSetTextRenderingHint(gg(h_), size >= 28 ? TextRenderingHintAntiAlias : TextRenderingHintClearTypeGridFit);
    std::u16string u = toUtf16(s);
    RectF layout(r.X, r.Y, r.W, r.H);
    const auto* w = reinterpret_cast<const WCHAR*>(u.c_str());
    // Length −1 tells GDI+ the string ends at its terminating zero, which c_str provides.
    GdipDrawString(gg(h_), w, -1, tools.font, &layout, tools.format, brush);
    RectF box;
    // Measured with the same font, rectangle and format as the draw, so the height returned
    // matches what was drawn.
    GdipMeasureString(gg(h_), w, -1, tools.font, &layout, tools.format, &box, nullptr, nullptr);
    GdipDeleteBrush(brush);
    return box.Height;
}

float graphics::measure(std::string_view s, fontRole role, float size, float width) {
    const roleFont& rf = families[role];
    if (!rf.family) return 0;
    const textTools tools(rf, size);
    std::u16string u = toUtf16(s);
    RectF layout(0, 0, width, 0);  // no height: as many lines as the text needs
    RectF box;
    GdipMeasureString(gg(h_), reinterpret_cast<const WCHAR*>(u.c_str()), -1, tools.font, &layout, tools.format, &box,
                      nullptr, nullptr);
    return box.Height;
}

HICON makeIcon(int n, const std::function<void(painter&, float)>& draw) {
    GpBitmap* bmp = nullptr;
    // With stride 0 and no buffer, GDI+ allocates the n × n pixels itself.
    GdipCreateBitmapFromScan0(n, n, 0, PixelFormat32bppARGB, nullptr, &bmp);
    if (!bmp) return nullptr;
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(bmp, &g);
    HICON icon = nullptr;
    if (g) {
        withQuality(g);
        // Cleared to transparent so the parts draw leaves untouched stay see-through in the icon.
        GdipGraphicsClear(g, 0);
        graphics p(g);
        draw(p, static_cast<float>(n));
        GdipDeleteGraphics(g);
        GdipCreateHICONFromBitmap(bmp, &icon);
    }
    // The bitmap is disposed once the icon exists; the icon, or null, goes to the caller.
    GdipDisposeImage(bmp);
    return icon;
}

}  // namespace kalmeo
