"""Subjects that no emoji shows rightly, drawn with cairo paths in the same
soft, lit style: each function takes the canvas (H x W x 3 floats) and the
helpers of illustrations.py, draws its subject and returns the outside material
it used ("emoji", "flag", "map"), for the credit line."""
import math

import cairo
from PIL import Image

from artlib import draw_rgba, hexrgb

W, H = 640, 480


def layer(draw):
    """A W x H straight-alpha RGBA picture drawn by `draw(ctx)`."""
    return Image.fromarray(draw_rgba(W, H, draw), "RGBA")


def linear(x0, y0, x1, y1, *stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for i, c in enumerate(stops):
        g.add_color_stop_rgba(i / max(len(stops) - 1, 1), *hexrgb(c))
    return g


def radial(cx, cy, r, inner, outer, fx=None, fy=None):
    g = cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, 0, cx, cy, r)
    g.add_color_stop_rgba(0, *hexrgb(inner))
    g.add_color_stop_rgba(1, *hexrgb(outer))
    return g


def shade(ctx, x0, y0, x1, y1, top=0.22, bottom=0.28):
    """Light from above on the current clip: a lighter top and a darker bottom."""
    g = cairo.LinearGradient(x0, y0, x1, y1)
    g.add_color_stop_rgba(0, 1, 1, 1, top)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0)
    g.add_color_stop_rgba(1, 0.1, 0.06, 0.1, bottom)
    ctx.set_source(g)
    ctx.paint()


def smooth(ctx, pts, closed=True):
    """A Catmull-Rom curve through the points."""
    n = len(pts)
    ctx.move_to(*pts[0])
    last = n if closed else n - 1
    for i in range(last):
        p0, p1 = pts[(i - 1) % n if closed else max(i - 1, 0)], pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n if closed else min(i + 2, n - 1)]
        ctx.curve_to(p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6,
                     p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6, *p2)
    if closed:
        ctx.close_path()


def stroke_line(ctx, pts, width, source):
    ctx.new_path()
    smooth(ctx, pts, closed=False)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source(source) if isinstance(source, cairo.Pattern) else ctx.set_source_rgba(*hexrgb(source))
    ctx.stroke()


def fill(ctx, source):
    ctx.set_source(source) if isinstance(source, cairo.Pattern) else ctx.set_source_rgba(*hexrgb(source))
    ctx.fill()


def put(ix, canvas, img, shadow=0.3):
    """Lays a drawn layer on the canvas with a soft cast shadow."""
    if shadow:
        ix.soft_shadow(canvas, ix.layer_alpha(img, 0, 0), 6, 7, 6, shadow)
    ix.paste(canvas, img, 0, 0)


def floor(ix, canvas, cx, y, half_width, strength=0.35):
    """The soft contact shadow of something standing at height y."""
    import numpy as np
    from scipy.ndimage import gaussian_filter
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    e = ((xx - cx) / half_width) ** 2 + ((yy - y) / 10) ** 2
    ix.over(canvas, ix.rgb(0x3A2418), gaussian_filter(np.clip(1 - e, 0, 1), 5) * strength)


# ---------------------------------------------------------------- a person

def person_limbs(ctx, pose, width, colour):
    """A pictogram person: a head disc and thick rounded limbs."""
    hx, hy, hr = pose["head"]
    for limb in pose["limbs"]:
        stroke_line(ctx, limb, width, colour)
    ctx.arc(hx, hy, hr, 0, 2 * math.pi)
    fill(ctx, colour)


def lift(canvas, ix, name):
    """Lifting a load rightly, seen from the side: knees bent, back straight,
    the box held against the body."""
    floor(ix, canvas, 380, 404, 150)
    body = linear(0, 100, 0, 400, 0x48B5C6, 0x21707F)
    pose = {"head": (300, 128, 32),
            "limbs": [[(294, 176), (266, 280)],                   # straight back
                      [(266, 282), (352, 296), (332, 394)],       # thigh, then shin
                      [(332, 396), (370, 398)]]}                  # foot

    def figure(ctx):
        person_limbs(ctx, pose, 40, body)
    put(ix, canvas, layer(figure))
    ix.place_emoji(canvas, "1f4e6", 420, 402, 118, shadow=False)  # the box, against the legs

    def arm(ctx):
        stroke_line(ctx, [(296, 190), (326, 262), (372, 320)], 28, linear(0, 190, 0, 320, 0x5CC3D2, 0x2B8797))
        ctx.arc(376, 324, 15, 0, 2 * math.pi)
        fill(ctx, 0x2B8797)
    put(ix, canvas, layer(arm), 0.2)
    ix.place_emoji(canvas, "2705", 540, 150, 92, shadow=False)
    return {"emoji"}


# ---------------------------------------------------------------- a chameleon

