#!/usr/bin/env python3
"""Draws the illustrations "assets/illustrations/<name>.jpg" and their
"credits.json" from the recipe table in illustration_recipes.py.

Material: Fluent Emoji 3D (npm @lobehub/fluent-emoji-3d, MIT), Natural Earth
country shapes (npm world-atlas, public domain) and flags (npm flag-icons, MIT),
installed with `npm ci --prefix tools/art` from the committed lock file. Needs
Debian's python3-cairo python3-numpy python3-pil python3-scipy and rsvg-convert
(librsvg2-bin).

Run from the repository root:
  /usr/bin/python3 tools/art/illustrations.py            all pictures
  /usr/bin/python3 tools/art/illustrations.py NAME...    only these
  /usr/bin/python3 tools/art/illustrations.py --sheet [folder]   contact sheets
Every picture is drawn the same way on every run (seeded by its name)."""
import io
import json
import math
import os
import subprocess
import sys
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont
from scipy.ndimage import gaussian_filter

import worldmap
from artlib import ROOT

W, H = 640, 480
SOURCES = os.environ.get("KALMEO_ART_MODULES", os.path.join(ROOT, "tools", "art", "node_modules"))
OUT = os.path.join(ROOT, "assets", "illustrations")
FONT = os.path.join(ROOT, "assets", "fonts", "Nunito-SemiBold.ttf")

CREDIT = {
    "emoji": ("Fluent Emoji de Microsoft", "MIT", "https://github.com/microsoft/fluentui-emoji"),
    "map": ("Natural Earth", "domaine public", "https://www.naturalearthdata.com/"),
    "flag": ("flag-icons", "MIT", "https://github.com/lipis/flag-icons"),
}

# Background palettes: top and bottom of the gradient, the colour of the glow.
PALETTES = {
    "sable": (0xFCE8C8, 0xEFB784, 0xFFF6E2),
    "savane": (0xF1F2CF, 0xC8D98F, 0xFFF8DA),
    "ciel": (0xD7EBFA, 0xF6D6BC, 0xFFF7E6),
    "nuit": (0x272656, 0x5E3F7E, 0xF6A96A),
    "menthe": (0xE2F6EC, 0xA9DAC4, 0xFFFBEA),
    "lavande": (0xEAE6FB, 0xC0B4EC, 0xFFF6EC),
    "rose": (0xFCE4E2, 0xF0B3B5, 0xFFF6E8),
    "ocean": (0xDCF2F6, 0x86C6DC, 0xFFF8E6),
    "terre": (0xF8E3CB, 0xD7996E, 0xFFF3DE),
    "neige": (0xEEF3FA, 0xBCCDE6, 0xFFF9EE),
}


def rgb(v):
    return np.array([(v >> 16) & 255, (v >> 8) & 255, v & 255], dtype=np.float32) / 255


def rng_for(name):
    return np.random.default_rng(zlib.crc32(name.encode()))


# ---------------------------------------------------------------- compositing

def _bounds(alpha, pad=0):
    """Rows and columns where a mask is not (nearly) zero, widened by pad."""
    rows = np.flatnonzero(alpha.max(axis=1) > 1e-3)
    if rows.size == 0:
        return None
    cols = np.flatnonzero(alpha[rows[0]:rows[-1] + 1].max(axis=0) > 1e-3)
    h, w = alpha.shape
    return (slice(max(rows[0] - pad, 0), min(rows[-1] + 1 + pad, h)),
            slice(max(cols[0] - pad, 0), min(cols[-1] + 1 + pad, w)))


def over(canvas, layer, alpha):
    """Lays colour `layer` (h x w x 3 or a colour) over the canvas with
    coverage `alpha` (h x w)."""
    b = _bounds(alpha)
    if b is None:
        return
    a = np.clip(alpha[b], 0, 1).astype(np.float32)[..., None]
    if np.ndim(layer) == 3 and layer.shape[:2] == alpha.shape:
        layer = layer[b]
    part = canvas[b]
    part *= 1 - a
    part += a * layer


