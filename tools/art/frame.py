#!/usr/bin/env python3
"""Paints the frame of the quiz panel and of the illustrations:
assets/ciel/cadre.png, 1152 x 768, drawn on a 1536 x 1024 design grid.

The program cuts it into nine pieces 200 design pixels in from the left and
right and 190 in from the top and bottom, stretches the edge pieces along their
edge and leaves the centre out (the cream paper shows there). So everything
that is not uniform along an edge (the rounded corners, the corner stars) stays
well inside the corner cells, and across the cut lines every row of a top or
bottom piece and every column of a side piece is the same. The paper rectangle
runs from 110 design pixels in at the sides, 118 at the top and 126 at the
bottom: the wooden moulding covers its edge, and content starts about 160 in.
Run: /usr/bin/python3 tools/art/frame.py"""
import math

import cairo
import numpy as np

from artlib import asset, save_png, smoothstep, unpremultiply

DESIGN_W, DESIGN_H = 1536, 1024
OUT_W, OUT_H = 1152, 768
SS = 2  # supersampling of the output size

# Insets (left, top, right, bottom) and corner radius, in design pixels.
OUTER = ((60, 58, 60, 66), 84)
INNER = ((152, 150, 152, 156), 22)
SHADOW = ((60, 68, 60, 58), 84)   # the outer shape moved 10 down


