#!/usr/bin/env python3
"""Paints the sky pictures of the break screen: assets/ciel/soleil.png (the sun
with its glow), lune.png (the moon, filling its square; the program adds the
halo) and nuage.png (a soft cumulus, white, tinted by the program).
Run: /usr/bin/python3 tools/art/sky.py"""
import numpy as np
from scipy.ndimage import gaussian_filter

from artlib import asset, fbm, save_png, smoothstep, straight_to_png


def radius_grid(size, ss=1):
    n = size * ss
    c = (np.arange(n) + 0.5) / ss - size / 2
    yy, xx = np.meshgrid(c, c, indexing="ij")
    return xx, yy, np.hypot(xx, yy)


def downsample(arr, ss):
    h, w = arr.shape[0] // ss, arr.shape[1] // ss
    return arr.reshape(h, ss, w, ss, *arr.shape[2:]).mean(axis=(1, 3))


def sun(size=512):
    """A warm disc with a bright core, a soft corona and faint rays, all fading
    to nothing before the square's edge."""
    ss = 2
    xx, yy, r = radius_grid(size, ss)
    half = size / 2
    rn = r / half                       # 0 centre, 1 at the square's edge
    ang = np.arctan2(yy, xx)
    disc_r = 0.4
    disc = smoothstep(disc_r + 0.006, disc_r - 0.006, rn)
    # colour of the disc: white-gold core, golden rim
    core = np.clip(rn / disc_r, 0, 1)
    disc_rgb = np.stack([np.full_like(core, 1.0),
                         0.97 - 0.14 * core ** 2,
                         0.86 - 0.46 * core ** 2], axis=-1)
    # corona: exponential falloff outside the disc, with 12 soft rays
    out = np.clip((rn - disc_r) / (1 - disc_r), 0, 1)
    rays = 0.5 + 0.5 * np.cos(12 * ang) ** 2
    glow = np.exp(-out * 4.2) * (0.78 - 0.18 * out) * (0.86 + 0.14 * rays)
    glow *= smoothstep(1.0, 0.8, rn)    # reaches zero at the edge of the square
    glow_rgb = np.stack([np.full_like(out, 1.0), 0.84 - 0.1 * out, 0.48 - 0.12 * out], axis=-1)
    alpha = disc + (1 - disc) * glow
    rgb = (disc_rgb * disc[..., None] + glow_rgb * ((1 - disc) * glow)[..., None]) / np.maximum(alpha, 1e-6)[..., None]
    pre = np.concatenate([rgb * alpha[..., None], alpha[..., None]], axis=-1)
    pre = downsample(pre, ss)
    a = pre[..., 3]
    return straight_to_png(pre[..., :3] / np.maximum(a, 1e-6)[..., None], a)