def chameleon(canvas, ix, name):
    """A chameleon on a branch: helmet head, turret eye, curled tail, its
    colours shifting from green to orange along the body."""
    def branch(ctx):
        stroke_line(ctx, [(20, 372), (180, 360), (360, 352), (520, 342), (630, 350)], 22,
                    linear(0, 340, 0, 380, 0x9A6A3F, 0x5E3A1E))
        stroke_line(ctx, [(470, 346), (540, 300), (575, 262)], 10, 0x7A5230)
    put(ix, canvas, layer(branch), 0.3)
    ix.place_emoji(canvas, "1f343", 585, 280, 80, shadow=False)
    skin = linear(120, 0, 540, 0, 0xF08A3C, 0xF3C846, 0x7CC35A, 0x2FA27E)

    def lizard(ctx):
        # Tail: discs along a path that curls into a spiral, thinner to the tip.
        pts = []
        for i in range(60):
            t = i / 59
            pts.append((222 - 90 * t, 300 + 30 * t * t, 24 - 8 * t))
        cx, cy = 128, 356
        a0 = math.atan2(330 - cy, 132 - cx)
        for i in range(90):
            t = i / 89
            a = a0 - 2 * math.pi * 1.3 * t
            r = 30 * (1 - 0.8 * t)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a), 16 - 11 * t))
        for x, y, r in pts:
            ctx.new_sub_path()
            ctx.arc(x, y, r / 2 + 2, 0, 2 * math.pi)
        fill(ctx, skin)
        # Legs gripping the branch.
        for leg, colour in (([(270, 300), (258, 332), (268, 350)], 0xE9A23B),
                            ([(408, 298), (420, 326), (410, 344)], 0x5FA64A)):
            stroke_line(ctx, leg, 17, colour)
        # Body and helmeted head.
        body = [(210, 296), (240, 236), (300, 204), (370, 202), (430, 222), (468, 176), (498, 208),
                (540, 262), (512, 284), (460, 292), (400, 312), (300, 318), (236, 312)]
        ctx.new_path()
        smooth(ctx, body)
        ctx.save()
        fill(ctx, skin)
        smooth(ctx, body)
        ctx.clip()
        shade(ctx, 0, 190, 0, 320, 0.25, 0.32)
        for i in range(7):  # faint stripes
            x = 250 + i * 30
            ctx.move_to(x, 214 - (i * 2))
            ctx.line_to(x - 14, 310)
        ctx.set_line_width(7)
        ctx.set_source_rgba(1, 1, 1, 0.22)
        ctx.stroke()
        ctx.restore()
        # Crest along the back.
        ctx.new_path()
        for i in range(10):
            x = 250 + i * 20
            y = 222 - 22 * math.sin(math.pi * (i + 0.5) / 10.5)
            ctx.move_to(x, y + 6)
            ctx.line_to(x + 8, y - 6)
            ctx.line_to(x + 16, y + 6)
        fill(ctx, 0xE8F0B0)
        # Mouth.
        ctx.move_to(536, 262)
        ctx.curve_to(510, 268, 480, 270, 462, 262)
        ctx.set_line_width(3)
        ctx.set_source_rgba(0.15, 0.3, 0.15, 0.8)
        ctx.stroke()
        # The turret eye, looking forward, with rings of scales.
        ctx.arc(470, 238, 26, 0, 2 * math.pi)
        fill(ctx, radial(470, 238, 26, 0xB9E27A, 0x3D8A3C, 462, 228))
        for r in (19, 13):
            ctx.arc(470, 238, r, 0, 2 * math.pi)
            ctx.set_line_width(2)
            ctx.set_source_rgba(0.15, 0.35, 0.12, 0.5)
            ctx.stroke()
        ctx.arc(479, 236, 8, 0, 2 * math.pi)
        fill(ctx, 0x14161C)
        ctx.arc(476, 233, 2.5, 0, 2 * math.pi)
        fill(ctx, 0xFFFFFF)
    put(ix, canvas, layer(lizard))
    return {"emoji"}


# ---------------------------------------------------------------- a loon

def loon_path(ctx):
    """The common loon afloat, facing left, on a 0..340 x 0..170 box."""
    smooth(ctx, [(60, 28), (88, 20), (104, 40), (108, 74), (112, 100), (150, 92), (230, 96), (300, 112),
                 (336, 124), (300, 146), (200, 160), (120, 158), (84, 138), (78, 100), (72, 60), (62, 46)])


