#!/usr/bin/env python3
"""Paints the built-in break landscape, a mountain lake, as a day picture under
the sun and a night picture under the moon: assets/fond/jour.jpg and
assets/fond/nuit.jpg, 2560 x 1440.

The land is a procedural height field (wooded hills along the lake, snowy
ranges behind) seen from a camera standing by the water, rendered column by
column with distance haze; the lake mirrors it through perspective ripples.
Both pictures share the geometry, so they line up pixel for pixel and the
program may blend them. The program darkens the day picture to about 56 % and
the night one to about 94 %, a little more in the middle, so the day is painted
bright and the night not too dark.
Run: /usr/bin/python3 tools/art/backdrops.py (a few minutes)"""
import math

import numpy as np
from PIL import Image
from scipy.ndimage import gaussian_filter, zoom

from artlib import Noise, asset, smoothstep

W, H = 2560, 1440
F = 2217.0                 # focal length in pixels (60 degrees across)
HOR = 852.0                # eye level
CAM = 24.0                 # camera height above the water, metres
SUN = (0.765 * W, 0.2 * H)
MOON = (0.235 * W, 0.19 * H)
Z_NEAR, Z_FAR, Z_STEP = 55.0, 42000.0, 1.0055

X = np.arange(W, dtype=np.float32) + 0.5
Y = np.arange(H, dtype=np.float32)[:, None] + 0.5
NOISE_M = Noise(11)        # mountains
NOISE_H = Noise(12)        # hills
NOISE_D = Noise(13)        # detail: rock, forest canopy
NOISE_W = Noise(14)        # water


