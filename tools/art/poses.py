#!/usr/bin/env python3
"""Draws Kalmeo's character, a round apricot mascot with a sprout on its head,
in its 15 poses: assets/poses/<name>.png.

Every pose has the same height and puts the body at the same place, centred and
standing on the bottom edge, so that switching poses never moves or resizes the
figure; only the canvas width changes (kept symmetric about the body's centre).
Run: /usr/bin/python3 tools/art/poses.py"""
import math

import cairo

from artlib import asset, draw_rgba, hexrgb, save_png

H = 330            # canvas height of every pose, in design pixels
SCALE = 2.5        # picture pixels per design pixel: sharp up to 825 pixels tall (4K at scale 2)
T = 3.2            # visible outline thickness
OUT = hexrgb(0x6E331C)
EYE = hexrgb(0x2A1D3A)
EYE_LOW = hexrgb(0x4E3D70)
MOUTH = hexrgb(0x6B2230)
TONGUE = hexrgb(0xFF8C8C)
LEAF_OUT = hexrgb(0x2C6438)
BODY_TOP = 100     # top of the head
BODY_BOTTOM = 312  # bottom of the body (the feet reach the canvas edge)
EYE_Y = 190
MOUTH_Y = 236


def body_paint(cx):
    """One light for body, arms and feet: a soft key from the upper left."""
    g = cairo.RadialGradient(cx - 44, 150, 8, cx - 10, 190, 190)
    g.add_color_stop_rgb(0.0, *hexrgb(0xFFDDAE)[:3])
    g.add_color_stop_rgb(0.35, *hexrgb(0xFCB56A)[:3])
    g.add_color_stop_rgb(0.75, *hexrgb(0xF2974E)[:3])
    g.add_color_stop_rgb(1.0, *hexrgb(0xD9733A)[:3])
    return g


def body_path(ctx, cx):
    top, bot = BODY_TOP, BODY_BOTTOM
    ctx.move_to(cx, top)
    ctx.curve_to(cx + 66, top, cx + 106, top + 56, cx + 106, 218)
    ctx.curve_to(cx + 106, 282, cx + 70, bot, cx, bot)
    ctx.curve_to(cx - 70, bot, cx - 106, 282, cx - 106, 218)
    ctx.curve_to(cx - 106, top + 56, cx - 66, top, cx, top)
    ctx.close_path()


def outline(ctx, width=T):
    ctx.set_source_rgba(*OUT)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


class Limb:
    """Arms and hands: capsules and discs merged into one outlined shape."""

    def __init__(self):
        self.parts = []

    def stroke(self, pts, width):
        self.parts.append(("line", pts, width))
        return self

    def disc(self, x, y, r):
        self.parts.append(("disc", (x, y), r))
        return self

    def _path(self, ctx, part, grow):
        kind, geo, size = part
        if kind == "disc":
            ctx.new_path()
            ctx.arc(geo[0], geo[1], size + grow / 2, 0, 2 * math.pi)
            return True
        ctx.new_path()
        pts = geo
        ctx.move_to(*pts[0])
        if len(pts) == 3:  # a gentle curve through the middle point
            (x0, y0), (x1, y1), (x2, y2) = pts
            c1 = (x0 + (x1 - x0) * 0.66, y0 + (y1 - y0) * 0.66)
            c2 = (x2 + (x1 - x2) * 0.66, y2 + (y1 - y2) * 0.66)
            ctx.curve_to(c1[0], c1[1], c2[0], c2[1], x2, y2)
        else:
            for p in pts[1:]:
                ctx.line_to(*p)
        ctx.set_line_width(size + grow)
        return False

    def draw(self, ctx, paint, over_body=None):
        """over_body: the body's centre x when the limb lies in front of the
        body; it then casts a soft shadow on it."""
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        if over_body is not None:
            ctx.save()
            body_path(ctx, over_body)
            ctx.clip()
            ctx.translate(1.5, 4.5)
            for grow in (18, 12, 7, 3):
                ctx.push_group()
                ctx.set_source_rgb(0.45, 0.16, 0.05)
                for part in self.parts:
                    is_disc = self._path(ctx, part, grow)
                    ctx.fill() if is_disc else ctx.stroke()
                ctx.pop_group_to_source()
                ctx.paint_with_alpha(0.075)
            ctx.restore()
        for grow, src in ((T, None), (-T, paint)):
            for part in self.parts:
                is_disc = self._path(ctx, part, grow)
                if src is None:
                    ctx.set_source_rgba(*OUT)
                else:
                    ctx.set_source(src)
                ctx.fill() if is_disc else ctx.stroke()