def paste(canvas, img, x, y, opacity=1.0):
    """Composites a straight-alpha RGBA PIL image with its top-left corner at
    (x, y), clipped to the canvas."""
    x, y = int(round(x)), int(round(y))
    arr = np.asarray(img, dtype=np.float32) / 255
    h, w = arr.shape[:2]
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, W), min(y + h, H)
    if x0 >= x1 or y0 >= y1:
        return
    part = arr[y0 - y:y1 - y, x0 - x:x1 - x]
    over(canvas[y0:y1, x0:x1], part[..., :3], part[..., 3] * opacity)


def shifted(m, dy, dx):
    """A mask moved down by dy and right by dx, with nothing wrapping round from
    the other edge."""
    out = np.zeros_like(m)
    h, w = m.shape
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = m[max(-dy, 0):h - max(dy, 0), max(-dx, 0):w - max(dx, 0)]
    return out


def soft_shadow(canvas, alpha, dx, dy, blur, strength, colour=0x3A2418):
    """A blurred, offset copy of a coverage mask, darkening the canvas."""
    a = shifted(alpha, int(dy), int(dx)).astype(np.float32)
    b = _bounds(a, int(blur * 3) + 2)
    if b is None:
        return
    out = np.zeros_like(a)
    out[b] = gaussian_filter(a[b], blur) * strength
    over(canvas, rgb(colour), out)


def layer_alpha(img, x, y):
    """The coverage of an RGBA image placed at (x, y), as a full canvas mask."""
    m = np.zeros((H, W), dtype=np.float32)
    arr = np.asarray(img, dtype=np.float32)[..., 3] / 255
    x, y = int(round(x)), int(round(y))
    h, w = arr.shape
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, W), min(y + h, H)
    if x0 < x1 and y0 < y1:
        m[y0:y1, x0:x1] = arr[y0 - y:y1 - y, x0 - x:x1 - x]
    return m


def rounded_mask(x, y, w, h, r):
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32) + 0.5
    qx = np.maximum(np.abs(xx - (x + w / 2)) - (w / 2 - r), 0)
    qy = np.maximum(np.abs(yy - (y + h / 2)) - (h / 2 - r), 0)
    d = np.sqrt(qx * qx + qy * qy) - r
    return np.clip(0.5 - d, 0, 1)


def disc_mask(cx, cy, r):
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32) + 0.5
    return np.clip(r - np.hypot(xx - cx, yy - cy) + 0.5, 0, 1)


# ---------------------------------------------------------------- background

def background(pal, name):
    top, bottom, glow = (rgb(c) for c in PALETTES[pal])
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    v = (yy / H)[..., None]
    img = top * (1 - v) + bottom * v
    # Warm light from the upper left, a gentle darker floor, a soft vignette.
    g = np.exp(-(((xx - 0.32 * W) / (0.55 * W)) ** 2 + ((yy - 0.22 * H) / (0.5 * H)) ** 2))
    strength = 0.35 if pal == "nuit" else 0.75
    over(img, glow, g * strength)
    vig = ((xx - W / 2) / (0.75 * W)) ** 2 + ((yy - H * 0.45) / (0.8 * H)) ** 2
    img *= (1 - 0.18 * np.clip(vig, 0, 1))[..., None]
    if pal == "nuit":
        rng = rng_for(name)
        stars = np.zeros((H, W), dtype=np.float32)
        for _ in range(70):
            x, y = rng.integers(0, W), rng.integers(0, int(H * 0.8))
            stars[y, x] = rng.uniform(0.5, 1.0)
        stars = gaussian_filter(stars, 0.8) * 6
        over(img, rgb(0xFFF4DC), np.clip(stars, 0, 1))
    # Faint grain so that gradients do not band after JPEG compression.
    img += (rng_for(name + "/grain").random((H, W, 1)).astype(np.float32) - 0.5) * (2.0 / 255)
    return img


# ---------------------------------------------------------------- emoji

_emoji_cache = {}


def emoji(code):
    """The Fluent 3D emoji of a code point sequence, cropped to its content."""
    if code not in _emoji_cache:
        path = os.path.join(SOURCES, "@lobehub", "fluent-emoji-3d", "assets", code + ".webp")
        img = Image.open(path).convert("RGBA")
        _emoji_cache[code] = img.crop(img.getbbox())
    return _emoji_cache[code]