def rgb(v):
    return np.array([(v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0], dtype=np.float32)


def mix(a, b, t):
    t = np.asarray(t, dtype=np.float32)
    if t.ndim >= 1 and t.shape != np.shape(a)[-1:]:
        t = t[..., None]
    return a + (b - a) * t


def coarse(fn, f=4):
    """Evaluates fn(x, y) on a grid f times coarser and smoothly enlarges it."""
    h, w = H // f + 2, W // f + 2
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    small = fn(xx * f, yy * f).astype(np.float32)
    return zoom(small, f, order=3)[:H, :W]


# ---------------------------------------------------------------- the land

def lake_half_width(z):
    """Half the lake's width at distance z, as an angle times z: the shores
    cross the lower corners by the camera, leave the picture, come back along
    the sides farther off, and the first range closes the lake at about 4 km."""
    zs = [0.0, 120.0, 400.0, 1400.0, 2600.0, 3600.0, 4400.0, 1e9]
    ang = [0.44, 0.5, 0.62, 0.5, 0.38, 0.28, 0.0, 0.0]
    a = np.interp(z, zs, ang).astype(np.float32)
    wobble = 1 + 0.12 * (NOISE_H.fbm(z / 500.0, 4.5, 3) - 0.5)
    return a * z * wobble


def ridged(noise, u, v, octaves):
    """Ridged multifractal noise: sharp crests that get finer with each octave."""
    total, amp, weight, norm = np.zeros_like(u), 1.0, np.ones_like(u), 0.0
    for i in range(octaves):
        n = noise(u * 2 ** i + 5.3 * i, v * 2 ** i + 2.1 * i)
        r = (1 - np.abs(2 * n - 1)) ** 2 * weight
        weight = np.clip(r * 1.7, 0, 1)
        total += r * amp
        norm += amp
        amp *= 0.5
    return total / norm


def skyline(a, summits, base):
    """A mountain skyline laid out by angle (x over z): peaks of the given
    height and width over a base height."""
    out = np.full_like(a, base)
    for at, hgt, wid in summits:
        out = np.maximum(out, base + (hgt - base) * np.exp(-np.abs((a - at) / wid) ** 1.5 * 1.7))
    return out


def height(x, z, octaves=8):
    """Ground height in metres at (x across, z away); below 0 is the lake."""
    x = np.asarray(x, dtype=np.float32)
    z = np.asarray(z, dtype=np.float32)
    a = x / z
    ax = np.sqrt(x * x + 100.0)                        # |x| without a crease in the middle
    side = ax - lake_half_width(z)
    # wooded hills along the shores, rising gently from the water
    top = 90 + 260 * NOISE_H.fbm(x / 900.0, z / 900.0, 3) * smoothstep(150, 900, z)
    hills = np.where(side > 0, top * (1 - np.exp(-side / (90 + 0.3 * z))), side * 0.3)
    hills += 16 * (NOISE_H.fbm(x / 200.0, z / 200.0, 3) - 0.5) * smoothstep(-10, 40, side)
    # the first range, wooded, closing the lake: a ridge of finite depth whose
    # crest wanders back and forth, with peaks laid out on screen
    detail = ridged(NOISE_M, x / 1100.0, z / 1100.0, octaves)
    crest = 5600 + 700 * np.sin(a * 9.0 + 0.7) + 400 * (NOISE_M.fbm(a * 4 + 11, 0.5, 2) - 0.5)
    sky1 = skyline(a, [(-0.54, 1000, 0.16), (-0.25, 660, 0.1), (0.07, 900, 0.14), (0.33, 720, 0.09),
                       (0.57, 960, 0.13)], 230)
    first = sky1 * (0.55 + 0.85 * detail) * np.exp(-((z - crest) / 1100.0) ** 2) - 8.0
    # the high snowy range far behind
    detail2 = ridged(NOISE_M, x / 2600.0 + 31, z / 2600.0 + 17, octaves)
    crest2 = 16500 + 1800 * np.sin(a * 7.0 + 2.0)
    sky2 = skyline(a, [(-0.41, 3300, 0.11), (-0.1, 2700, 0.09), (0.22, 3600, 0.11), (0.49, 2900, 0.09)], 1400)
    second = sky2 * (0.6 + 0.7 * detail2) * np.exp(-((z - crest2) / 3200.0) ** 2) - 8.0
    return np.maximum(np.maximum(hills, first), second)


def march():
    """Heights along every column at geometrically spaced distances."""
    ks = int(math.log(Z_FAR / Z_NEAR) / math.log(Z_STEP)) + 1
    zs = (Z_NEAR * Z_STEP ** np.arange(ks)).astype(np.float32)
    a = (X - W / 2) / F                                  # direction across
    xs = a[None, :] * zs[:, None]
    hs = height(xs, np.broadcast_to(zs[:, None], xs.shape))
    return zs, hs


def visible_land(zs, hs):
    """For every pixel above the water: the distance of the ground it shows
    (0 for the sky). The first sample whose top reaches the pixel's row wins;
    the distance is refined between that sample and the one before it."""
    ys = HOR - (np.maximum(hs, 0) - CAM) * F / zs[:, None]      # projected tops
    cm = np.minimum.accumulate(ys, axis=0)
    rows = np.arange(H, dtype=np.float32) + 0.5
    dist = np.zeros((H, W), dtype=np.float32)
    for c in range(W):
        m = cm[:, c]
        k = np.searchsorted(-m, -rows, side="left")             # first k with m[k] <= row
        ok = k < len(zs)
        k = np.clip(k, 1, len(zs) - 1)
        y0, y1 = ys[k - 1, c], ys[k, c]
        t = np.clip((y0 - rows) / np.maximum(y0 - y1, 1e-3), 0, 1)
        d = zs[k - 1] + (zs[k] - zs[k - 1]) * t
        d[k == 0] = zs[0]
        dist[:, c] = np.where(ok, d, 0)
    return dist


def visible_reflection(zs, hs):
    """For every pixel of the lake: the distance of the land its reflection
    shows (0 where it mirrors the sky). Painted far to near, so that the
    nearest land whose mirror image covers a pixel wins."""
    top = HOR + (np.maximum(hs, 0) + CAM) * F / zs[:, None]    # mirrored tops (lower on screen)
    water_row = HOR + CAM * F / zs                              # where the water at that distance shows
    dist = np.zeros((H, W), dtype=np.float32)
    land = hs > 0.5
    for c in range(W):
        col = dist[:, c]
        for k in np.nonzero(land[:, c])[0][::-1]:
            r0, r1 = int(water_row[k]), int(min(H, top[k, c] + 1))
            if r1 > r0:
                col[r0:r1] = zs[k]
    return dist


def ground_colours(dist, pal):
    """Lit colour of the ground seen at each pixel with a distance set."""
    rows, cols = np.nonzero(dist > 0)
    z = dist[rows, cols]
    x = (cols + 0.5 - W / 2) / F * z
    h = height(x, z)
    e = np.maximum(z * 0.0025, 0.8)
    hx = (height(x + e, z) - h) / e
    hz = (height(x, z + e) - h) / e
    nrm = np.stack([-hx, np.ones_like(hx), -hz], axis=-1)
    nrm /= np.linalg.norm(nrm, axis=-1, keepdims=True)
    light = np.array(pal["light"], dtype=np.float32)
    light /= np.linalg.norm(light)
    lam = np.clip(nrm @ light, 0, 1)
    slope = 1 - nrm[:, 1]                                       # 0 flat, 1 vertical
    # surface: forest low down, rock on steep or high ground, snow on top
    foot = z / F                                                # metres per pixel here
    tex = NOISE_D.fbm(x / 14.0, z / 14.0, 3)
    fine_w = smoothstep(3.0, 0.8, foot)                         # canopy detail only where resolvable
    canopy = NOISE_D.fbm(x / 7.0 + 40, z / 7.0, 2)
    forest_line = 620 + 320 * tex
    is_forest = smoothstep(forest_line + 80, forest_line - 80, h) * smoothstep(0.75, 0.5, slope)
    rock = mix(pal["rock_dark"], pal["rock"], np.clip(0.35 + 0.5 * tex + 0.4 * (lam - 0.5), 0, 1))
    trees = mix(pal["forest_dark"], pal["forest"], np.clip(0.5 + (canopy - 0.5) * 1.6 * fine_w, 0, 1))
    col = mix(rock, trees, is_forest)
    # by the camera the banks are grassy and in shade, framing the lake
    tufts = NOISE_D.fbm(cols / 5.0 + 7, rows / 3.0, 3)
    meadow = mix(pal["grass_dark"], pal["grass"], np.clip(0.1 + 0.7 * tufts, 0, 1))
    col = mix(col, meadow, smoothstep(420, 260, z))
    snow_line = 1900 + 600 * (tex - 0.5) * 2
    snow = smoothstep(snow_line - 60, snow_line + 120, h) * smoothstep(0.85, 0.55, slope)
    col = mix(col, pal["snow"], snow)
    # lighting: direct light plus sky light, a touch more on snow
    amb = pal["ambient"]
    col = col * (amb + (1 - amb) * lam * (1.0 + 0.25 * snow))[:, None]
    # distance haze towards the horizon colour (atmospheric perspective)
    haze = 1 - np.exp(-z / pal["haze_dist"])
    col = mix(col, pal["haze"], np.clip(haze * pal["haze_max"], 0, 1))
    above = (h > 0).astype(np.float32)                          # the lake floor is not shown
    out = np.zeros((H, W, 3), dtype=np.float32)
    out[rows, cols] = col * above[:, None]
    land = np.zeros((H, W), dtype=np.float32)
    land[rows, cols] = above
    return out, land


# ---------------------------------------------------------------- the sky

def sky(night):
    v = np.clip(Y / HOR, 0, 1.2)
    if not night:
        stops = [(0.0, 0x2A66B2), (0.42, 0x5A95D2), (0.82, 0xA9CCE6), (1.0, 0xDCE9F0), (1.2, 0xDCE9F0)]
        glow_col, (bx, by) = rgb(0xFFF1D2), SUN
    else:
        stops = [(0.0, 0x050920), (0.45, 0x0D1740), (0.82, 0x1C2B5E), (1.0, 0x2B3C73), (1.2, 0x2B3C73)]
        glow_col, (bx, by) = rgb(0x9FB4EC), MOON
    col = np.zeros((H, 1, 3), dtype=np.float32)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        t = np.clip((v - p0) / (p1 - p0), 0, 1)
        seg = (v >= p0) & (v <= p1)
        col = np.where(seg[..., None], mix(rgb(c0), rgb(c1), t), col)
    col = np.broadcast_to(col, (H, W, 3)).copy()
    r = np.sqrt((X[None, :] - bx) ** 2 + (Y - by) ** 2)
    if not night:
        glow = 0.55 * np.exp(-r / 150.0) + 0.28 * np.exp(-r / 520.0)
        col = mix(col, glow_col, np.clip(glow, 0, 1))
        warm = np.exp(-((X[None, :] - bx) / (0.5 * W)) ** 2) * smoothstep(0.55, 1.0, v) * 0.22
        col = mix(col, rgb(0xF6E2C4), warm)
    else:
        glow = 0.32 * np.exp(-r / 120.0) + 0.16 * np.exp(-r / 420.0)
        col = mix(col, glow_col, np.clip(glow, 0, 1))
    # clouds: soft banks lit from above, a few long wisps low down
    nc = Noise(505)
    cl = coarse(lambda xx, yy: nc.fbm(xx / 620.0, yy / 240.0, 7, 0.55), 2)
    wisp = coarse(lambda xx, yy: nc.fbm(xx / 1400.0 + 9, yy / 60.0, 5, 0.55), 4)
    band = smoothstep(0.0, 0.12, v) * smoothstep(0.95, 0.5, v)
    dens = smoothstep(0.52, 0.76, cl) * band
    dens = np.clip(dens + smoothstep(0.56, 0.8, wisp) * smoothstep(0.4, 0.65, v) * smoothstep(1.0, 0.85, v) * 0.55,
                   0, 1)
    up = np.roll(dens, 14, axis=0)
    lit = np.clip(0.55 + (dens - up) * 2.2, 0, 1)
    near = np.exp(-r / 600.0)
    if not night:
        ccol = mix(mix(rgb(0xB2C3D9), rgb(0xFFFFFF), lit), rgb(0xFFF0D6), near * 0.6)
        alpha = dens * 0.92
    else:
        ccol = mix(mix(rgb(0x1A2550), rgb(0x55669C), lit), rgb(0xA9B8E4), near * 0.55)
        alpha = dens * 0.75
        col = col + stars() * (1 - alpha[..., None]) * (1 - near[..., None] * 0.8)
    return mix(col, ccol, alpha)


def stars():
    layer = np.zeros((H, W, 3), dtype=np.float32)
    rng = np.random.default_rng(606)
    count = 1500
    for x, y, m, h in zip(rng.uniform(0, W, count), HOR * rng.random(count) ** 1.35,
                          rng.random(count) ** 3.2, rng.random(count)):
        r = 0.55 + 1.1 * m
        x0, x1 = int(max(0, x - 5)), int(min(W, x + 6))
        y0, y1 = int(max(0, y - 5)), int(min(H, y + 6))
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] + 0.5
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] + 0.5
        dd = (xx - x) ** 2 + (yy - y) ** 2
        v = (0.25 + 0.95 * m) * np.exp(-dd / (2 * (r * 0.6) ** 2)) + 0.08 * m * np.exp(-dd / 8.0)
        tint = np.array([0.85 + 0.15 * h, 0.9, 1.0 - 0.12 * h], dtype=np.float32)
        layer[y0:y1, x0:x1] += v[..., None] * tint
    return layer * np.clip(1 - (Y / HOR) ** 2.2, 0, 1)[..., None]


