"""Shared helpers of the artwork generators: supersampled cairo drawing, colour
handling and PNG output. Needs Debian's python3-cairo, python3-numpy and
python3-pil."""
import os

import cairo
import numpy as np
from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def asset(*parts):
    path = os.path.join(ROOT, "assets", *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def hexrgb(v, a=1.0):
    """0xRRGGBB as a cairo colour tuple."""
    return ((v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0, a)


def draw_rgba(w, h, draw, ss=2):
    """Draws with cairo at ss times the size (coordinates stay in output pixels)
    and box-filters down, so edges come out evenly anti-aliased. Returns a
    straight-alpha RGBA uint8 array of h x w x 4."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * ss, h * ss)
    ctx = cairo.Context(surf)
    ctx.scale(ss, ss)
    draw(ctx)
    surf.flush()
    stride = surf.get_stride()
    buf = np.ndarray((h * ss, stride // 4, 4), dtype=np.uint8, buffer=surf.get_data())[:, : w * ss]
    # cairo keeps premultiplied BGRA (little-endian ARGB32): average premultiplied
    # values, then divide the alpha back out.
    pre = buf.astype(np.float64).reshape(h, ss, w, ss, 4).mean(axis=(1, 3))
    return unpremultiply(pre[..., [2, 1, 0, 3]])


def unpremultiply(pre):
    """Premultiplied float RGBA (0..255) to straight uint8 RGBA; fully
    transparent pixels get black colour so they compress well."""
    a = pre[..., 3:4]
    rgb = np.where(a > 0, pre[..., :3] * 255.0 / np.maximum(a, 1e-9), 0.0)
    out = np.concatenate([rgb, a], axis=-1)
    return np.clip(np.rint(out), 0, 255).astype(np.uint8)


def save_png(path, rgba):
    rgba = rgba.copy()
    rgba[rgba[..., 3] == 0, :3] = 0
    Image.fromarray(rgba, "RGBA").save(path, optimize=True)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def value_noise(h, w, cell, rng, order=3):
    """Smooth noise in [0, 1] with features about `cell` pixels wide: random
    values on a coarse grid, interpolated with a cubic spline."""
    from scipy.ndimage import zoom
    cell = max(2, int(round(cell)))
    gh, gw = int(np.ceil(h / cell)) + 4, int(np.ceil(w / cell)) + 4
    grid = rng.random((gh, gw))
    big = zoom(grid, cell, order=order, mode="reflect", grid_mode=True)
    oy, ox = cell, cell
    return np.clip(big[oy:oy + h, ox:ox + w], 0, 1)


def fbm(h, w, cell, rng, octaves=5, gain=0.5):
    """Fractal noise: octaves of value noise, halving the feature size each
    time; result roughly in [0, 1] around 0.5."""
    total, amp, norm = np.zeros((h, w)), 1.0, 0.0
    for _ in range(octaves):
        if cell < 2:
            break
        total += amp * value_noise(h, w, cell, rng)
        norm += amp
        amp *= gain
        cell = cell / 2
    return total / norm


def straight_to_png(rgb, alpha):
    """Float colour (0..1, h x w x 3) and alpha (0..1) to straight uint8 RGBA."""
    out = np.concatenate([np.clip(rgb, 0, 1), np.clip(alpha, 0, 1)[..., None]], axis=-1)
    return np.rint(out * 255).astype(np.uint8)


class Noise:
    """Value noise that can be evaluated at any coordinates (so it can follow
    perspective or be stretched): random values on a 512 x 512 lattice that
    wraps around, blended with a quintic fade."""

    def __init__(self, seed, size=512):
        rng = np.random.default_rng(seed)
        self.size = size
        self.table = rng.random(size * size).astype(np.float32)

    def __call__(self, u, v):
        u = np.asarray(u, dtype=np.float32)
        v = np.asarray(v, dtype=np.float32)
        fu, fv = np.floor(u), np.floor(v)
        tu, tv = u - fu, v - fv
        m = self.size - 1
        iu = fu.astype(np.int32) & m
        iv = (fv.astype(np.int32) & m) * self.size
        iu1 = (iu + 1) & m
        iv1 = (iv + self.size) & (m * self.size + m)
        su = tu * tu * tu * (tu * (tu * 6 - 15) + 10)
        sv = tv * tv * tv * (tv * (tv * 6 - 15) + 10)
        t = self.table
        top = t[iv + iu]
        top += (t[iv + iu1] - top) * su
        bot = t[iv1 + iu]
        bot += (t[iv1 + iu1] - bot) * su
        return top + (bot - top) * sv

    def fbm(self, u, v, octaves=5, gain=0.5, lacunarity=2.0):
        total = np.zeros(np.broadcast(np.asarray(u), np.asarray(v)).shape, dtype=np.float32)
        amp, norm = 1.0, 0.0
        for i in range(octaves):
            total += amp * self(u * lacunarity ** i + i * 17.3, v * lacunarity ** i + i * 31.7)
            norm += amp
            amp *= gain
        return total / norm
