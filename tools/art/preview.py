#!/usr/bin/env python3
"""Contact sheets for looking at the artwork: the poses on the night sky and on
the darkened landscapes, the sky pictures, and the frame stretched to a few
panel sizes. Writes PNG files into the folder given (default /tmp/kalmeo-art).
Run: /usr/bin/python3 tools/art/preview.py [folder]"""
import os
import sys

import numpy as np
from PIL import Image

from artlib import ROOT

POSES = ["salut", "presente", "chut", "reflexion", "joie", "pouce", "victoire", "cool", "paix", "ennui", "idee",
         "boude", "coeur", "confiant", "toi"]


def night_sky(w, h):
    """The painted sky's night gradient, for a background."""
    top, mid, bot = np.array([0x0A, 0x0C, 0x1A]), np.array([0x10, 0x11, 0x2A]), np.array([0x1A, 0x14, 0x30])
    v = (np.arange(h) + 0.5) / h
    col = np.where(v[:, None] < 0.55, top + (mid - top) * (v[:, None] / 0.55),
                   mid + (bot - mid) * ((v[:, None] - 0.55) / 0.45))
    img = np.repeat(col[:, None, :], w, axis=1)
    return Image.fromarray(img.astype(np.uint8), "RGB").convert("RGBA")


def darkened(path, day, w, h):
    """A backdrop darkened as the break screen does, scaled to w x h."""
    img = Image.open(path).convert("RGB")
    s = max(w / img.width, h / img.height)
    img = img.resize((round(img.width * s), round(img.height * s)), Image.BILINEAR)
    left, top = (img.width - w) // 2, (img.height - h) // 2
    arr = np.asarray(img.crop((left, top, left + w, top + h))).astype(np.float64)
    m = 0.80 if day else 0.94
    l = 0.24 if day else 0.14
    yy, xx = np.mgrid[0:h, 0:w]
    q = ((xx + 0.5 - w / 2) / max(0.95 * 0.4 * w, 0.45 * w)) ** 2 + ((yy + 0.5 - h / 2) / (0.75 * h)) ** 2
    c = np.clip(1 - np.sqrt(np.minimum(q, 1)), 0, 1)
    t = np.where(q < 1, c * c * (3 - 2 * c), 0)
    arr *= ((1 - t * l) * m)[..., None]
    return Image.fromarray(arr.astype(np.uint8), "RGB").convert("RGBA")


def pose_sheet(bg, scale=0.75):
    sheet = bg.copy()
    x, y = 20, 20
    for name in POSES:
        p = Image.open(os.path.join(ROOT, "assets", "poses", name + ".png"))
        k = scale * 330 / p.height  # the pictures hold more pixels than their 330 design pixels
        p = p.resize((round(p.width * k), round(p.height * k)), Image.LANCZOS)
        if x + p.width > sheet.width - 10:
            x, y = 20, y + round(335 * scale) + 20
        sheet.alpha_composite(p, (x, y + round(335 * scale) - p.height))
        x += p.width + 10
    return sheet


def gradient(stops, w, h):
    """A vertical three-stop gradient like the painted sky's (middle at 0.55)."""
    c0, c1, c2 = [np.array(c, dtype=np.float64) for c in stops]
    v = (np.arange(h) + 0.5)[:, None] / h
    col = np.where(v < 0.55, c0 + (c1 - c0) * (v / 0.55), c1 + (c2 - c1) * ((v - 0.55) / 0.45))
    return Image.fromarray(np.repeat(col[:, None, :], w, axis=1).astype(np.uint8), "RGB").convert("RGBA")


def tinted(img, argb):
    """The painter's tint: colour and alpha multiplied by the tint's channels."""
    a = np.asarray(img).astype(np.float64)
    t = [(argb >> s & 255) / 255 for s in (16, 8, 0, 24)]
    a *= np.array(t)
    return Image.fromarray(np.rint(a).astype(np.uint8), "RGBA")