def sun_or_moon(img, night):
    if not night:
        bx, by = SUN
        radius = 0.026 * H
        r = np.sqrt((X[None, :] - bx) ** 2 + (Y - by) ** 2)
        bloom = np.exp(-np.maximum(r - radius, 0) / 18.0) * 0.6
        img = mix(img, rgb(0xFFF8E6), np.clip(bloom, 0, 1))
        return mix(img, rgb(0xFFFDF5), smoothstep(radius + 1.0, radius - 1.0, r))
    from sky import moon
    bx, by = MOON
    size = 150
    m = np.asarray(Image.fromarray(moon(size * 2), "RGBA").resize((size, size), Image.LANCZOS),
                   dtype=np.float32) / 255.0
    x0, y0 = int(bx - size / 2), int(by - size / 2)
    a = m[..., 3:4]
    img[y0:y0 + size, x0:x0 + size] = img[y0:y0 + size, x0:x0 + size] * (1 - a) + m[..., :3] * a
    return img


# ---------------------------------------------------------------- colours

def palette(night):
    if not night:
        return {
            "light": (0.7, 0.55, 0.1), "ambient": 0.34,
            "forest": rgb(0x4E7F57), "forest_dark": rgb(0x1E3D31),
            "grass": rgb(0x4E7B45), "grass_dark": rgb(0x1C3522), "blades": rgb(0x16301C),
            "rock": rgb(0x9A968E), "rock_dark": rgb(0x5F6470), "snow": rgb(0xFAFCFF),
            "haze": rgb(0xB5CDE6), "haze_dist": 8500.0, "haze_max": 0.88,
            "water": rgb(0x28597A), "water_deep": rgb(0x173F5A), "glint": rgb(0xFFF6DC),
        }
    return {
        "light": (-0.65, 0.5, 0.15), "ambient": 0.36,
        "forest": rgb(0x233A5A), "forest_dark": rgb(0x0E1A33),
        "grass": rgb(0x1C2B48), "grass_dark": rgb(0x0A1328), "blades": rgb(0x070E20),
        "rock": rgb(0x3C4A78), "rock_dark": rgb(0x1F2850), "snow": rgb(0xAFBFEA),
        "haze": rgb(0x2A3A70), "haze_dist": 10000.0, "haze_max": 0.85,
        "water": rgb(0x13234D), "water_deep": rgb(0x0A1535), "glint": rgb(0xE4ECFF),
    }