def loon(ctx, x, y, s, plain=None):
    """Draws a loon with its corner at (x, y) and scale s; plain gives one flat
    colour (for the coin)."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    # The dagger bill.
    ctx.move_to(66, 36)
    ctx.line_to(8, 50)
    ctx.line_to(68, 50)
    ctx.close_path()
    fill(ctx, plain if plain is not None else linear(0, 36, 0, 50, 0x3A3D44, 0x15171C))
    loon_path(ctx)
    if plain is not None:
        fill(ctx, plain)
        ctx.restore()
        return
    ctx.save()
    fill(ctx, linear(0, 20, 0, 160, 0x23262E, 0x0E1014))
    loon_path(ctx)
    ctx.clip()
    # White breast below the neck, the chequered back, the striped collar.
    smooth(ctx, [(86, 120), (120, 108), (170, 124), (190, 160), (90, 160)])
    fill(ctx, linear(0, 110, 0, 160, 0xF4F4F0, 0xC9CCD2))
    for row in range(4):
        for col in range(9 - row):
            cx = 150 + col * 17 + row * 9
            cy = 104 + row * 9
            ctx.rectangle(cx, cy, 6, 4)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()
    for i in range(6):
        ctx.rectangle(92 + i * 3.2, 70 + (i % 2) * 2, 1.8, 12)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.fill()
    shade(ctx, 0, 20, 0, 160, 0.18, 0.2)
    ctx.restore()
    ctx.arc(78, 36, 4.5, 0, 2 * math.pi)  # the red eye
    fill(ctx, 0xD8262B)
    ctx.restore()


def huard(canvas, ix, name):
    """A common loon on a lake, the eleven-sided dollar coin that carries it and
    the flag of Canada."""
    def afloat(ctx):
        for i, (w, y) in enumerate(((300, 372), (230, 392), (160, 410))):
            ctx.save()
            ctx.translate(262, y)
            ctx.scale(1, 0.16)
            ctx.arc(0, 0, w / 2, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_line_width(4)
            ctx.set_source_rgba(1, 1, 1, 0.55 - i * 0.12)
            ctx.stroke()

        loon(ctx, 92, 214, 0.98)
    put(ix, canvas, layer(afloat), 0.25)

    def coin(ctx):
        cx, cy, r = 520, 330, 82
        ctx.new_path()
        for i in range(11):
            a = -math.pi / 2 + 2 * math.pi * i / 11
            ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
        ctx.close_path()
        fill(ctx, radial(cx, cy, r, 0xF8D77A, 0xC48A22, cx - 25, cy - 30))
        ctx.arc(cx, cy, r * 0.8, 0, 2 * math.pi)
        ctx.set_line_width(3)
        ctx.set_source_rgba(0.55, 0.36, 0.06, 0.6)
        ctx.stroke()
        loon(ctx, cx - 62, cy - 30, 0.36, plain=linear(0, cy - 30, 0, cy + 30, 0xB07A1E, 0x8A5C14))
        ctx.move_to(cx - 55, cy + 34)
        ctx.line_to(cx + 55, cy + 34)
        ctx.set_line_width(2.5)
        ctx.set_source_rgba(0.55, 0.36, 0.06, 0.6)
        ctx.stroke()
    put(ix, canvas, layer(coin), 0.35)
    ix.flag_card(canvas, "ca", 22, 22, 96)
    return {"flag"}


# ---------------------------------------------------------------- an iceberg

def titanic(canvas, ix, name):
    """A liner steaming towards an iceberg on a cold sea."""
    def sea(ctx):
        ctx.rectangle(0, 372, W, H - 372)
        fill(ctx, linear(0, 372, 0, H, 0x4E9CC8, 0x1D5A86))
        # The iceberg: a lit face and a face in shadow, and its pale bulk under water.
        ctx.move_to(40, 372)
        ctx.curve_to(30, 420, 110, 470, 190, 468)
        ctx.curve_to(280, 466, 330, 420, 300, 372)
        ctx.close_path()
        ctx.set_source_rgba(0.78, 0.92, 0.98, 0.35)
        ctx.fill()
        peaks = [(48, 374), (76, 300), (112, 258), (150, 160), (180, 214), (206, 190), (246, 286), (292, 374)]
        ctx.new_path()
        ctx.move_to(*peaks[0])
        for p in peaks[1:]:
            ctx.line_to(*p)
        ctx.close_path()
        fill(ctx, linear(0, 160, 0, 374, 0xFFFFFF, 0xD6ECF7))
        for face in ([(150, 160), (168, 300), (292, 374), (246, 286), (206, 190), (180, 214)],
                     [(112, 258), (150, 160), (136, 290), (96, 374), (48, 374), (76, 300)]):
            ctx.new_path()
            ctx.move_to(*face[0])
            for p in face[1:]:
                ctx.line_to(*p)
            ctx.close_path()
            ctx.set_source_rgba(0.45, 0.68, 0.85, 0.45 if face[0][0] == 150 else 0.18)
            ctx.fill()
        for i in range(4):  # ripples along the waterline
            ctx.move_to(20 + i * 150, 386 + i % 2 * 18)
            ctx.line_to(90 + i * 150, 386 + i % 2 * 18)
            ctx.set_line_width(3)
            ctx.set_source_rgba(1, 1, 1, 0.45)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
    put(ix, canvas, layer(sea), 0)
    ix.place_emoji(canvas, "1f6a2", 470, 398, 250, shadow=False)
    return {"emoji"}


# ---------------------------------------------------------------- a Dogon mask

def kanaga(canvas, ix, name):
    """A Dogon kanaga mask: a carved face with deep eye trenches under a
    double-barred cross, and a fibre fringe."""
    cx = 236

    def mask(ctx):
        wood = linear(cx - 60, 0, cx + 60, 0, 0xA8703C, 0x7A4A22, 0x4E2E14)
        paint = linear(0, 40, 0, 260, 0xF3EBDD, 0xD9CDB8)
        # The cross: a pole, two bars, the upper ends up, the lower ends down.
        for bar in ([(cx, 250), (cx, 44)], [(cx - 112, 104), (cx + 112, 104)], [(cx - 112, 104), (cx - 112, 62)],
                    [(cx + 112, 104), (cx + 112, 62)], [(cx - 96, 188), (cx + 96, 188)],
                    [(cx - 96, 188), (cx - 96, 230)], [(cx + 96, 188), (cx + 96, 230)]):
            stroke_line(ctx, bar, 18, paint)
        for (x0, y0), (x1, y1) in (((cx - 112, 104), (cx + 112, 104)), ((cx - 96, 188), (cx + 96, 188)),
                                   ((cx, 44), (cx, 236))):
            n = 9
            for i in range(0, n, 2):  # painted dark checks between white ones
                t0, t1 = i / n, (i + 1) / n
                ctx.move_to(x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0)
                ctx.line_to(x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1)
            ctx.set_line_width(16)
            ctx.set_line_cap(cairo.LINE_CAP_BUTT)
            ctx.set_source_rgba(*hexrgb(0x2A1A12, 0.9))
            ctx.stroke()
        # Fibre fringe hanging from the face.
        for i in range(26):
            x = cx - 78 + i * 6.2
            ctx.move_to(x, 330)
            ctx.curve_to(x - 4, 380, x + 4, 410, x - 2 + (i % 3 - 1) * 5, 452)
        ctx.set_line_width(5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source(linear(0, 330, 0, 452, 0xD0562E, 0x8E2F1A))
        ctx.stroke()
        # The face: a long box with a ridge and two deep vertical eye trenches.
        face = [(cx - 58, 236), (cx + 58, 236), (cx + 62, 300), (cx + 50, 392), (cx, 414), (cx - 50, 392),
                (cx - 62, 300)]
        ctx.save()
        ctx.new_path()
        smooth(ctx, face)
        fill(ctx, wood)
        smooth(ctx, face)
        ctx.clip()
        shade(ctx, 0, 236, 0, 414, 0.2, 0.3)
        ctx.restore()
        for ex in (cx - 34, cx + 14):
            ctx.rectangle(ex, 268, 20, 70)
            fill(ctx, linear(ex, 0, ex + 20, 0, 0x1A0E06, 0x3A2210))
        stroke_line(ctx, [(cx, 248), (cx, 372)], 9, linear(cx - 4, 0, cx + 4, 0, 0xC08A52, 0x6E4320))
        ctx.move_to(cx - 14, 380)
        ctx.line_to(cx + 14, 380)
        ctx.line_to(cx, 404)
        ctx.close_path()
        fill(ctx, 0x2A160A)
    put(ix, canvas, layer(mask))
    return set()


# ---------------------------------------------------------------- a veil

def veiled(canvas, ix, name):
    """A man whose turban and veil are dyed indigo, beside a dromedary."""
    import numpy as np
    img = ix.sized(ix.emoji("1f473-1f3fd"), 270).copy()
    a = np.asarray(img, dtype=np.float32) / 255
    h, w = a.shape[:2]
    # The turban's pale cloth turns indigo, keeping its folds' light.
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    light = (r + g + b) / 3
    pale = (np.max(a[..., :3], axis=-1) - np.min(a[..., :3], axis=-1) < 0.2) & (light > 0.45)
    pale[int(h * 0.42):] = False
    indigo = np.stack([0.10 + 0.30 * light, 0.13 + 0.33 * light, 0.38 + 0.45 * light], axis=-1) * 0.8
    a[..., :3] = np.where(pale[..., None], indigo, a[..., :3])
    img = Image.fromarray(np.clip(a * 255, 0, 255).astype(np.uint8), "RGBA")
    s = w / 191  # the emoji is cropped from (33, 15) to (224, 240) of its 256 x 256 design

    pad = round(30 * s)  # the cloth reaches past the face's own box
    padded = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    padded.paste(img, (pad, pad))
    img = padded

    def veil(ctx):
        ctx.translate(pad, pad)
        ctx.scale(s, s)
        ctx.translate(-33, -15)
        cloth = linear(0, 100, 0, 256, 0x3D4C9E, 0x1E2766)
        # The veil over the nose, mouth and chin, and the cloth over the ears.
        smooth(ctx, [(22, 102), (60, 108), (58, 150), (128, 158), (198, 150), (196, 108), (234, 102),
                     (240, 150), (232, 200), (208, 240), (170, 262), (128, 268), (86, 262), (48, 240), (24, 200),
                     (16, 150)])
        fill(ctx, cloth)
        for y in (178, 200, 222):
            ctx.move_to(52, y)
            ctx.curve_to(100, y + 12, 156, y + 12, 204, y)
        ctx.set_line_width(3)
        ctx.set_source_rgba(0.08, 0.1, 0.3, 0.55)
        ctx.stroke()
        ctx.move_to(64, 156)
        ctx.curve_to(100, 164, 156, 164, 192, 156)
        ctx.set_line_width(4)
        ctx.set_source_rgba(0.55, 0.62, 0.9, 0.6)
        ctx.stroke()
    v = Image.fromarray(draw_rgba(img.width, img.height, veil), "RGBA")
    img.alpha_composite(v)
    bottom = 410 + pad
    x, y = 250 - img.width / 2, bottom - img.height
    ix.soft_shadow(canvas, ix.layer_alpha(img, x, y), 13, 13, 11, 0.22)
    ix.paste(canvas, img, x, y)
    ix.place_emoji(canvas, "1f42a", 468, 400, 190)
    return {"emoji"}


# ---------------------------------------------------------------- Voyager

def voyager(canvas, ix, name):
    """The probe with its great dish, booms and power cylinders, the Sun a small
    star far behind it."""
    import numpy as np
    from scipy.ndimage import gaussian_filter
    sx, sy = 74, 78
    glow = np.zeros((H, W), dtype=np.float32)
    glow[sy, sx] = 1
    glow = gaussian_filter(glow, 14)
    ix.over(canvas, ix.rgb(0xFFD98A), np.clip(glow / glow.max(), 0, 1) * 0.55)
    ix.place_emoji(canvas, "2600-fe0f", sx, sy + 15, 30, shadow=False)

    def path(ctx):  # its road from the Sun, dotted
        ctx.move_to(sx + 24, sy + 14)
        ctx.curve_to(170, 160, 240, 190, 330, 236)
        ctx.set_dash([2, 9])
        ctx.set_line_width(3)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(1, 0.95, 0.85, 0.45)
        ctx.stroke()
    put(ix, canvas, layer(path), 0)

    def probe(ctx):
        cx, cy = 400, 230
        gold = linear(cx - 40, 0, cx + 40, 0, 0xE8C46A, 0xA87A2A)
        # Booms: the long magnetometer to the upper right, the power boom down
        # left with its three cylinders, the science boom down right.
        stroke_line(ctx, [(cx + 40, cy + 40), (620, 120)], 3, 0xCFD4DC)
        stroke_line(ctx, [(cx - 30, cy + 60), (cx - 130, cy + 150)], 5, 0xB8BEC8)
        for i in range(3):
            t = 0.45 + i * 0.2
            x, y = cx - 30 - 100 * t, cy + 60 + 90 * t
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(math.atan2(90, -100))
            ctx.rectangle(-12, -9, 24, 18)
            fill(ctx, linear(0, -9, 0, 9, 0x9AA0AA, 0x4E545E))
            ctx.restore()
        stroke_line(ctx, [(cx + 40, cy + 60), (cx + 140, cy + 130)], 5, 0xB8BEC8)
        ctx.rectangle(cx + 132, cy + 116, 34, 26)
        fill(ctx, linear(0, cy + 116, 0, cy + 142, 0x8A909A, 0x3E444E))
        # The ten-sided body under the dish.
        ctx.new_path()
        for i in range(10):
            a = 2 * math.pi * i / 10
            ctx.line_to(cx + 52 * math.cos(a), cy + 62 + 26 * math.sin(a))
        ctx.close_path()
        fill(ctx, gold)
        ctx.rectangle(cx - 52, cy + 62, 104, 24)
        fill(ctx, linear(cx - 52, 0, cx + 52, 0, 0xD9B24E, 0x8E6420))
        # The dish seen from below and in front, lit from the Sun's side.
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(-0.35)
        ctx.scale(1, 0.62)
        ctx.arc(0, 0, 118, 0, 2 * math.pi)
        ctx.restore()
        fill(ctx, radial(cx - 30, cy - 30, 150, 0xFFFFFF, 0xB9C0CC, cx - 60, cy - 50))
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(-0.35)
        ctx.scale(1, 0.62)
        ctx.arc(0, 0, 118, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_line_width(4)
        ctx.set_source_rgba(0.55, 0.6, 0.7, 0.8)
        ctx.stroke()
        stroke_line(ctx, [(cx - 10, cy - 8), (cx - 26, cy - 52)], 4, 0x8A909A)
        ctx.arc(cx - 26, cy - 54, 7, 0, 2 * math.pi)
        fill(ctx, 0x6A707A)
    put(ix, canvas, layer(probe), 0.3)
    return {"emoji"}


# ---------------------------------------------------------------- circuit boards

def board(ctx, x, y, w, h, colour=(0x2A9A58, 0x15653A)):
    """A printed circuit board with its mounting holes and a few traces."""
    ctx.new_path()
    r = 10
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()
    fill(ctx, linear(x, y, x + w * 0.4, y + h, *colour))
    ctx.set_line_width(1.6)
    ctx.set_source_rgba(0.6, 0.95, 0.7, 0.28)
    for i in range(9):
        yy = y + 30 + i * (h - 60) / 8
        ctx.move_to(x + 20, yy)
        ctx.line_to(x + w * 0.35, yy)
        ctx.line_to(x + w * 0.35 + 14, yy + 10)
        ctx.line_to(x + w * 0.6, yy + 10)
    ctx.stroke()


def chip(ctx, x, y, w, h, metal=False):
    ctx.rectangle(x, y, w, h)
    fill(ctx, linear(x, y, x + w, y + h, 0xE4E8EE, 0x9AA2AE) if metal else linear(x, y, x, y + h, 0x3A3F48, 0x16181D))


def hole(ctx, x, y):
    ctx.arc(x, y, 8, 0, 2 * math.pi)
    fill(ctx, 0xE0BE6A)
    ctx.arc(x, y, 4.5, 0, 2 * math.pi)
    fill(ctx, 0xE9E4F4)


def raspberry(canvas, ix, name):
    """A small single-board computer beside a bank card of the same size, and the
    British flag."""
    x, y, w, h = 52, 176, 330, 218

    def pcb(ctx):
        board(ctx, x, y, w, h)
        for hx, hy in ((x + 14, y + 14), (x + 230, y + 14), (x + 14, y + h - 14), (x + 230, y + h - 14)):
            hole(ctx, hx, hy)
        ctx.rectangle(x + 28, y + 6, 196, 22)  # the 40-pin header
        fill(ctx, 0x1B1D22)
        for i in range(20):
            for j in range(2):
                ctx.rectangle(x + 32 + i * 9.7, y + 9 + j * 9, 4, 4)
        ctx.set_source_rgba(*hexrgb(0xF0C860))
        ctx.fill()
        chip(ctx, x + 70, y + 70, 70, 70, metal=True)  # processor under its lid
        chip(ctx, x + 160, y + 78, 44, 56)              # memory
        chip(ctx, x + 30, y + 160, 30, 24)
        # Two USB stacks (black and blue tongues) and the network socket.
        for py, ph, inside in ((y + 12, 56, 0x1B1D22), (y + 80, 56, 0x2E6FD0), (y + 148, 58, 0xC7CCD4)):
            ctx.rectangle(x + w - 64, py, 80, ph)
            fill(ctx, linear(0, py, 0, py + ph, 0xEEF1F5, 0xA4ACB8))
            ctx.rectangle(x + w - 48, py + 10, 60, ph - 20)
            fill(ctx, inside)
        for px in (x + 40, x + 100, x + 150):  # power and two screen sockets
            ctx.rectangle(px, y + h - 18, 34, 24)
            fill(ctx, linear(0, y + h - 18, 0, y + h + 6, 0xEEF1F5, 0x9AA2AE))
    put(ix, canvas, layer(pcb), 0.35)
    ix.place_emoji(canvas, "1f4b3", 510, 396, 200)
    ix.flag_card(canvas, "gb", 22, 22, 96)
    return {"emoji", "flag"}


def motherboard(canvas, ix, name):
    """A computer's main board: processor socket, memory sticks, expansion
    slots, small parts, and the plug of its power."""
    x, y, w, h = 96, 70, 420, 340

    def pcb(ctx):
        board(ctx, x, y, w, h, (0x2E7D5B, 0x1A4F3A))
        for hx, hy in ((x + 16, y + 16), (x + w - 16, y + 16), (x + 16, y + h - 16), (x + w - 16, y + h - 16)):
            hole(ctx, hx, hy)
        for i in range(3):  # the ports at the back
            ctx.rectangle(x - 14, y + 34 + i * 44, 60, 34)
            fill(ctx, linear(0, y + 34 + i * 44, 0, y + 68 + i * 44, 0xEEF1F5, 0x9AA2AE))
        ctx.rectangle(x + 130, y + 50, 110, 110)  # the processor in its socket
        fill(ctx, 0xD8DCE2)
        chip(ctx, x + 145, y + 65, 80, 80, metal=True)
        for i in range(4):  # memory sticks
            ctx.rectangle(x + 280 + i * 22, y + 34, 13, 200)
            fill(ctx, linear(0, y + 34, 0, y + 234, 0x2B2F38, 0x15171C) if i % 2 else
                 linear(0, y + 34, 0, y + 234, 0x4A6FD8, 0x2A46A0))
        for i in range(3):  # expansion slots
            ctx.rectangle(x + 40, y + 200 + i * 40, 220 if i == 0 else 180, 12)
            fill(ctx, 0x1B1D22)
        chip(ctx, x + 300, y + 260, 60, 52, metal=True)  # chipset under its heat sink
        for i in range(9):  # capacitors
            cx, cy = x + 80 + (i % 3) * 16, y + 70 + (i // 3) * 24
            ctx.arc(cx, cy, 6.5, 0, 2 * math.pi)
            fill(ctx, radial(cx, cy, 7, 0xD8DCE2, 0x6E7480, cx - 2, cy - 2))
    put(ix, canvas, layer(pcb), 0.35)
    ix.place_emoji(canvas, "1f50c", 560, 430, 110, shadow=False)
    return {"emoji"}


def eniac(canvas, ix, name):
    """A room-sized calculator: tall cabinets covered with vacuum tubes and
    dials, patch cables between them, and the woman who programs it."""
    floor(ix, canvas, 320, 420, 300, 0.3)

    def cabinets(ctx):
        for i in range(5):
            x = 40 + i * 104
            ctx.rectangle(x, 60, 96, 358)
            fill(ctx, linear(x, 0, x + 96, 0, 0x5A606C, 0x3A3F48))
            ctx.rectangle(x + 8, 72, 80, 150)
            fill(ctx, 0x23262C)
            for r in range(8):  # rows of glowing tubes
                for c in range(5):
                    tx, ty = x + 18 + c * 15, 84 + r * 17.5
                    ctx.arc(tx, ty, 5, 0, 2 * math.pi)
                    fill(ctx, radial(tx, ty, 6, 0xFFE9A8, 0xE0782C, tx - 1.5, ty - 1.5))
            for r in range(3):  # switches and dials
                for c in range(3):
                    dx, dy = x + 22 + c * 26, 250 + r * 36
                    ctx.arc(dx, dy, 9, 0, 2 * math.pi)
                    fill(ctx, radial(dx, dy, 10, 0xF2F2F2, 0x9AA0AA, dx - 3, dy - 3))
                    ctx.move_to(dx, dy)
                    ctx.line_to(dx + 5, dy - 6)
                    ctx.set_line_width(2)
                    ctx.set_source_rgba(0.15, 0.15, 0.2, 0.9)
                    ctx.stroke()
        for i, colour in enumerate((0xE0483E, 0xF2B233, 0x3F8FCB, 0x57B26A)):  # patch cables
            x0 = 96 + i * 104
            ctx.move_to(x0, 240 + i * 10)
            ctx.curve_to(x0 + 20, 330, x0 + 90, 330, x0 + 110, 250 + i * 8)
            ctx.set_line_width(4)
            ctx.set_source_rgba(*hexrgb(colour))
            ctx.stroke()
    put(ix, canvas, layer(cabinets), 0.3)
    ix.place_emoji(canvas, "1f469", 560, 430, 130)
    return {"emoji"}


def baobab(canvas, ix, name):
    """A baobab, its bottle trunk and bare root-like branches, and a giraffe."""
    floor(ix, canvas, 270, 410, 170, 0.3)

    def tree(ctx):
        bark = linear(180, 0, 380, 0, 0xB9A08A, 0x8C7462, 0x5E4C40)
        for pts, wdt in (([(262, 190), (220, 130), (170, 110)], 22), ([(220, 130), (214, 84)], 12),
                         ([(280, 180), (262, 110), (250, 60)], 20), ([(300, 180), (330, 104), (372, 70)], 20),
                         ([(320, 196), (388, 150), (430, 150)], 18), ([(330, 104), (316, 60)], 10),
                         ([(170, 110), (140, 100)], 10), ([(388, 150), (410, 118)], 10)):
            stroke_line(ctx, pts, wdt, bark)
        smooth(ctx, [(206, 408), (196, 330), (214, 250), (250, 196), (280, 178), (316, 180), (344, 200),
                     (368, 256), (378, 336), (372, 408)])
        ctx.save()
        fill(ctx, bark)
        smooth(ctx, [(206, 408), (196, 330), (214, 250), (250, 196), (280, 178), (316, 180), (344, 200),
                     (368, 256), (378, 336), (372, 408)])
        ctx.clip()
        for i in range(9):  # folds of the bark
            bx = 214 + i * 18
            ctx.move_to(bx, 410)
            ctx.curve_to(bx - 6, 330, bx + 6, 260, bx + (i - 4) * 4, 190)
        ctx.set_line_width(3)
        ctx.set_source_rgba(0.3, 0.22, 0.16, 0.25)
        ctx.stroke()
        ctx.restore()
        for lx, ly, r in ((140, 96, 22), (214, 76, 18), (250, 52, 24), (316, 52, 18), (372, 62, 24),
                          (430, 142, 22), (410, 110, 16), (176, 104, 16)):
            ctx.arc(lx, ly, r, 0, 2 * math.pi)
            fill(ctx, radial(lx, ly, r, 0x8CC06A, 0x4E8A3C, lx - r / 3, ly - r / 3))
    put(ix, canvas, layer(tree), 0.28)
    ix.place_emoji(canvas, "1f992", 510, 412, 190)
    return {"emoji"}


def fortress(canvas, ix, name):
    """A stone fortress with tall round towers and the flag of France."""
    floor(ix, canvas, 340, 412, 240, 0.32)

    def stones(ctx):
        wall = linear(0, 150, 0, 410, 0xD9CDB6, 0xA89A82)
        ctx.rectangle(130, 200, 420, 210)
        fill(ctx, wall)
        for i in range(13):  # the wall's crenels
            ctx.rectangle(132 + i * 32, 186, 20, 16)
            fill(ctx, wall)
        towers = (120, 250, 420, 550)
        for tx in towers:
            top = 130 if tx in (250, 420) else 150
            ctx.rectangle(tx - 44, top, 88, 410 - top)
            fill(ctx, linear(tx - 44, 0, tx + 44, 0, 0xE8DDC8, 0xC9BBA2, 0x8E806A))
            for k in range(5):
                ctx.rectangle(tx - 44 + k * 19, top - 16, 12, 18)
                fill(ctx, linear(tx - 44, 0, tx + 44, 0, 0xE8DDC8, 0xC9BBA2, 0x8E806A))
            ctx.rectangle(tx - 6, top + 50, 12, 22)
            fill(ctx, 0x3A3128)
            ctx.rectangle(tx - 6, top + 130, 12, 22)
            fill(ctx, 0x3A3128)
        ctx.set_line_width(1.4)
        ctx.set_source_rgba(0.35, 0.3, 0.24, 0.18)
        for r in range(9):  # courses of stone
            ctx.move_to(130, 222 + r * 21)
            ctx.line_to(550, 222 + r * 21)
        ctx.stroke()
        smooth(ctx, [(305, 410), (305, 330), (335, 300), (365, 330), (365, 410)])  # the gate
        fill(ctx, 0x3A3128)
    put(ix, canvas, layer(stones), 0.3)
    ix.flag_card(canvas, "fr", 22, 22, 96)
    return {"flag"}


def rescuer(canvas, ix, name):
    """Choking: one person stands behind the other, arms round the belly, fist
    above the navel, after blows between the shoulder blades."""
    floor(ix, canvas, 320, 410, 150)
    victim = linear(0, 100, 0, 400, 0xF39A7A, 0xD0603E)
    helper = linear(0, 100, 0, 400, 0x48B5C6, 0x21707F)

    def back(ctx):  # the one who helps, behind
        person_limbs(ctx, {"head": (252, 110, 30), "limbs": [[(256, 156), (262, 272)],
                                                             [(262, 272), (238, 402)], [(262, 272), (280, 402)]]},
                     38, helper)
    put(ix, canvas, layer(back), 0.25)

    def front(ctx):  # the one who chokes, bent forward a little
        person_limbs(ctx, {"head": (356, 132, 30), "limbs": [[(336, 176), (312, 282)],
                                                             [(312, 284), (318, 402)], [(312, 284), (346, 402)],
                                                             [(340, 190), (388, 236)]]}, 38, victim)
        for y in (150, 168, 186):  # short strokes: the struggle to breathe
            ctx.move_to(396, y - 10)
            ctx.line_to(414, y - 16)
        ctx.set_line_width(4)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(*hexrgb(0xD0603E))
        ctx.stroke()
    put(ix, canvas, layer(front), 0.25)

    def arms(ctx):  # round the belly, the fist above the navel
        stroke_line(ctx, [(262, 170), (292, 226), (336, 238)], 24, linear(0, 170, 0, 240, 0x5CC3D2, 0x2B8797))
        ctx.arc(342, 236, 15, 0, 2 * math.pi)
        fill(ctx, 0x2B8797)
    put(ix, canvas, layer(arms), 0.2)
    ix.place_emoji(canvas, "2705", 540, 150, 92, shadow=False)
    return {"emoji"}


def gold(canvas, ix, name):
    """A crown on a heap of gold nuggets, and a dromedary of the caravan."""
    import random
    rnd = random.Random(name)
    ix.place_emoji(canvas, "1f42a", 140, 410, 190)
    floor(ix, canvas, 380, 412, 170, 0.3)

    def nuggets(ctx):
        for k in range(56):
            t = k / 55
            cx = 380 + rnd.uniform(-140, 140) * (1 - 0.6 * t)
            cy = 402 - t * 66 + rnd.uniform(-6, 6)
            r = rnd.uniform(16, 26)
            pts = [(cx + r * math.cos(a) * rnd.uniform(0.75, 1.1), cy + r * 0.75 * math.sin(a) * rnd.uniform(0.75, 1.1))
                   for a in (2 * math.pi * i / 7 for i in range(7))]
            ctx.new_path()
            smooth(ctx, pts)
            fill(ctx, radial(cx, cy, r * 1.2, 0xFFF0A0, 0xC08A1E, cx - r / 3, cy - r / 3))
    put(ix, canvas, layer(nuggets), 0.3)
    ix.place_emoji(canvas, "1f451", 380, 346, 140, shadow=False)
    return {"emoji"}


def logbook(canvas, ix, name):
    """An open logbook with a moth taped on its page, as the one found in a
    relay in 1947."""
    import numpy as np

    def book(ctx):
        for x0, x1 in ((70, 320), (320, 570)):
            ctx.rectangle(x0, 80, x1 - x0, 320)
            fill(ctx, linear(x0, 0, x1, 0, 0xFFFDF4, 0xF1E9D4) if x0 < 300 else
                 linear(x0, 0, x1, 0, 0xEFE6CF, 0xFFFDF4))
        ctx.set_line_width(1.2)
        ctx.set_source_rgba(0.45, 0.6, 0.85, 0.45)
        for r in range(13):
            ctx.move_to(86, 110 + r * 22)
            ctx.line_to(306, 110 + r * 22)
            ctx.move_to(334, 110 + r * 22)
            ctx.line_to(554, 110 + r * 22)
        ctx.stroke()
        rnd = np.random.default_rng(7)
        ctx.set_line_width(2.2)
        ctx.set_source_rgba(0.2, 0.22, 0.35, 0.7)
        for r in range(12):  # handwritten entries
            x = 92
            while x < 280 - 20:
                ln = rnd.uniform(14, 46)
                ctx.move_to(x, 106 + r * 22)
                ctx.curve_to(x + ln / 3, 100 + r * 22, x + 2 * ln / 3, 110 + r * 22, x + ln, 104 + r * 22)
                x += ln + 8
            if r in (0, 1, 9, 10, 11):
                x = 340
                while x < 530:
                    ln = rnd.uniform(14, 46)
                    ctx.move_to(x, 106 + r * 22)
                    ctx.curve_to(x + ln / 3, 100 + r * 22, x + 2 * ln / 3, 110 + r * 22, x + ln, 104 + r * 22)
                    x += ln + 8
        ctx.stroke()
        ctx.rectangle(316, 80, 8, 320)  # the fold
        fill(ctx, linear(316, 0, 324, 0, 0xD8CDB4, 0xB8AC92))
    put(ix, canvas, layer(book), 0.35)
    # A drab moth: the butterfly's colours turned to greyish browns.
    moth = ix.sized(ix.emoji("1f98b"), 120)
    a = np.asarray(moth, dtype=np.float32) / 255
    lum = a[..., :3] @ np.array([0.3, 0.59, 0.11], dtype=np.float32)
    a[..., :3] = np.stack([0.2 + 0.62 * lum, 0.16 + 0.55 * lum, 0.12 + 0.46 * lum], axis=-1)
    moth = Image.fromarray(np.clip(a * 255, 0, 255).astype(np.uint8), "RGBA")
    mx, my = 445 - moth.width / 2, 245 - moth.height / 2
    ix.soft_shadow(canvas, ix.layer_alpha(moth, mx, my), 2, 3, 2, 0.3)
    ix.paste(canvas, moth, mx, my)

    def tape(ctx):
        for x0, y0, ang in ((375, 230, -0.5), (515, 262, -0.5)):
            ctx.save()
            ctx.translate(x0, y0)
            ctx.rotate(ang)
            ctx.rectangle(-40, -11, 80, 22)
            ctx.restore()
            ctx.set_source_rgba(1, 0.98, 0.88, 0.55)
            ctx.fill()
    put(ix, canvas, layer(tape), 0)
    return {"emoji"}