def ellipse(ctx, x, y, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.new_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def soft_spot(ctx, x, y, rx, ry, colour, alpha):
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(rx, ry)
    g = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    g.add_color_stop_rgba(0, colour[0], colour[1], colour[2], alpha)
    g.add_color_stop_rgba(0.6, colour[0], colour[1], colour[2], alpha * 0.55)
    g.add_color_stop_rgba(1, colour[0], colour[1], colour[2], 0)
    ctx.set_source(g)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- body parts

def draw_feet(ctx, cx):
    for sx in (-1, 1):
        ellipse(ctx, cx + sx * 46, BODY_BOTTOM + 4, 31, 15)  # flattened by the bottom edge: it stands there
        ctx.set_source(body_paint(cx))
        ctx.fill_preserve()
        outline(ctx)


def draw_sprout(ctx, cx):
    base = (cx + 2, BODY_TOP + 8)
    top = (cx + 5, BODY_TOP - 22)
    ctx.move_to(*base)
    ctx.curve_to(base[0], base[1] - 14, top[0] - 4, top[1] + 10, *top)
    ctx.set_source_rgba(*LEAF_OUT)
    ctx.set_line_width(7 + T)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*hexrgb(0x5FA865))
    ctx.set_line_width(7 - T * 0.6)
    ctx.stroke()
    for tip, bulge, size in (((cx - 26, BODY_TOP - 40), -1, 0.85), ((cx + 40, BODY_TOP - 46), 1, 1.0)):
        x0, y0 = top
        x1, y1 = tip
        dx, dy = x1 - x0, y1 - y0
        nx, ny = -dy * 0.42 * size, dx * 0.42 * size
        ctx.move_to(x0, y0)
        ctx.curve_to(x0 + dx * 0.3 + nx, y0 + dy * 0.3 + ny, x0 + dx * 0.8 + nx * 0.6, y0 + dy * 0.8 + ny * 0.6, x1, y1)
        ctx.curve_to(x0 + dx * 0.8 - nx * 0.6, y0 + dy * 0.8 - ny * 0.6, x0 + dx * 0.3 - nx, y0 + dy * 0.3 - ny, x0, y0)
        ctx.close_path()
        g = cairo.LinearGradient(x0, y0, x1, y1)
        g.add_color_stop_rgb(0, *hexrgb(0x5CAA62)[:3])
        g.add_color_stop_rgb(1, *hexrgb(0xA7E08F)[:3])
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(*LEAF_OUT)
        ctx.set_line_width(T * 0.9)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
        # the leaf's middle vein
        ctx.move_to(x0 + dx * 0.15, y0 + dy * 0.15)
        ctx.curve_to(x0 + dx * 0.45 + nx * 0.12, y0 + dy * 0.45 + ny * 0.12, x0 + dx * 0.7, y0 + dy * 0.7,
                     x0 + dx * 0.82, y0 + dy * 0.82)
        ctx.set_source_rgba(*hexrgb(0x3F8A4B, 0.55))
        ctx.set_line_width(1.6)
        ctx.stroke()


def draw_body(ctx, cx, blush=1.0):
    body_path(ctx, cx)
    ctx.set_source(body_paint(cx))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    # belly, a warm lighter patch
    soft_spot(ctx, cx + 4, 266, 64, 42, hexrgb(0xFFE7C7), 0.55)
    # a darker band along the lower right edge gives the ball its volume
    g = cairo.RadialGradient(cx - 30, 170, 120, cx - 30, 170, 190)
    g.add_color_stop_rgba(0, 0.55, 0.22, 0.1, 0)
    g.add_color_stop_rgba(1, 0.55, 0.22, 0.1, 0.28)
    ctx.set_source(g)
    ctx.paint()
    # a soft highlight on the upper left of the head
    soft_spot(ctx, cx - 52, 140, 24, 15, (1, 1, 1), 0.55)
    ctx.restore()
    outline(ctx)
    for sx in (-1, 1):
        soft_spot(ctx, cx + sx * 66, 222, 18 * blush, 11 * blush, hexrgb(0xFF5F6A), 0.42)