# ---------------------------------------------------------------- the lake

def lake(img, refl_land, refl_mask, sky_img, night):
    pal = palette(night)
    rows = np.arange(int(HOR) + 1, H)
    r = rows[:, None] + 0.5
    z = CAM * F / (r - HOR)                                    # distance of the water seen on that row
    x = (X[None, :] - W / 2) / F * z
    # ripples laid on the water plane: long, along the shore
    rip = NOISE_W.fbm(x / 24.0, z / 2.0, 4, 0.55)
    fine = NOISE_W.fbm(x / 6.0 + 50, z / 0.6, 3, 0.6)
    fade = smoothstep(2.0, 0.25, z / F * 8)                    # ripples blur out in the distance
    rip = 0.5 + (rip - 0.5) * fade
    fine = 0.5 + (fine - 0.5) * fade
    # reflection: the mirrored land over the mirrored sky, shifted by the ripples
    t = (r - HOR) / (H - HOR)
    amp = 0.6 + 14 * t ** 1.2
    dx = ((rip - 0.5) * 2 + (fine - 0.5) * 0.6) * amp
    src_x = np.clip(X[None, :] + dx, 0, W - 1.001)
    mirror_sky_row = np.clip(2 * HOR - r, 0, HOR - 1)
    # the mirrored sky lives on the mirrored rows; fetch it, then lay land on top
    sy = np.broadcast_to(mirror_sky_row, src_x.shape).astype(np.int32)
    xi = src_x.astype(np.int32)
    fx = (src_x - xi)[..., None]
    soft_sky = gaussian_filter(sky_img, sigma=(3, 1, 0))
    refl = soft_sky[sy, xi] * (1 - fx) + soft_sky[sy, np.minimum(xi + 1, W - 1)] * fx
    soft_land = gaussian_filter(refl_land, sigma=(1.4, 0.7, 0))
    soft_mask = gaussian_filter(refl_mask, sigma=(1.4, 0.7))
    ly = np.broadcast_to(rows[:, None], src_x.shape)
    land = soft_land[ly, xi] * (1 - fx) + soft_land[ly, np.minimum(xi + 1, W - 1)] * fx
    m = (soft_mask[ly, xi] * (1 - fx[..., 0]) + soft_mask[ly, np.minimum(xi + 1, W - 1)] * fx[..., 0])
    refl = mix(refl, land / np.maximum(m, 1e-3)[..., None], np.clip(m, 0, 1))
    # water colour: mostly reflection far off, more of its own colour close by
    fres = 0.93 - 0.33 * t ** 0.8
    base = mix(pal["water"], pal["water_deep"], np.clip(t, 0, 1) + 0 * X[None, :])
    col = refl * (0.92 * fres)[..., None] + base * (1 - fres)[..., None]
    col = col * (1 + 0.08 * ((rip - 0.5) * 2)[..., None] * (0.3 + 0.7 * t)[..., None])
    # glitter under the sun or the moon
    bx = SUN[0] if not night else MOON[0]
    width = 24 + 330 * t ** 1.1
    path = np.exp(-((X[None, :] - bx) / width) ** 2)
    spark = np.clip((fine - 0.6) / 0.14, 0, 1) ** 2 + 0.45 * np.clip((rip - 0.62) / 0.14, 0, 1) ** 2
    glow = path * ((0.12 if night else 0.08) + (0.55 if night else 0.9) * spark) * (1 - 0.35 * t)
    col = mix(col, pal["glint"], np.clip(glow, 0, 1))
    out = img.copy()
    out[rows] = col                                            # the land in front is laid over later
    return out