def sized(img, size):
    s = size / max(img.width, img.height)
    return img.resize((max(1, round(img.width * s)), max(1, round(img.height * s))), Image.LANCZOS)


def place_emoji(canvas, code, cx, bottom, size, shadow=True, flip=False):
    """One emoji standing with its base at `bottom`, centred on cx, with a soft
    contact shadow under it and a faint cast shadow."""
    img = sized(emoji(code), size)
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    x, y = cx - img.width / 2, bottom - img.height
    if shadow:
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        e = ((xx - cx) / (img.width * 0.42)) ** 2 + ((yy - bottom + 2) / (img.height * 0.06 + 4)) ** 2
        over(canvas, rgb(0x3A2418), gaussian_filter(np.clip(1 - e, 0, 1), 4) * 0.35)
        soft_shadow(canvas, layer_alpha(img, x, y), size * 0.05, size * 0.05, size * 0.04, 0.22)
    paste(canvas, img, x, y)


# ---------------------------------------------------------------- maps

LAND = rgb(0xF7EBD3)
LAND_DARK = rgb(0xE3CDA6)
SEA_TOP, SEA_BOTTOM = rgb(0xBFE4F0), rgb(0x7DB9D6)
HIGHLIGHT, HIGHLIGHT_DARK = rgb(0xF59A62), rgb(0xD9663A)


def bevel(m, blur, light=(-0.7, -0.7)):
    """Shading of a raised shape: positive on the edges that face the light."""
    b = gaussian_filter(m, blur)
    gy, gx = np.gradient(b)
    return -(gx * light[0] + gy * light[1]) * blur * 2.2


def draw_map(canvas, view, country=None, res="50m", highlight=HIGHLIGHT, region=None):
    """Sea, land lifted by a shadow, every border, `country` (or the list
    `region` of countries) shaded warm."""
    allc = worldmap.countries(SOURCES, res)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    t = np.clip((xx / W + yy / H) / 2, 0, 1)[..., None]
    canvas[:] = SEA_TOP * (1 - t) + SEA_BOTTOM * t
    g = np.exp(-(((xx - 0.3 * W) / (0.6 * W)) ** 2 + ((yy - 0.2 * H) / (0.55 * H)) ** 2))
    over(canvas, rgb(0xF4FBFF), g * 0.45)
    # Faint meridians and parallels every 10 degrees.
    lon0, lat0, lon1, lat1 = view.box()
    grid = np.zeros((H, W), dtype=np.float32)
    for lon in range(int(math.floor(lon0 / 10)) * 10, int(lon1) + 11, 10):
        x, _ = view(lon, view.clat)
        if 0 <= x < W:
            grid[:, int(x)] = 1
    for lat in range(int(math.floor(lat0 / 10)) * 10, int(lat1) + 11, 10):
        _, y = view(view.clon, lat)
        if 0 <= y < H:
            grid[int(y), :] = 1
    over(canvas, rgb(0xFFFFFF), gaussian_filter(grid, 0.6) * 0.35)

    land = worldmap.mask(view, [p for polys in allc.values() for p in polys], ss=2)
    soft_shadow(canvas, land, 5, 7, 6, 0.35, 0x1E4A66)
    shade = bevel(land, 3)
    col = LAND * (1 - 0.25 * (yy / H))[..., None] + LAND_DARK * (0.25 * (yy / H))[..., None]
    col = np.clip(col + 0.18 * shade[..., None], 0, 1)
    over(canvas, col, land)

    names = region if region else ([country] if country else [])
    for name in names:
        m = worldmap.mask(view, allc[name], ss=2)
        soft_shadow(canvas, m, 3, 4, 3, 0.30)
        t2 = np.clip((xx / W * 0.5 + yy / H), 0, 1)[..., None]
        hc = highlight * (1 - 0.5 * t2) + HIGHLIGHT_DARK * (0.5 * t2)
        hc = np.clip(hc + 0.22 * bevel(m, 2.5)[..., None], 0, 1)
        over(canvas, hc, m)
    b = worldmap.borders(view, allc.values(), width=1.1)
    over(canvas, rgb(0xFFFFFF), b * 0.85)