def moon(size=384):
    """A full moon: ivory disc with grey-blue seas, a few craters and a slight
    darkening towards the limb; it fills its square, with an anti-aliased edge."""
    rng = np.random.default_rng(7)
    ss = 2
    n = size * ss
    xx, yy, r = radius_grid(size, ss)
    half = size / 2
    R = half * 0.965
    rn = r / R
    disc = smoothstep(1.0 + 0.6 / R, 1.0 - 0.6 / R, rn)
    # surface coordinates on the sphere, so features squeeze towards the limb
    z = np.sqrt(np.clip(1 - rn ** 2, 0, 1))
    u, v = xx / R, yy / R
    base = np.array([0.97, 0.955, 0.91])
    # the seas: soft patches with ragged edges, placed so the face reads as the moon
    warp = fbm(n, n, n // 6, rng, octaves=4) - 0.5
    seas = np.zeros((n, n))
    for cx, cy, rx, ry, s in ((-0.3, -0.32, 0.3, 0.22, 0.95), (0.16, -0.2, 0.2, 0.17, 0.9),
                              (0.36, -0.02, 0.17, 0.24, 0.85), (-0.52, 0.08, 0.2, 0.32, 0.75),
                              (-0.12, 0.36, 0.2, 0.14, 0.7), (0.1, 0.1, 0.1, 0.12, 0.6)):
        d = ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 + warp * 1.6
        seas = np.maximum(seas, s * smoothstep(1.25, 0.25, d))
    detail = fbm(n, n, n // 24, rng, octaves=4)
    seas = np.clip(seas * (0.8 + 0.4 * detail), 0, 1)
    sea_col = np.array([0.74, 0.755, 0.79])
    col = base * (1 - seas[..., None] * 0.9) + sea_col * (seas[..., None] * 0.9)
    # craters: a dark floor and a light rim on the side facing the light
    crat = np.zeros((n, n))
    for _ in range(12):
        cx, cy = rng.uniform(-0.85, 0.85, 2)
        if cx * cx + cy * cy > 0.8:
            continue
        rr = rng.uniform(0.03, 0.1)
        d = np.hypot(u - cx, v - cy) / rr
        floor = smoothstep(1.0, 0.5, d) * 0.045
        rim = smoothstep(0.75, 1.0, d) * smoothstep(1.35, 1.0, d)
        lit = np.clip(-((u - cx) + (v - cy)) / (rr * 1.4), -1, 1)
        crat += -floor + rim * 0.05 * lit
    col = col + crat[..., None]
    # a fine grain and a soft limb darkening
    grain = fbm(n, n, 6, rng, octaves=2) - 0.5
    col = col * (1 + grain[..., None] * 0.05)
    col = col * (0.8 + 0.2 * z[..., None] ** 0.5)
    pre = np.concatenate([col * disc[..., None], disc[..., None]], axis=-1)
    pre = downsample(pre, ss)
    a = pre[..., 3]
    return straight_to_png(pre[..., :3] / np.maximum(a, 1e-6)[..., None], a)


def cloud(w=1024, h=448):
    """A cumulus made of overlapping round puffs on a flat base: each puff is a
    half sphere, the cloud's surface is the highest of them, lit from above and
    slightly from the left, with soft noisy edges."""
    rng = np.random.default_rng(11)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    base_y = h * 0.8
    puffs = [(0.469, 0.458, 0.156), (0.293, 0.569, 0.115), (0.645, 0.547, 0.125),
             (0.786, 0.652, 0.086), (0.168, 0.670, 0.082), (0.086, 0.741, 0.053),
             (0.891, 0.728, 0.057), (0.383, 0.379, 0.082), (0.559, 0.335, 0.068),
             (0.37, 0.72, 0.08), (0.55, 0.72, 0.085), (0.71, 0.72, 0.075), (0.23, 0.73, 0.07)]
    # smooth union of half spheres: no hard creases where puffs meet
    k = 3.5
    acc = np.zeros((h, w))
    for px, py, pr in puffs:
        cx, cy, rad = px * w, py * h, pr * w
        d2 = ((xx - cx) ** 2 + (yy - cy) ** 2) / rad ** 2
        height = np.where(d2 < 1, np.sqrt(np.clip(1 - d2, 0, 1)) * rad, (1 - np.sqrt(d2)) * rad)
        acc += np.exp(np.clip(height / k, -60, 60))
    surf = k * np.log(acc)
    # signed "inside" measure in pixels: positive inside the union of puffs
    inside = surf
    bottom = base_y - yy + 10 * (fbm(h, w, 96, rng, octaves=2) - 0.5)
    inside = np.minimum(inside, bottom * 1.6)
    edge_noise = (fbm(h, w, 40, rng, octaves=4) - 0.5) * 26
    alpha = smoothstep(-6.0, 22.0, inside + edge_noise * smoothstep(60, 0, np.abs(inside)))
    alpha = gaussian_filter(alpha, 1.5)
    # lighting from the half-sphere heights
    hgt = gaussian_filter(np.clip(surf, 0, None), 6)
    hgt = hgt + 5 * fbm(h, w, 90, rng, octaves=2)  # gentle billows on the puffs
    gy, gx = np.gradient(hgt)
    nz = 1.0
    norm = np.sqrt(gx * gx + gy * gy + nz * nz)
    lx, ly, lz = -0.35, -0.75, 0.56
    lam = np.clip((-gx * lx - gy * ly + nz * lz) / norm / np.sqrt(lx * lx + ly * ly + lz * lz), 0, 1)
    depth = np.clip((base_y - yy) / (base_y - 0.15 * h), 0, 1)
    shade = np.clip(0.38 + 0.45 * lam + 0.25 * depth ** 0.7, 0, 1.05)
    shade = shade * (1 + 0.06 * (fbm(h, w, 24, rng, octaves=3) - 0.5))
    top = np.array([1.0, 1.0, 1.0])
    low = np.array([0.7, 0.74, 0.83])
    rgb = low + (top - low) * np.clip(shade, 0, 1)[..., None]
    alpha = alpha * 0.97
    rgba = straight_to_png(rgb, alpha)
    ys, xs = np.nonzero(rgba[..., 3] > 0)
    y0, y1 = max(0, ys.min() - 6), min(h, ys.max() + 7)
    x0, x1 = max(0, xs.min() - 6), min(w, xs.max() + 7)
    return rgba[y0:y1, x0:x1]


def main():
    for name, img in (("soleil", sun()), ("lune", moon()), ("nuage", cloud())):
        save_png(asset("ciel", name + ".png"), img)
        print("ciel/%s.png %dx%d" % (name, img.shape[1], img.shape[0]))


if __name__ == "__main__":
    main()