def plant_trees():
    """Pines scattered over the shore hills near enough to be seen one by one:
    (x, z, ground height, tree height, shade)."""
    rng = np.random.default_rng(77)
    n = 26000
    z = Z_NEAR * (1800 / Z_NEAR) ** rng.random(n)            # as many per screen area near and far
    a = rng.uniform(-0.6, 0.6, n)
    x = a * z
    keep = np.abs(x) > lake_half_width(z) + 4
    x, z = x[keep], z[keep]
    h = height(x, z)
    keep = (h > 1.5) & (h < 700)
    x, z, h = x[keep], z[keep], h[keep]
    ht = rng.uniform(13, 24, x.size)
    shade = rng.random(x.size)
    order = np.argsort(-z)                                    # far ones first
    return x[order], z[order], h[order], ht[order], shade[order]


def draw_trees(buf, mask, dist, seen, trees, pal, mirrored):
    """Draws the pines whose foot is visible (the distance shown there matches
    the tree's), nearer trees over farther ones. In the mirror they hang down
    from the water line."""
    light_x = 1.0 if pal["light"][0] > 0 else -1.0
    for x, z, h, ht, shade in zip(*trees):
        sx = W / 2 + x / z * F
        if not (-20 < sx < W + 20):
            continue
        size = ht * F / z
        if size < 5 or size > 90:
            continue
        if not mirrored:
            foot = HOR - (h - CAM) * F / z
            probe = int(foot) + 1
        else:
            foot = HOR + (h + CAM) * F / z
            probe = int(foot) - 1
        if not (0 <= probe < H):
            continue
        got = seen[probe, int(min(max(sx, 0), W - 1))]
        if got <= 0 or abs(got - z) > 0.05 * z + 2:
            continue
        top = foot - size if not mirrored else foot + size
        half = size * (0.2 + 0.06 * shade)
        y0, y1 = (int(max(0, top - 1)), int(min(H, foot + 2))) if not mirrored else \
            (int(max(0, foot - 1)), int(min(H, top + 2)))
        x0, x1 = int(max(0, sx - half - 2)), int(min(W, sx + half + 3))
        if y1 <= y0 or x1 <= x0:
            continue
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] + 0.5
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] + 0.5
        d = np.clip((yy - top) / (foot - top), 0, 1)           # 0 at the tip, 1 at the foot
        tiers = 4 + int(shade * 3)
        jag = 0.6 + 0.4 * ((d * tiers + shade) % 1.0) ** 0.8
        hw = half * d ** 0.9 * jag + 0.5
        cov = np.clip(hw - np.abs(xx - sx) + 0.5, 0, 1)
        cov *= (d > 0) & (d < 1.02)
        side = np.clip((xx - sx) / np.maximum(hw, 0.5), -1, 1) * light_x
        col = mix(pal["forest_dark"], pal["forest"], np.clip(0.25 + 0.3 * side + 0.25 * jag + 0.2 * shade, 0, 1))
        col = col * (pal["ambient"] + (1 - pal["ambient"]) * 0.62)   # lit about as the slopes around
        haze = 1 - np.exp(-z / pal["haze_dist"])
        col = mix(col, pal["haze"], haze * pal["haze_max"])
        region = buf[y0:y1, x0:x1]
        region[...] = region * (1 - cov[..., None]) + col * cov[..., None]
        mask[y0:y1, x0:x1] = np.maximum(mask[y0:y1, x0:x1], cov)
        dist[y0:y1, x0:x1] = np.where(cov > 0.5, z, dist[y0:y1, x0:x1])