def rounded_box_sdf(x, y, insets, radius):
    """Signed distance (design pixels, negative inside) to a rounded rectangle
    given by its insets from the design's edges."""
    l, t, r, b = insets
    cx, cy = (l + DESIGN_W - r) / 2, (t + DESIGN_H - b) / 2
    hx, hy = (DESIGN_W - r - l) / 2 - radius, (DESIGN_H - b - t) / 2 - radius
    qx, qy = np.abs(x - cx) - hx, np.abs(y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return outside + np.minimum(np.maximum(qx, qy), 0) - radius


def over(dst, rgb, a):
    """Composites straight colour rgb with coverage a over a premultiplied
    float RGBA buffer (values 0..1)."""
    a = a[..., None]
    dst[..., :3] = rgb * a + dst[..., :3] * (1 - a)
    dst[..., 3:] = a + dst[..., 3:] * (1 - a)


def paint():
    w, h = OUT_W * SS, OUT_H * SS
    scale = DESIGN_W / w  # design pixels per sample
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    x, y = (xs + 0.5) * scale, (ys + 0.5) * scale
    aa = scale  # one sample, in design pixels, for anti-aliased edges

    d_out = rounded_box_sdf(x, y, *OUTER)
    d_in = rounded_box_sdf(x, y, *INNER)
    d_sh = rounded_box_sdf(x, y, *SHADOW)
    buf = np.zeros((h, w, 4))

    # soft drop shadow under the frame
    # (only outside the moulding: inside it the paper must stay clean)
    sh = 0.38 * np.exp(-np.clip(d_sh, 0, None) / 13.0) * smoothstep(-aa / 2, aa / 2, d_out)
    over(buf, np.zeros((h, w, 3)) + [0.05, 0.03, 0.06], sh)

    # the wooden moulding: a band between the outer and inner outlines; p runs
    # from 0 at the outer edge to 1 at the inner edge
    t_out, t_in = np.clip(-d_out, 0, None), np.clip(d_in, 0, None)
    p = t_out / np.maximum(t_out + t_in, 1e-6)
    width = t_out + t_in
    # cross-section: a rounded outer roll, a shallow cove, and a bead by the paper
    roll = np.sin(np.clip(p / 0.55, 0, 1) * math.pi) ** 0.7
    cove = 0.35 * (1 - np.cos(np.clip((p - 0.55) / 0.3, 0, 1) * 2 * math.pi)) * 0.5
    bead = np.sin(np.clip((p - 0.84) / 0.16, 0, 1) * math.pi) ** 0.8 * 0.55
    height = (roll * 1.0 + cove + bead) * width * 0.16
    gy, gx = np.gradient(height, scale)
    nz = 1.0
    norm = np.sqrt(gx * gx + gy * gy + nz * nz)
    light = np.array([-0.45, -0.65, 0.62])
    light /= np.linalg.norm(light)
    lam = (-gx * light[0] - gy * light[1] + nz * light[2]) / norm
    gloss = np.clip(lam, 0, 1) ** 18
    # wood: honey base, grain running along the moulding (depends on p only)
    grain = 0.5 + 0.5 * np.sin(p * 2 * math.pi * 7.0 + 1.3 * np.sin(p * 2 * math.pi * 2.3))
    base = np.array([0.80, 0.54, 0.30]) * (0.93 + 0.07 * grain[..., None])
    gold = np.array([0.95, 0.78, 0.45])
    is_gold = smoothstep(0.8, 0.86, p)[..., None]
    col = base * (1 - is_gold) + gold * is_gold
    shade = 0.42 + 0.75 * np.clip(lam, 0, 1)
    rgb = col * shade[..., None] + gloss[..., None] * 0.35
    # a dark hairline at the outer edge and a dark groove where wood meets paper
    rgb *= (1 - 0.45 * smoothstep(2.5, 0.0, t_out))[..., None]
    rgb *= (1 - 0.5 * smoothstep(2.5, 0.0, t_in))[..., None]
    body = smoothstep(-aa / 2, aa / 2, -d_out) * smoothstep(-aa / 2, aa / 2, d_in)
    over(buf, np.clip(rgb, 0, 1), body)

    # the moulding's shadow falling on the paper, inside the inner outline
    inner_sh = 0.2 * np.exp(-np.clip(-d_in, 0, None) / 7.0) * smoothstep(aa / 2, -aa / 2, d_in)
    over(buf, np.zeros((h, w, 3)) + [0.3, 0.2, 0.12], inner_sh)
    return buf, scale


def corner_stars(buf, scale):
    """Small golden stars set into the moulding at the four corners."""
    h, w = buf.shape[:2]
    # cairo wants premultiplied BGRA bytes
    data = np.zeros((h, w, 4), dtype=np.uint8)
    data[...] = np.rint(np.clip(buf[..., [2, 1, 0, 3]], 0, 1) * 255)
    surf = cairo.ImageSurface.create_for_data(memoryview(data), cairo.FORMAT_ARGB32, w, h, w * 4)
    ctx = cairo.Context(surf)
    ctx.scale(1 / scale, 1 / scale)  # design pixels from here on
    for cx, cy in ((106, 104), (DESIGN_W - 106, 104), (106, DESIGN_H - 111), (DESIGN_W - 106, DESIGN_H - 111)):
        r = 38
        ctx.new_path()
        ctx.move_to(cx, cy - r)
        for i in range(4):
            a0 = -math.pi / 2 + i * math.pi / 2
            a1 = a0 + math.pi / 2
            ctx.curve_to(cx + math.cos(a0) * r * 0.16, cy + math.sin(a0) * r * 0.16,
                         cx + math.cos(a1) * r * 0.16, cy + math.sin(a1) * r * 0.16,
                         cx + math.cos(a1) * r, cy + math.sin(a1) * r)
        ctx.close_path()
        g = cairo.RadialGradient(cx - 8, cy - 8, 2, cx, cy, r)
        g.add_color_stop_rgb(0, 1.0, 0.97, 0.82)
        g.add_color_stop_rgb(0.5, 0.98, 0.83, 0.45)
        g.add_color_stop_rgb(1, 0.82, 0.6, 0.25)
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(0.42, 0.24, 0.08, 0.9)
        ctx.set_line_width(3.2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    surf.flush()
    return data[..., [2, 1, 0, 3]].astype(np.float64) / 255.0


def main():
    buf, scale = paint()
    pre = corner_stars(buf, scale) * 255.0
    pre = pre.reshape(OUT_H, SS, OUT_W, SS, 4).mean(axis=(1, 3))
    rgba = unpremultiply(pre)
    save_png(asset("ciel", "cadre.png"), rgba)
    print("ciel/cadre.png %dx%d" % (OUT_W, OUT_H))


if __name__ == "__main__":
    main()