def draw_eye(ctx, x, y, kind="open", gaze=(0, 0), lid=None, scale=1.0):
    """kind: open, happy (^), closed (u), wide. lid: fraction of the eye hidden
    under a heavy upper lid (bored or smug looks), with its slant."""
    if kind == "happy":
        ctx.move_to(x - 14, y + 5)
        ctx.curve_to(x - 9, y - 12, x + 9, y - 12, x + 14, y + 5)
        ctx.set_source_rgba(*EYE)
        ctx.set_line_width(5.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        return
    if kind == "closed":
        ctx.move_to(x - 14, y - 1)
        ctx.curve_to(x - 8, y + 11, x + 8, y + 11, x + 14, y - 1)
        ctx.set_source_rgba(*EYE)
        ctx.set_line_width(5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        return
    rx, ry = 15.5 * scale, 21 * scale
    gx, gy = gaze
    x += gx * 0.6
    y += gy * 0.6
    ctx.save()
    if lid is not None:
        frac, slant = lid
        top = y - ry + 2 * ry * frac
        ctx.new_path()
        ctx.move_to(x - rx - 4, top - slant)
        ctx.line_to(x + rx + 4, top + slant)
        ctx.line_to(x + rx + 4, y + ry + 4)
        ctx.line_to(x - rx - 4, y + ry + 4)
        ctx.close_path()
        ctx.clip()
    ellipse(ctx, x, y, rx, ry)
    g = cairo.LinearGradient(x, y - ry, x, y + ry)
    g.add_color_stop_rgba(0, *EYE)
    g.add_color_stop_rgba(0.55, *EYE)
    g.add_color_stop_rgba(1, *EYE_LOW)
    ctx.set_source(g)
    ctx.fill()
    ctx.set_source_rgb(1, 1, 1)
    ctx.arc(x + gx * 0.5 + 4.5 * scale, y + gy * 0.5 - 8 * scale, 6.2 * scale, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(x + gx * 0.5 - 5 * scale, y + gy * 0.5 + 8.5 * scale, 2.6 * scale, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()
    if lid is not None:
        frac, slant = lid
        top = y - ry + 2 * ry * frac
        ctx.move_to(x - rx - 3, top - slant)
        ctx.line_to(x + rx + 3, top + slant)
        ctx.set_source_rgba(*EYE)
        ctx.set_line_width(4.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()


def draw_eyes(ctx, cx, left="open", right=None, gaze=(0, 0), lid=None, lid_right=None, scale=1.0):
    right = right or left
    draw_eye(ctx, cx - 40, EYE_Y, left, gaze, lid, scale)
    draw_eye(ctx, cx + 40, EYE_Y, right, gaze, lid_right if lid_right is not None else mirror_lid(lid), scale)


def mirror_lid(lid):
    return None if lid is None else (lid[0], -lid[1])


def draw_brows(ctx, cx, left, right=None):
    """Each brow: (dy, tilt) relative to a resting place above the eye; a
    positive tilt lifts the outer end."""
    right = right if right is not None else left
    for sx, (dy, tilt) in ((-1, left), (1, right)):
        x = cx + sx * 40
        y = EYE_Y - 33 + dy
        ctx.move_to(x - 11 * sx, y + tilt * 0.5)
        ctx.curve_to(x - 4 * sx, y - 3 + tilt * 0.2, x + 5 * sx, y - 3 - tilt * 0.2, x + 12 * sx, y - tilt * 0.5)
        ctx.set_source_rgba(*hexrgb(0x7A3A1E))
        ctx.set_line_width(4.6)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()


def draw_mouth(ctx, cx, kind="smile", dx=0):
    x, y = cx + dx, MOUTH_Y
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    if kind == "smile":
        ctx.move_to(x - 15, y - 3)
        ctx.curve_to(x - 8, y + 9, x + 8, y + 9, x + 15, y - 3)
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(4.2)
        ctx.stroke()
    elif kind in ("open", "big"):
        w, d = (18, 20) if kind == "open" else (23, 28)
        ctx.move_to(x - w, y - 5)
        ctx.curve_to(x - w * 0.5, y - 2, x + w * 0.5, y - 2, x + w, y - 5)
        ctx.curve_to(x + w * 0.9, y + d * 0.7, x + w * 0.45, y + d, x, y + d)
        ctx.curve_to(x - w * 0.45, y + d, x - w * 0.9, y + d * 0.7, x - w, y - 5)
        ctx.close_path()
        ctx.set_source_rgba(*MOUTH)
        ctx.fill_preserve()
        ctx.save()
        ctx.clip_preserve()
        ellipse(ctx, x + 2, y + d * 0.95, w * 0.62, d * 0.42)
        ctx.set_source_rgba(*TONGUE)
        ctx.fill()
        ctx.restore()
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(3)
        ctx.stroke()
    elif kind == "flat":
        ctx.move_to(x - 12, y + 3)
        ctx.curve_to(x - 4, y + 1, x + 4, y + 5, x + 12, y + 3)
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(4.2)
        ctx.stroke()
    elif kind == "pout":
        ctx.move_to(x - 11, y + 8)
        ctx.curve_to(x - 6, y - 1, x + 6, y - 1, x + 11, y + 8)
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(4.2)
        ctx.stroke()
    elif kind == "o":
        ellipse(ctx, x, y + 5, 6.5, 8)
        ctx.set_source_rgba(*MOUTH)
        ctx.fill()
    elif kind == "pucker":
        ellipse(ctx, x, y + 4, 13, 5.5)
        ctx.set_source_rgba(*MOUTH)
        ctx.fill()
    elif kind == "smirk":
        ctx.move_to(x - 13, y + 1)
        ctx.curve_to(x - 4, y + 9, x + 10, y + 6, x + 17, y - 5)
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(4.2)
        ctx.stroke()
    elif kind == "grin":
        w, d = 22, 17
        ctx.move_to(x - w, y - 4)
        ctx.curve_to(x - w * 0.5, y - 1, x + w * 0.5, y - 1, x + w, y - 4)
        ctx.curve_to(x + w * 0.85, y + d * 0.8, x + w * 0.4, y + d, x, y + d)
        ctx.curve_to(x - w * 0.4, y + d, x - w * 0.85, y + d * 0.8, x - w, y - 4)
        ctx.close_path()
        ctx.set_source_rgba(*MOUTH)
        ctx.fill_preserve()
        ctx.save()
        ctx.clip_preserve()
        ctx.rectangle(x - w - 2, y - 8, 2 * w + 4, 11)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        ellipse(ctx, x + 2, y + d * 0.98, w * 0.55, d * 0.38)
        ctx.set_source_rgba(*TONGUE)
        ctx.fill()
        ctx.restore()
        ctx.set_source_rgba(*MOUTH)
        ctx.set_line_width(3)
        ctx.stroke()


# ---------------------------------------------------------------- props

def sparkle(ctx, x, y, r, colour=0xFFD66B, alpha=1.0):
    ctx.move_to(x, y - r)
    for i in range(4):
        a0 = -math.pi / 2 + i * math.pi / 2
        a1 = a0 + math.pi / 2
        ctx.curve_to(x + math.cos(a0) * r * 0.18, y + math.sin(a0) * r * 0.18 + 0,
                     x + math.cos(a1) * r * 0.18, y + math.sin(a1) * r * 0.18,
                     x + math.cos(a1) * r, y + math.sin(a1) * r)
    ctx.close_path()
    ctx.set_source_rgba(*hexrgb(colour, alpha))
    ctx.fill_preserve()
    ctx.set_source_rgba(*hexrgb(0xB07A18, 0.9 * alpha))
    ctx.set_line_width(1.4)
    ctx.stroke()


def heart_path(ctx, x, y, s):
    """A heart about 2 s wide, its centre at (x, y)."""
    ctx.move_to(x, y + s * 0.95)
    ctx.curve_to(x - s * 0.35, y + s * 0.62, x - s * 1.05, y + s * 0.2, x - s * 1.0, y - s * 0.32)
    ctx.curve_to(x - s * 0.95, y - s * 0.85, x - s * 0.2, y - s * 0.98, x, y - s * 0.5)
    ctx.curve_to(x + s * 0.2, y - s * 0.98, x + s * 0.95, y - s * 0.85, x + s * 1.0, y - s * 0.32)
    ctx.curve_to(x + s * 1.05, y + s * 0.2, x + s * 0.35, y + s * 0.62, x, y + s * 0.95)
    ctx.close_path()


def draw_heart(ctx, x, y, s, outline_w=T):
    heart_path(ctx, x, y, s)
    g = cairo.RadialGradient(x - s * 0.45, y - s * 0.45, s * 0.05, x, y, s * 1.2)
    g.add_color_stop_rgb(0, *hexrgb(0xFF9AA8)[:3])
    g.add_color_stop_rgb(0.45, *hexrgb(0xF2495E)[:3])
    g.add_color_stop_rgb(1, *hexrgb(0xC22340)[:3])
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(*hexrgb(0x7C1426))
    ctx.set_line_width(outline_w)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    ellipse(ctx, x - s * 0.5, y - s * 0.42, s * 0.2, s * 0.12, -0.6)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


def draw_bulb(ctx, x, y):
    # glow
    g = cairo.RadialGradient(x, y, 4, x, y, 52)
    g.add_color_stop_rgba(0, 1, 0.93, 0.55, 0.75)
    g.add_color_stop_rgba(0.45, 1, 0.86, 0.4, 0.28)
    g.add_color_stop_rgba(1, 1, 0.8, 0.3, 0)
    ctx.set_source(g)
    ctx.arc(x, y, 52, 0, 2 * math.pi)
    ctx.fill()
    # rays
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(7):
        a = math.radians(-180 + i * 30)
        ctx.move_to(x + math.cos(a) * 31, y + math.sin(a) * 31)
        ctx.line_to(x + math.cos(a) * 42, y + math.sin(a) * 42)
        ctx.set_source_rgba(*hexrgb(0xF6B531))
        ctx.set_line_width(4.2)
        ctx.stroke()
    # glass
    ctx.move_to(x - 10, y + 20)
    ctx.curve_to(x - 12, y + 10, x - 22, y + 6, x - 22, y - 6)
    ctx.curve_to(x - 22, y - 20, x - 12, y - 25, x, y - 25)
    ctx.curve_to(x + 12, y - 25, x + 22, y - 20, x + 22, y - 6)
    ctx.curve_to(x + 22, y + 6, x + 12, y + 10, x + 10, y + 20)
    ctx.close_path()
    g = cairo.RadialGradient(x - 7, y - 10, 2, x, y - 4, 26)
    g.add_color_stop_rgb(0, 1, 1, 0.9)
    g.add_color_stop_rgb(0.55, *hexrgb(0xFFE36E)[:3])
    g.add_color_stop_rgb(1, *hexrgb(0xF7BE2E)[:3])
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(*hexrgb(0x9A6410))
    ctx.set_line_width(T * 0.9)
    ctx.stroke()
    # filament
    ctx.move_to(x - 6, y + 12)
    ctx.line_to(x - 6, y + 2)
    ctx.curve_to(x - 6, y - 6, x - 1, y - 6, x, y)
    ctx.curve_to(x + 1, y - 6, x + 6, y - 6, x + 6, y + 2)
    ctx.line_to(x + 6, y + 12)
    ctx.set_source_rgba(*hexrgb(0xC9781A))
    ctx.set_line_width(2)
    ctx.stroke()
    # screw base
    for i, yy in enumerate((y + 22, y + 28.5)):
        ctx.new_path()
        ctx.move_to(x - 10.5, yy)
        ctx.line_to(x + 10.5, yy)
        ctx.set_line_width(7.5 - i * 1.2)
        ctx.set_source_rgba(*hexrgb(0x5E6577))
        ctx.stroke()
        ctx.move_to(x - 9, yy)
        ctx.line_to(x + 9, yy)
        ctx.set_line_width(4.8 - i * 1.2)
        ctx.set_source_rgba(*hexrgb(0xB9C0CF))
        ctx.stroke()
    ctx.arc(x, y + 34, 3.6, 0, 2 * math.pi)
    ctx.set_source_rgba(*hexrgb(0x5E6577))
    ctx.fill()
    ellipse(ctx, x - 9, y - 12, 4, 6.5, 0.5)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.fill()


def draw_sunglasses(ctx, cx):
    y = EYE_Y - 2
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for sx in (-1, 1):
        x = cx + sx * 40
        ctx.new_path()
        ctx.move_to(x - 26, y - 15)
        ctx.line_to(x + 26, y - 15)
        ctx.curve_to(x + 27, y + 6, x + 16, y + 19, x + 2, y + 19)
        ctx.curve_to(x - 14, y + 19, x - 26, y + 8, x - 26, y - 15)
        ctx.close_path()
        g = cairo.LinearGradient(x, y - 15, x, y + 19)
        g.add_color_stop_rgb(0, *hexrgb(0x3A3552)[:3])
        g.add_color_stop_rgb(1, *hexrgb(0x141222)[:3])
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(*hexrgb(0x0E0C18))
        ctx.set_line_width(3.4)
        ctx.stroke()
        # gleam
        ctx.move_to(x - 15, y + 8)
        ctx.line_to(x - 3, y - 9)
        ctx.move_to(x - 6, y + 11)
        ctx.line_to(x + 2, y + 0)
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.set_line_width(3.2)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    # bridge and temples
    ctx.move_to(cx - 15, y - 12)
    ctx.curve_to(cx - 6, y - 17, cx + 6, y - 17, cx + 15, y - 12)
    ctx.move_to(cx - 66, y - 13)
    ctx.line_to(cx - 90, y - 17)
    ctx.move_to(cx + 66, y - 13)
    ctx.line_to(cx + 90, y - 17)
    ctx.set_source_rgba(*hexrgb(0x0E0C18))
    ctx.set_line_width(4.4)
    ctx.stroke()


def motion_arcs(ctx, x, y, r, a0, a1, n=2, gap=9):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(n):
        ctx.new_path()
        ctx.arc(x, y, r + i * gap, math.radians(a0), math.radians(a1))
        ctx.set_source_rgba(1, 0.97, 0.9, 0.95)
        ctx.set_line_width(5.5)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*hexrgb(0xE58F4C))
        ctx.set_line_width(2.6)
        ctx.stroke()


def sweat_drop(ctx, x, y, s=1.0):
    ctx.move_to(x, y - 13 * s)
    ctx.curve_to(x + 4 * s, y - 5 * s, x + 9 * s, y, x + 9 * s, y + 5 * s)
    ctx.curve_to(x + 9 * s, y + 11 * s, x + 4 * s, y + 14 * s, x, y + 14 * s)
    ctx.curve_to(x - 4 * s, y + 14 * s, x - 9 * s, y + 11 * s, x - 9 * s, y + 5 * s)
    ctx.curve_to(x - 9 * s, y, x - 4 * s, y - 5 * s, x, y - 13 * s)
    ctx.close_path()
    g = cairo.LinearGradient(x, y - 13 * s, x, y + 14 * s)
    g.add_color_stop_rgb(0, *hexrgb(0xD8F1FF)[:3])
    g.add_color_stop_rgb(1, *hexrgb(0x7CC3F0)[:3])
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(*hexrgb(0x2D6E9E))
    ctx.set_line_width(2.2)
    ctx.stroke()
    ellipse(ctx, x - 3 * s, y + 5 * s, 2 * s, 3.5 * s)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()


# ---------------------------------------------------------------- arms

def rest_arm(cx, sx):
    return Limb().stroke([(cx + sx * 86, 224), (cx + sx * 100, 240), (cx + sx * 104, 256)], 23).disc(
        cx + sx * 104, 260, 14)


def fist(limb, x, y, r=15):
    return limb.disc(x, y, r)


def finger(limb, x0, y0, x1, y1, w=10):
    return limb.stroke([(x0, y0), (x1, y1)], w)


# ---------------------------------------------------------------- poses

def pose_salut(ctx, cx):
    arm = Limb().stroke([(cx + 80, 214), (cx + 114, 196), (cx + 124, 150)], 22)
    arm.disc(cx + 126, 140, 17)
    for a in (-50, -20, 10):
        r = math.radians(a - 90)
        finger(arm, cx + 126, 140, cx + 126 + math.cos(r) * 20, 140 + math.sin(r) * 20, 9)
    finger(arm, cx + 122, 146, cx + 106, 136, 9)  # thumb
    motion_arcs(ctx, cx + 126, 140, 30, -80, -20, gap=8)
    arm.draw(ctx, body_paint(cx))
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, gaze=(1, -1))
    draw_brows(ctx, cx, (-4, 2))
    draw_mouth(ctx, cx, "open")


def pose_presente(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    arm = Limb().stroke([(cx + 88, 222), (cx + 118, 216), (cx + 140, 202)], 22)
    arm.disc(cx + 146, 198, 15)
    # open palm turned up: fingers flat towards the card, thumb raised
    finger(arm, cx + 144, 196, cx + 162, 190, 11)
    finger(arm, cx + 140, 191, cx + 144, 176, 9)
    arm.draw(ctx, body_paint(cx))
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, gaze=(7, -1))
    draw_brows(ctx, cx, (-5, 2))
    draw_mouth(ctx, cx, "open", dx=3)
    sparkle(ctx, cx + 158, 160, 9)
    sparkle(ctx, cx + 142, 142, 6)


def pose_chut(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, "closed", "open", gaze=(-2, 0))
    draw_brows(ctx, cx, (-2, 3), (-6, 4))
    draw_mouth(ctx, cx, "pucker", dx=6)
    arm = Limb().stroke([(cx + 92, 234), (cx + 68, 280), (cx + 26, 268)], 23)
    arm.disc(cx + 18, 264, 16)
    finger(arm, cx + 8, 256, cx + 6, 222, 11)
    arm.draw(ctx, body_paint(cx), cx)
    for i in range(2):
        ctx.move_to(cx + 18 + i * 6, 268)
        ctx.line_to(cx + 24 + i * 6, 272)
    ctx.set_source_rgba(*OUT[:3], 0.55)
    ctx.set_line_width(1.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def pose_reflexion(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, gaze=(-6, -7))
    draw_brows(ctx, cx, (-9, 3), (-2, -1))
    draw_mouth(ctx, cx, "flat", dx=-10)
    arm = Limb().stroke([(cx + 90, 236), (cx + 66, 280), (cx + 34, 270)], 23)
    arm.disc(cx + 28, 262, 16)
    finger(arm, cx + 22, 256, cx + 10, 244, 10)
    arm.draw(ctx, body_paint(cx), cx)
    for i, (dx, dy, r) in enumerate(((-94, 112, 5.5), (-110, 90, 7.5), (-122, 62, 10))):
        ctx.arc(cx + dx, dy, r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.98, 0.94, 0.95)
        ctx.fill_preserve()
        ctx.set_source_rgba(*hexrgb(0x8A7A9A))
        ctx.set_line_width(2)
        ctx.stroke()


def pose_joie(ctx, cx):
    for sx in (-1, 1):
        arm = Limb().stroke([(cx + sx * 84, 212), (cx + sx * 112, 196), (cx + sx * 126, 170)], 22)
        fist(arm, cx + sx * 128, 162, 16)
        arm.draw(ctx, body_paint(cx))
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx, blush=1.15)
    draw_eyes(ctx, cx, "happy")
    draw_mouth(ctx, cx, "big")
    sparkle(ctx, cx - 96, 110, 11)
    sparkle(ctx, cx + 100, 104, 13)
    sparkle(ctx, cx + 124, 128, 7)


def pose_pouce(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, "open", "happy", gaze=(2, 0))
    draw_brows(ctx, cx, (-6, 3), (-3, 1))
    draw_mouth(ctx, cx, "smirk")
    arm = Limb().stroke([(cx + 84, 236), (cx + 104, 238), (cx + 118, 222)], 22)
    fist(arm, cx + 120, 214, 17)
    finger(arm, cx + 122, 206, cx + 124, 182, 11)
    arm.draw(ctx, body_paint(cx))
    # knuckle creases
    for i in range(3):
        ctx.move_to(cx + 107, 213 + i * 6)
        ctx.line_to(cx + 114, 213 + i * 6)
    ctx.set_source_rgba(*OUT[:3], 0.6)
    ctx.set_line_width(1.8)
    ctx.stroke()
    sparkle(ctx, cx + 142, 176, 8)


def pose_victoire(ctx, cx):
    for sx in (-1, 1):
        arm = Limb().stroke([(cx + sx * 80, 190), (cx + sx * 100, 160), (cx + sx * 102, 118)], 24)
        fist(arm, cx + sx * 102, 108, 17)
        arm.draw(ctx, body_paint(cx))
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx, blush=1.2)
    draw_eyes(ctx, cx, "happy")
    draw_brows(ctx, cx, (-8, 3))
    draw_mouth(ctx, cx, "big")
    confetti = [(-130, 70, 0x7CC7F2, 0.5), (-74, 44, 0xF2495E, -0.6), (-30, 26, 0xFFD66B, 0.9),
                (60, 34, 0x8ED47F, -0.3), (128, 58, 0xF2495E, 0.7), (138, 150, 0xFFD66B, -0.8),
                (-140, 156, 0x8ED47F, 0.3), (30, 52, 0x7CC7F2, -1.0)]
    for dx, y, col, ang in confetti:
        ctx.save()
        ctx.translate(cx + dx, y)
        ctx.rotate(ang)
        ctx.rectangle(-6, -3.2, 12, 6.4)
        ctx.set_source_rgba(*hexrgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.set_line_width(1)
        ctx.stroke()
        ctx.restore()


def pose_cool(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    # the hand rests on the hip, elbow out
    arm = Limb().stroke([(cx + 86, 212), (cx + 124, 236), (cx + 96, 266)], 22)
    fist(arm, cx + 92, 268, 14)
    arm.draw(ctx, body_paint(cx), cx)
    draw_sunglasses(ctx, cx)
    draw_mouth(ctx, cx, "smirk", dx=2)
    sparkle(ctx, cx - 70, 166, 8, 0xFFFFFF)


def pose_paix(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, "open", "happy", gaze=(2, 0))
    draw_brows(ctx, cx, (-6, 3), (-4, 2))
    draw_mouth(ctx, cx, "open", dx=-2)
    arm = Limb().stroke([(cx + 84, 236), (cx + 110, 226), (cx + 122, 196)], 22)
    fist(arm, cx + 124, 188, 16)
    finger(arm, cx + 118, 180, cx + 112, 152, 10)
    finger(arm, cx + 128, 180, cx + 140, 154, 10)
    arm.draw(ctx, body_paint(cx))


def pose_ennui(ctx, cx):
    draw_sprout_droopy(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx, blush=0.7)
    for sx in (-1, 1):
        arm = Limb().stroke([(cx + sx * 84, 228), (cx + sx * 98, 252), (cx + sx * 100, 276)], 22)
        arm.disc(cx + sx * 100, 280, 14)
        arm.draw(ctx, body_paint(cx))
    draw_eyes(ctx, cx, gaze=(-5, 3), lid=(0.5, -2))
    draw_brows(ctx, cx, (2, -4))
    draw_mouth(ctx, cx, "flat", dx=-3)
    sweat_drop(ctx, cx + 84, 148, 1.0)


def draw_sprout_droopy(ctx, cx):
    """The sprout wilts a little when the character is bored."""
    base = (cx + 2, BODY_TOP + 8)
    top = (cx + 12, BODY_TOP - 18)
    ctx.move_to(*base)
    ctx.curve_to(base[0], base[1] - 16, top[0] - 8, top[1] - 2, *top)
    ctx.set_source_rgba(*LEAF_OUT)
    ctx.set_line_width(7 + T)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*hexrgb(0x5FA865))
    ctx.set_line_width(7 - T * 0.6)
    ctx.stroke()
    for tip, size in (((cx - 16, BODY_TOP - 12), 0.8), ((cx + 46, BODY_TOP - 4), 1.0)):
        x0, y0 = top
        x1, y1 = tip
        dx, dy = x1 - x0, y1 - y0
        nx, ny = -dy * 0.42 * size, dx * 0.42 * size
        ctx.move_to(x0, y0)
        ctx.curve_to(x0 + dx * 0.3 + nx, y0 + dy * 0.3 + ny, x0 + dx * 0.8 + nx * 0.6, y0 + dy * 0.8 + ny * 0.6, x1, y1)
        ctx.curve_to(x0 + dx * 0.8 - nx * 0.6, y0 + dy * 0.8 - ny * 0.6, x0 + dx * 0.3 - nx, y0 + dy * 0.3 - ny, x0, y0)
        ctx.close_path()
        g = cairo.LinearGradient(x0, y0, x1, y1)
        g.add_color_stop_rgb(0, *hexrgb(0x5CAA62)[:3])
        g.add_color_stop_rgb(1, *hexrgb(0x9ED48A)[:3])
        ctx.set_source(g)
        ctx.fill_preserve()
        ctx.set_source_rgba(*LEAF_OUT)
        ctx.set_line_width(T * 0.9)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()


def pose_idee(ctx, cx):
    draw_bulb(ctx, cx + 84, 58)
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    arm = Limb().stroke([(cx + 86, 222), (cx + 114, 206), (cx + 122, 178)], 22)
    fist(arm, cx + 122, 170, 15)
    finger(arm, cx + 122, 164, cx + 124, 140, 10)
    arm.draw(ctx, body_paint(cx))
    draw_body(ctx, cx, blush=1.1)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, gaze=(3, -4), scale=1.08)
    draw_brows(ctx, cx, (-11, 2))
    draw_mouth(ctx, cx, "open")


def pose_boude(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx, blush=1.3)
    draw_eyes(ctx, cx, gaze=(-7, 1), lid=(0.38, 4))
    draw_brows(ctx, cx, (3, 7))
    draw_mouth(ctx, cx, "pout", dx=-4)
    # arms crossed over the belly, hands tucked away
    back = Limb().stroke([(cx - 92, 232), (cx - 56, 272), (cx + 40, 256)], 24)
    back.draw(ctx, body_paint(cx), cx)
    front = Limb().stroke([(cx + 92, 232), (cx + 56, 284), (cx - 44, 270)], 24)
    front.disc(cx - 46, 268, 15)
    front.draw(ctx, body_paint(cx), cx)
    # a small grumpy cloud
    ctx.save()
    ctx.translate(cx - 104, 96)
    puffs = ((0, 2, 12), (13, -6, 14), (27, 1, 12), (14, 6, 11))
    for grow, col in ((2.2, 0x3B3F56), (0, 0x737892)):
        for x, y, r in puffs:
            ctx.new_path()
            ctx.arc(x, y, r + grow, 0, 2 * math.pi)
            ctx.set_source_rgba(*hexrgb(col))
            ctx.fill()
    ctx.new_path()
    for x in (2, 14, 26):
        ctx.move_to(x + 2, 21)
        ctx.line_to(x - 2, 31)
    ctx.set_source_rgba(*hexrgb(0x7CC3F0))
    ctx.set_line_width(2.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.restore()


def pose_coeur(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx, blush=1.2)
    draw_eyes(ctx, cx, "closed")
    draw_brows(ctx, cx, (-4, 3))
    draw_mouth(ctx, cx, "smile")
    draw_heart(ctx, cx, 268, 40)
    for sx in (-1, 1):
        arm = Limb().stroke([(cx + sx * 90, 232), (cx + sx * 70, 266), (cx + sx * 44, 270)], 21)
        arm.disc(cx + sx * 40, 268, 13)
        arm.draw(ctx, body_paint(cx), cx)
    draw_heart(ctx, cx + 96, 112, 12, 2.2)
    draw_heart(ctx, cx - 110, 142, 8, 1.8)


def pose_confiant(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    for sx in (-1, 1):
        arm = Limb().stroke([(cx + sx * 86, 212), (cx + sx * 124, 236), (cx + sx * 96, 266)], 22)
        fist(arm, cx + sx * 92, 268, 14)
        arm.draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, gaze=(0, -1), lid=(0.3, -3))
    draw_brows(ctx, cx, (-7, 4), (-11, 1))
    draw_mouth(ctx, cx, "smirk")
    sparkle(ctx, cx - 118, 126, 9)


def pose_toi(ctx, cx):
    draw_sprout(ctx, cx)
    draw_feet(ctx, cx)
    draw_body(ctx, cx)
    rest_arm(cx, -1).draw(ctx, body_paint(cx), cx)
    draw_eyes(ctx, cx, "open", "happy", gaze=(0, 1))
    draw_brows(ctx, cx, (-7, 3), (-3, 1))
    draw_mouth(ctx, cx, "grin", dx=-10)
    # pointing at the viewer: the arm comes forward, the fist is close to us
    # and the index finger is seen end-on, its nail towards the top
    arm = Limb().stroke([(cx + 92, 230), (cx + 90, 272), (cx + 64, 278)], 26)
    fist(arm, cx + 48, 270, 26)
    finger(arm, cx + 70, 262, cx + 72, 248, 12)  # thumb along the side
    arm.draw(ctx, body_paint(cx), cx)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(3):  # the curled fingers
        ctx.new_path()
        ctx.arc(cx + 46 + i * 1.5, 276 + i * 6, 14 - i * 1.5, math.radians(20), math.radians(150))
        ctx.set_source_rgba(*OUT[:3], 0.55)
        ctx.set_line_width(1.8)
        ctx.stroke()
    tip = Limb().disc(cx + 36, 252, 14.5)
    tip.draw(ctx, body_paint(cx), cx)
    ellipse(ctx, cx + 36, 245.5, 7.5, 5)
    ctx.set_source_rgba(1, 0.9, 0.82, 1)
    ctx.fill_preserve()
    ctx.set_source_rgba(*OUT[:3], 0.6)
    ctx.set_line_width(1.4)
    ctx.stroke()
    # lines bursting round the fingertip
    for a in (-150, -110, -70):
        r = math.radians(a)
        ctx.move_to(cx + 36 + math.cos(r) * 25, 252 + math.sin(r) * 25)
        ctx.line_to(cx + 36 + math.cos(r) * 34, 252 + math.sin(r) * 34)
        ctx.set_source_rgba(1, 0.97, 0.9, 0.95)
        ctx.set_line_width(5)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*hexrgb(0xE58F4C))
        ctx.set_line_width(2.4)
        ctx.stroke()


POSES = {
    "salut": (pose_salut, 340),
    "presente": (pose_presente, 344),
    "chut": (pose_chut, 252),
    "reflexion": (pose_reflexion, 284),
    "joie": (pose_joie, 300),
    "pouce": (pose_pouce, 310),
    "victoire": (pose_victoire, 310),
    "cool": (pose_cool, 280),
    "paix": (pose_paix, 300),
    "ennui": (pose_ennui, 250),
    "idee": (pose_idee, 300),
    "boude": (pose_boude, 264),
    "coeur": (pose_coeur, 260),
    "confiant": (pose_confiant, 286),
    "toi": (pose_toi, 252),
}


def drawn_at(fn, width, scale):
    def draw(ctx):
        ctx.scale(scale, scale)
        fn(ctx, width / 2)
    return draw


def main():
    for name, (fn, width) in POSES.items():
        rgba = draw_rgba(round(width * SCALE), round(H * SCALE), drawn_at(fn, width, SCALE), ss=2)
        # nothing may be cut off by the canvas, except the feet by the ground
        edges = max(rgba[:, 0, 3].max(), rgba[:, -1, 3].max(), rgba[0, :, 3].max())
        assert edges == 0, "%s: the drawing touches the edge of its canvas" % name
        save_png(asset("poses", name + ".png"), rgba)
        print("poses/%s.png %dx%d" % (name, rgba.shape[1], rgba.shape[0]))


if __name__ == "__main__":
    main()