def grass_blades(img, land_mask, dist, pal):
    """Blades of grass standing up along the top edge of the banks by the
    camera, so the lower corners read as a grassy shore."""
    rng = np.random.default_rng(88)
    near = (land_mask > 0) & (dist > 0) & (dist < 420)
    near[: int(HOR) + 30] = False
    has = near.any(axis=0)
    edge = np.where(has, near.argmax(axis=0), H)
    for _ in range(2600):
        xt = rng.uniform(0, W)
        b = edge[int(xt)]
        if b >= H - 2:
            continue
        b += rng.uniform(-2, 14)
        ht = rng.uniform(12, 46) * (1.6 if rng.random() < 0.12 else 1.0)
        lean = rng.uniform(-0.45, 0.45)
        y0, y1 = int(max(0, b - ht)), int(min(H, b + 3))
        x0, x1 = int(max(0, xt - 24)), int(min(W, xt + 24))
        if y1 <= y0 or x1 <= x0:
            continue
        yy = np.arange(y0, y1, dtype=np.float32)[:, None] + 0.5
        xx = np.arange(x0, x1, dtype=np.float32)[None, :] + 0.5
        d = np.clip((b - yy) / ht, 0, 1)                    # 0 at the foot, 1 at the tip
        cx = xt + lean * ht * d ** 2
        hw = 1.9 * (1 - d) + 0.3
        cov = np.clip(hw - np.abs(xx - cx) + 0.5, 0, 1) * (yy <= b + 2)
        col = mix(pal["blades"], pal["grass"], 0.15 + 0.5 * d * rng.random())
        region = img[y0:y1, x0:x1]
        region[...] = region * (1 - cov[..., None]) + col * cov[..., None]