_font_cache = {}


def font(size):
    if size not in _font_cache:
        _font_cache[size] = ImageFont.truetype(FONT, size)
    return _font_cache[size]


def text_pill(canvas, text, x, y, size=24, anchor="l"):
    """A label in a white rounded pill; (x, y) is the middle of its left edge
    (anchor "l"), right edge ("r") or of the pill ("m")."""
    f = font(size)
    l, t, r, b = f.getbbox(text)
    tw, th = r - l, size
    pw, ph = tw + size * 0.9, th + size * 0.55
    px = x if anchor == "l" else (x - pw if anchor == "r" else x - pw / 2)
    py = y - ph / 2
    px = min(max(px, 6), W - pw - 6)
    py = min(max(py, 6), H - ph - 6)
    m = rounded_mask(px, py, pw, ph, ph / 2)
    soft_shadow(canvas, m, 2, 3, 3, 0.35, 0x20243A)
    over(canvas, rgb(0xFFFDF8), m * 0.95)
    img = Image.new("RGBA", (int(pw) + 2, int(ph) + 2), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((size * 0.45 - l, (ph - th) / 2 - size * 0.08), text, font=f, fill=(0x20, 0x24, 0x3A, 255))
    paste(canvas, img, px, py)
    return px, py, pw, ph


def marker(canvas, x, y, r=9):
    """A place: a red dot in a white ring, with a soft shadow."""
    soft_shadow(canvas, disc_mask(x, y, r + 3), 2, 3, 2.5, 0.45, 0x20243A)
    over(canvas, rgb(0xFFFFFF), disc_mask(x, y, r + 3))
    over(canvas, rgb(0xE0483E), disc_mask(x, y, r))
    over(canvas, rgb(0xFF9A8A), disc_mask(x - r * 0.3, y - r * 0.3, r * 0.35) * 0.8)


def label_place(canvas, view, lon, lat, label, avoid=(), size=24, side=None):
    """A place marked and named; side "l" puts the name right of the marker,
    "r" left of it, "zone" names a wide area in its middle without a marker,
    and no side chooses the one with room."""
    x, y = view(lon, lat)
    if side == "zone":
        text_pill(canvas, label, x, y, size, "m")
        return
    marker(canvas, x, y)
    if not label:
        return
    if side:
        text_pill(canvas, label, x + 16 if side == "l" else x - 16, y, size, side)
        return
    tw = font(size).getbbox(label)[2] + size
    right_ok = x + 16 + tw < W - 8
    left_ok = x - 16 - tw > 8
    side = "l"
    if not right_ok and left_ok:
        side = "r"
    for ax, ay, aw, ah in avoid:  # keep clear of the flag and the badge
        if side == "l" and x + 16 < ax + aw and x + 16 + tw > ax and abs(y - (ay + ah / 2)) < ah / 2 + 20 and left_ok:
            side = "r"
    text_pill(canvas, label, x + 16 if side == "l" else x - 16, y, size, side)


def flag_image(code, width):
    path = os.path.join(SOURCES, "flag-icons", "flags", "4x3", code.lower() + ".svg")
    png = subprocess.run(["rsvg-convert", "-w", str(width * 2), path], check=True, capture_output=True).stdout
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    return img.resize((width, round(img.height * width / img.width)), Image.LANCZOS)


def flag_card(canvas, code, x, y, width=104):
    """A flag on a small white card with rounded corners and a shadow."""
    img = flag_image(code, width)
    pad = 6
    cw, ch = img.width + 2 * pad, img.height + 2 * pad
    card = rounded_mask(x, y, cw, ch, 10)
    soft_shadow(canvas, card, 3, 5, 5, 0.35, 0x20243A)
    over(canvas, rgb(0xFFFDF8), card)
    inner = rounded_mask(x + pad, y + pad, img.width, img.height, 5)
    arr = np.zeros((H, W, 4), dtype=np.float32)
    a = np.asarray(img, dtype=np.float32) / 255
    arr[y + pad:y + pad + img.height, x + pad:x + pad + img.width] = a
    over(canvas, arr[..., :3], arr[..., 3] * inner)
    # A soft sheen over the cloth.
    yy = np.mgrid[0:H, 0:W][0].astype(np.float32)
    sheen = np.clip(1 - (yy - y) / ch, 0, 1) * 0.18
    over(canvas, rgb(0xFFFFFF), inner * sheen)
    return x, y, cw, ch


def badge(canvas, code, cx, cy, r=70):
    """An emoji on a round white medallion, for a map."""
    d = disc_mask(cx, cy, r)
    soft_shadow(canvas, d, 4, 6, 6, 0.40, 0x20243A)
    yy = np.mgrid[0:H, 0:W][0].astype(np.float32)
    t = np.clip((yy - (cy - r)) / (2 * r), 0, 1)[..., None]
    over(canvas, rgb(0xFFFDF7) * (1 - t) + rgb(0xF1E4CF) * t, d)
    img = sized(emoji(code), r * 1.5)
    soft_shadow(canvas, layer_alpha(img, cx - img.width / 2, cy - img.height / 2), 3, 4, 3, 0.25)
    paste(canvas, img, cx - img.width / 2, cy - img.height / 2)
    return cx - r, cy - r, 2 * r, 2 * r


# ---------------------------------------------------------------- layouts

GROUPS = {  # (cx, bottom, size) of each emoji, by how many stand together
    1: [(320, 410, 300)],
    2: [(250, 410, 270), (468, 400, 190)],
    3: [(320, 400, 240), (138, 420, 170), (506, 425, 170)],
}


def compose_object(r, name):
    """One to three emoji on a warm gradient, optionally with a small map card
    of the place they belong to, a flag, a drawn planet, a glyph or a label."""
    canvas = background(r.get("bg", "sable"), name)
    used = {"emoji"} if r["emoji"] else set()
    if "inset" in r:
        used |= inset(canvas, r["inset"])
    codes = r["emoji"]
    if "planet" in r:
        planet(canvas, r["planet"], name)
        if codes:  # the Sun, small, far away on the left
            place_emoji(canvas, codes[0], 90, 130, 90, shadow=False)
        codes = []
    if "glyph" in r:
        glyph(canvas, r["glyph"], 230, 250, 300)
        place_emoji(canvas, codes[0], 470, 400, 180)
        codes = []
    if codes:
        slots = GROUPS[len(codes)]
        if len(codes) == 3 and codes[0] == codes[1] == codes[2]:  # a row of the same thing
            slots = [(320, 405, 230), (140, 390, 190), (500, 390, 190)]
        order = [1, 2, 0] if len(codes) == 3 else range(len(codes))
        for i in order:
            cx, bottom, size = slots[i]
            if len(codes) == 1 and "pill" in r:
                bottom -= 40
            place_emoji(canvas, codes[i], cx, bottom, size, flip=(i == 2 and codes[2] == codes[0]))
    if "pill" in r:
        text_pill(canvas, r["pill"], W / 2, 430, 34, "m")
    if "flag" in r:
        flag_card(canvas, r["flag"], 22, 22, 96)
        used.add("flag")
    return canvas, used


def glyph(canvas, ch, cx, cy, size):
    """A large character in the round font, lit like the emoji."""
    f = ImageFont.truetype(FONT, size)
    img = Image.new("L", (W, H), 0)
    ImageDraw.Draw(img).text((cx, cy), ch, font=f, fill=255, anchor="mm")
    m = np.asarray(img, dtype=np.float32) / 255
    soft_shadow(canvas, m, 8, 10, 8, 0.35)
    yy = np.mgrid[0:H, 0:W][0].astype(np.float32)
    t = np.clip((yy - (cy - size / 2)) / size, 0, 1)[..., None]
    col = rgb(0x8F7BF0) * (1 - t) + rgb(0x4B36B8) * t
    col = np.clip(col + 0.35 * bevel(m, 4)[..., None], 0, 1)
    over(canvas, col, m)


PLANETS = {  # base colours from light to dark, band strength, spots
    "venus": (0xFBE7B8, 0xD9A45E, 0.25),
    "mercure": (0xD9D4CE, 0x7E7770, 0.0),
    "jupiter": (0xF5DDB8, 0xB7794A, 1.0),
}


def planet(canvas, kind, name):
    """A lit sphere with cloud bands or craters, in front of the night sky."""
    light, dark, bands = PLANETS[kind]
    cx, cy, rad = 360, 250, 150
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    nx, ny = (xx - cx) / rad, (yy - cy) / rad
    d2 = nx * nx + ny * ny
    inside = np.clip((1 - np.sqrt(d2)) * rad + 0.5, 0, 1)
    nz = np.sqrt(np.clip(1 - d2, 0, 1))
    rng = rng_for(name)
    from artlib import fbm
    noise = fbm(H, W, 60, rng, octaves=4)
    lat = ny / np.maximum(nz, 0.05) * 0.0 + ny
    if bands:
        pattern = 0.5 + 0.5 * np.sin(lat * 14 + noise * 3.0) * bands
    else:
        pattern = noise
    if kind == "venus":
        pattern = 0.5 + 0.5 * np.sin(lat * 5 + noise * 6.0) * 0.6
    col = rgb(light) * (1 - pattern[..., None] * 0.55) + rgb(dark) * (pattern[..., None] * 0.55)
    if kind == "mercure":  # a few craters
        for _ in range(26):
            x, y = rng.uniform(-0.8, 0.8, 2)
            r = rng.uniform(0.04, 0.13)
            c = np.hypot(nx - x, ny - y) / r
            rim = np.exp(-((c - 1) / 0.25) ** 2) * 0.12
            pit = np.clip(1 - c, 0, 1) * 0.18
            col = col * (1 - pit[..., None]) + rim[..., None]
    if kind == "jupiter":  # the Great Red Spot
        e = ((nx - 0.25) / 0.2) ** 2 + ((ny - 0.32) / 0.09) ** 2
        over(col, rgb(0xC0603A), np.clip(1.2 - e, 0, 1) * 0.8)
    lx, ly, lz = -0.55, -0.45, 0.70
    lam = np.clip(nx * lx + ny * ly + nz * lz, 0, 1)
    shade = 0.12 + 0.95 * lam ** 0.8
    col = col * shade[..., None]
    over(canvas, rgb(0xFFE6C0), gaussian_filter(inside, 14) * 0.25)  # a faint halo
    over(canvas, np.clip(col, 0, 1), inside)


def inset(canvas, where):
    """A small map card in the upper right corner: the country shaded, the
    place marked."""
    country, place = where[0], where[1] if len(where) > 1 else None
    cw, ch, x, y = 200, 150, W - 222, 22
    sub = np.zeros((H, W, 3), dtype=np.float32)
    polys = worldmap.countries(SOURCES)[country]
    view = worldmap.View(worldmap.region_box(polys, W / H, share=0.55), W, H)
    draw_map(sub, view, country)
    if place:
        marker(sub, *view(place[0], place[1]), r=16)
    small = Image.fromarray(np.clip(sub * 255, 0, 255).astype(np.uint8)).resize((cw, ch), Image.LANCZOS)
    card = rounded_mask(x - 5, y - 5, cw + 10, ch + 10, 14)
    soft_shadow(canvas, card, 3, 5, 6, 0.35, 0x20243A)
    over(canvas, rgb(0xFFFDF8), card)
    inner = rounded_mask(x, y, cw, ch, 10)
    full = np.zeros((H, W, 3), dtype=np.float32)
    full[y:y + ch, x:x + cw] = np.asarray(small, dtype=np.float32) / 255
    over(canvas, full, inner)
    return {"map"}


def trace(canvas, view, points, colour=0x3F8FCB, width=4.0):
    """A river or canal through the given points, smoothed, with a pale edge."""
    import cairo
    pts = [view(lon, lat) for lon, lat in points]
    surf = cairo.ImageSurface(cairo.FORMAT_A8, W * 2, H * 2)
    ctx = cairo.Context(surf)
    ctx.scale(2, 2)
    ctx.move_to(*pts[0])
    for i in range(1, len(pts)):  # Catmull-Rom through the points
        p0 = pts[max(i - 2, 0)]
        p1, p2 = pts[i - 1], pts[i]
        p3 = pts[min(i + 1, len(pts) - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        ctx.curve_to(*c1, *c2, *p2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(width)
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.stroke()
    surf.flush()
    a = np.ndarray((H * 2, surf.get_stride()), dtype=np.uint8, buffer=surf.get_data())[:, :W * 2]
    m = a.astype(np.float32).reshape(H, 2, W, 2).mean(axis=(1, 3)) / 255
    edge = np.clip(gaussian_filter(m, 1.2) * 2.2, 0, 1)
    over(canvas, rgb(0xEAF6FF), edge * 0.9)
    over(canvas, rgb(colour), m)


def water(canvas, view, outline):
    """A lake: its outline filled with water, with a pale shore."""
    m = worldmap.mask(view, [[list(outline)]], ss=2)
    over(canvas, rgb(0xEAF6FF), np.clip(gaussian_filter(m, 1.5) * 2.5, 0, 1) * 0.9)
    over(canvas, rgb(0x5FA9D4), m)


def compose_map(r, name):
    """A region map: the country shaded, rivers traced, the places marked and
    named, a flag card and an emoji medallion in the corners."""
    from illustration_recipes import LAKES, RIVERS
    canvas = np.zeros((H, W, 3), dtype=np.float32)
    res = r.get("res", "50m")
    allc = worldmap.countries(SOURCES, res)
    country = r.get("country")
    if "view" in r:
        view = worldmap.View(r["view"], W, H)
    else:
        view = worldmap.View(worldmap.region_box(allc[country], W / H, r.get("share", 0.5)), W, H)
    draw_map(canvas, view, country, res, region=r.get("region"))
    if "meridian" in r:
        x, _ = view(r["meridian"], view.clat)
        m = np.zeros((H, W), dtype=np.float32)
        m[:, int(round(x)) - 1:int(round(x)) + 2] = 1
        over(canvas, rgb(0xE0483E), gaussian_filter(m, 0.7) * 0.9)
    for lake in r.get("lakes", []):
        water(canvas, view, LAKES[lake])
    for river in r.get("rivers", []):
        trace(canvas, view, RIVERS[river], width={"suez": 5.0, "panama": 5.0, "baikal": 11.0}.get(river, 4.0))
    used = {"map"}
    avoid = []
    places = r.get("places", [])
    px, py = view(*places[0][:2]) if places else (W / 2, H / 2)
    if "flag" in r:
        fx = 20 if px > 200 or py > 170 else W - 20 - 116
        avoid.append(flag_card(canvas, r["flag"], fx, 20, 104))
        used.add("flag")
    if "emoji" in r:
        bx = W - 92 if px < W - 220 or py < H - 190 else 92
        avoid.append(badge(canvas, r["emoji"], bx, H - 90, 70))
        used.add("emoji")
    for p in places:
        label_place(canvas, view, p[0], p[1], p[2] if len(p) > 2 else "", avoid, side=p[3] if len(p) > 3 else None)
    return canvas, used


def compose_world(r, name):
    """The whole world, with a country or an ocean picked out, or sea cables."""
    c = r.get("center", 0)
    view = worldmap.View((c - 180, -58, c + 180, 84), W, H)
    canvas = np.zeros((H, W, 3), dtype=np.float32)
    draw_map(canvas, view, r.get("country"), "110m")
    used = {"map"}
    if "glow" in r:  # an ocean: a soft light over its water
        lon, lat, rx, ry = r["glow"]
        x, y = view(lon, lat)
        yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
        e = np.exp(-(((xx - x) / rx) ** 2 + ((yy - y) / ry) ** 2))
        land = worldmap.mask(view, [p for polys in worldmap.countries(SOURCES, "110m").values() for p in polys])
        over(canvas, rgb(0x2F86C8), e * (1 - land) * 0.55)
    for cable in r.get("cables", []):
        trace(canvas, view, cable, colour=0xE0683E, width=3.0)
        for p in (cable[0], cable[-1]):
            marker(canvas, *view(*p), r=5)
    if "emoji" in r:
        badge(canvas, r["emoji"], W - 92, H - 90, 70)
        used.add("emoji")
    for p in r.get("places", []):
        if len(p) > 3:  # a point, marked and named
            label_place(canvas, view, p[0], p[1], p[2])
        else:  # a wide area, named in its middle
            text_pill(canvas, p[2], *view(p[0], p[1]), 26, "m")
    return canvas, used


def compose_drawn(r, name):
    """A subject drawn with cairo paths (drawn.py) on a warm gradient, with an
    optional map card."""
    import drawn
    canvas = background(r.get("bg", "sable"), name)
    used = inset(canvas, r["inset"]) if "inset" in r else set()
    used |= getattr(drawn, r["drawn"])(canvas, sys.modules[__name__], name)
    return canvas, used


LAYOUTS = {"object": compose_object, "map": compose_map, "world": compose_world, "drawn": compose_drawn}


def credit(used):
    parts = [CREDIT[k] for k in ("emoji", "map", "flag") if k in used]
    names = [p[0] for p in parts]
    licences = []
    for p in parts:
        if p[1] not in licences:
            licences.append(p[1])

    def joined(xs):
        return xs[0] if len(xs) == 1 else ", ".join(xs[:-1]) + " et " + xs[-1]

    return {"auteur": joined(names), "licence": joined(licences), "source": " ; ".join(p[2] for p in parts)}


def render(name, r):
    canvas, used = LAYOUTS[r.get("layout", "object")](r, name)
    img = Image.fromarray(np.clip(np.rint(canvas * 255), 0, 255).astype(np.uint8), "RGB")
    return img, credit(used)


def save_jpeg(img, path):
    img.save(path, "JPEG", quality=80, optimize=True, subsampling=2)


def contact_sheets(folder):
    from illustration_recipes import RECIPES
    os.makedirs(folder, exist_ok=True)
    names = sorted(RECIPES)
    per, cols, tw, th = 48, 8, 240, 180
    f = ImageFont.truetype(FONT, 13)
    for i in range(0, len(names), per):
        chunk = names[i:i + per]
        rows = math.ceil(len(chunk) / cols)
        sheet = Image.new("RGB", (cols * (tw + 8) + 8, rows * (th + 26) + 8), (24, 26, 34))
        d = ImageDraw.Draw(sheet)
        for j, n in enumerate(chunk):
            x, y = 8 + (j % cols) * (tw + 8), 8 + (j // cols) * (th + 26)
            p = os.path.join(OUT, n + ".jpg")
            if os.path.exists(p):
                sheet.paste(Image.open(p).resize((tw, th), Image.LANCZOS), (x, y))
            d.text((x, y + th + 4), n, font=f, fill=(230, 230, 230))
        out = os.path.join(folder, "illustrations-%02d.png" % (i // per + 1))
        sheet.save(out)
        print(out)


def main(args):
    from illustration_recipes import RECIPES
    if args[:1] == ["--sheet"]:
        contact_sheets(args[1] if len(args) > 1 else "/tmp/kalmeo-art")
        return
    os.makedirs(OUT, exist_ok=True)
    credits_path = os.path.join(OUT, "credits.json")
    credits = {}
    if args and os.path.exists(credits_path):
        with open(credits_path, encoding="utf-8") as f:
            credits = json.load(f)
    names = args or sorted(RECIPES)
    for n in names:
        img, c = render(n, RECIPES[n])
        save_jpeg(img, os.path.join(OUT, n + ".jpg"))
        credits[n] = c
        print(n, file=sys.stderr)
    if not args:  # a full run removes pictures that no recipe draws any more
        for f in os.listdir(OUT):
            if f.endswith(".jpg") and f[:-4] not in RECIPES:
                os.remove(os.path.join(OUT, f))
    credits = {k: credits[k] for k in sorted(credits) if k in RECIPES}
    with open(credits_path, "w", encoding="utf-8") as f:
        json.dump(credits, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main(sys.argv[1:])