def sky_sheet():
    """Sun and clouds on the day gradient, moon and clouds on the night one,
    at the sizes and tints the break screen uses on a 1920 x 1080 screen."""
    w, h = 1920, 1080
    d = os.path.join(ROOT, "assets", "ciel")
    sheet = Image.new("RGBA", (w, 2 * h))
    sheet.paste(gradient([(0x16, 0x40, 0x7A), (0x27, 0x63, 0xA3), (0x5E, 0x95, 0xC4)], w, h), (0, 0))
    sheet.paste(gradient([(0x0A, 0x0C, 0x1A), (0x10, 0x11, 0x2A), (0x1A, 0x14, 0x30)], w, h), (0, h))
    cloud = Image.open(os.path.join(d, "nuage.png"))
    sun = Image.open(os.path.join(d, "soleil.png")).resize((184, 184), Image.LANCZOS)
    moon = Image.open(os.path.join(d, "lune.png")).resize((190, 190), Image.LANCZOS)
    sheet.alpha_composite(sun, (1651 - 92, 184 - 92))
    for day, y0, tint in ((True, 0, 0xDBFFFFFF), (False, h, 0x565B6693)):
        for x, y, cw in ((140, 30, 384), (900, 20, 330), (1651 - 105, 184 + 14, 211)):
            if not day and x > 1400:
                continue
            c = cloud.resize((cw, round(cw * cloud.height / cloud.width)), Image.LANCZOS)
            sheet.alpha_composite(tinted(c, tint), (x, y0 + y))
    mx, my, mr = 268, 184 + h, 95
    # the halo: eight discs of alpha 6 blended into one smooth fall to nothing at 2.4 radii
    yy, xx = np.mgrid[0 : 2 * h, 0:w]
    rho = np.hypot(xx + 0.5 - mx, yy + 0.5 - my) / mr
    t = np.clip((2.4 - rho) / 1.35, 0, 1)
    halo = np.zeros((2 * h, w, 4), np.uint8)
    halo[..., :3] = (0xC9, 0xD6, 0xFF)
    halo[..., 3] = np.rint(255 * (1 - (1 - 6 / 255) ** (8 * t * t * (3 - 2 * t))))
    sheet.alpha_composite(Image.fromarray(halo, "RGBA"))
    sheet.alpha_composite(moon, (mx - 95, my - 95))
    return sheet


def frame_pieces():
    """The nine pieces, cut where the program cuts them."""
    img = Image.open(os.path.join(ROOT, "assets", "ciel", "cadre.png"))
    w, h = img.size
    a, b = int(0.13020833 * w + 0.5), int(0.185546875 * h + 0.5)
    cols, rows = [0, a, w - a, w], [0, b, h - b, h]
    return [img.crop((cols[j], rows[i], cols[j + 1], rows[i + 1])) for i in range(3) for j in range(3)]


def draw_frame(sheet, x, y, width, height, s):
    """The program's drawFrame: paper first, then the eight outer pieces."""
    from PIL import ImageDraw
    k = 0.26 * s
    ImageDraw.Draw(sheet).rectangle((round(x + 110 * k), round(y + 118 * k), round(x + width - 111 * k) - 1,
                                     round(y + height - 126 * k) - 1), fill=(0xFD, 0xFC, 0xF8, 255))
    pieces = frame_pieces()
    bx, by = 200 * k, 190 * k
    xs = [round(v) for v in (x, x + bx, x + width - bx, x + width)]
    ys = [round(v) for v in (y, y + by, y + height - by, y + height)]
    for i in range(3):
        for j in range(3):
            if i == 1 and j == 1:
                continue
            pw, ph = xs[j + 1] - xs[j], ys[i + 1] - ys[i]
            if pw > 0 and ph > 0:
                sheet.alpha_composite(pieces[j + 3 * i].resize((pw, ph), Image.BICUBIC), (xs[j], ys[i]))


def frame_sheet(bg):
    """A quiz panel (k = 0.26) and two illustration frames (0.62 of that)."""
    sheet = bg.copy()
    draw_frame(sheet, 560, 330, 2 * (22 + 160 * 0.26) + 760, 520, 1.0)
    draw_frame(sheet, 60, 300, 330, 420, 0.62)
    draw_frame(sheet, 1450, 60, 420, 300, 0.62)
    draw_frame(sheet, 1420, 520, 460, 500, 1.5)
    return sheet


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/kalmeo-art"
    os.makedirs(out, exist_ok=True)
    w, h = 1700, 800
    pose_sheet(night_sky(w, h)).save(os.path.join(out, "poses-ciel.png"))
    for name, day in (("jour", True), ("nuit", False)):
        path = os.path.join(ROOT, "assets", "fond", name + ".jpg")
        if os.path.exists(path):
            pose_sheet(darkened(path, day, w, h)).save(os.path.join(out, "poses-" + name + ".png"))
    sky_sheet().save(os.path.join(out, "ciel.png"))
    frame_sheet(night_sky(1920, 1080)).save(os.path.join(out, "cadre-ciel.png"))
    for name, day in (("jour", True), ("nuit", False)):
        path = os.path.join(ROOT, "assets", "fond", name + ".jpg")
        if os.path.exists(path):
            frame_sheet(darkened(path, day, 1920, 1080)).save(os.path.join(out, "cadre-" + name + ".png"))
    print("wrote", out)


if __name__ == "__main__":
    main()