def render(night, dist, rdist):
    pal = palette(night)
    bare_sky = sky(night)
    sky_img = sun_or_moon(bare_sky.copy(), night)
    land, land_mask = ground_colours(dist, pal)
    refl_land, refl_mask = ground_colours(rdist, pal)
    trees = plant_trees()
    edges = np.where(land_mask > 0, dist, 0)                   # distances shown, for smoothing outlines
    draw_trees(land, land_mask, edges, dist, trees, pal, False)
    draw_trees(refl_land, refl_mask, np.zeros_like(rdist), rdist, trees, pal, True)
    img = lake(sky_img, refl_land, refl_mask, bare_sky, night)
    img = img * (1 - np.clip(land_mask, 0, 1))[..., None] + land   # land holds colour times coverage
    grass_blades(img, land_mask, dist, pal)
    return finish(antialias(img, edges), 9 if night else 8)


def antialias(img, dist):
    """Softens the stair-steps of silhouettes: where the distance shown jumps
    (an outline against the sky or a nearer hill), blend with the neighbours."""
    d = np.log(np.where(dist > 0, dist, 1e6))
    jump = np.zeros(dist.shape, dtype=bool)
    jump[:, 1:] |= np.abs(np.diff(d, axis=1)) > 0.15
    jump[:, :-1] |= np.abs(np.diff(d, axis=1)) > 0.15
    jump[1:, :] |= np.abs(np.diff(d, axis=0)) > 0.15
    jump[:-1, :] |= np.abs(np.diff(d, axis=0)) > 0.15
    soft = gaussian_filter(img, sigma=(0.8, 0.8, 0))
    return np.where(jump[..., None], soft, img)


def finish(img, seed):
    """Soft vignette and a fine grain (keeps gradients free of banding)."""
    r = np.sqrt(((X[None, :] - W / 2) / (W / 2)) ** 2 + ((Y - H / 2) / (H / 2)) ** 2)
    img = img * (1 - 0.1 * smoothstep(0.7, 1.45, r))[..., None]
    rng = np.random.default_rng(seed)
    img = img + (rng.random((H, W, 1), dtype=np.float32) - 0.5) * (2.2 / 255)
    return np.clip(np.rint(img * 255), 0, 255).astype(np.uint8)


def main():
    zs, hs = march()
    dist = visible_land(zs, hs)
    rdist = visible_reflection(zs, hs)
    for name, night in (("jour", False), ("nuit", True)):
        pic = render(night, dist, rdist)
        path = asset("fond", name + ".jpg")
        Image.fromarray(pic, "RGB").save(path, quality=90, optimize=True, progressive=True, subsampling=2)
        print("fond/%s.jpg %dx%d" % (name, W, H))


if __name__ == "__main__":
    main()
