"""Country shapes from Natural Earth (the TopoJSON files of the npm package
world-atlas) and the drawing of soft, lit maps with cairo: the sea, the land
raised by a shadow, one country shaded in its region, and places marked."""
import json
import math
import os

import cairo
import numpy as np

_topologies = {}


def _topology(res, sources):
    if res not in _topologies:
        with open(os.path.join(sources, "world-atlas", "countries-%s.json" % res)) as f:
            _topologies[res] = _decode(json.load(f))
    return _topologies[res]


def _decode(topo):
    """Country name -> list of polygons, each a list of rings of (lon, lat)."""
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        pts = []
        for dx, dy in arc:
            x += dx
            y += dy
            pts.append((x * sx + tx, y * sy + ty))
        arcs.append(pts)

    def ring(indexes):
        pts = []
        for i in indexes:
            a = arcs[i] if i >= 0 else arcs[~i][::-1]
            pts.extend(a if not pts else a[1:])
        return pts

    countries = {}
    for g in topo["objects"]["countries"]["geometries"]:
        if g["type"] == "Polygon":
            polys = [[ring(r) for r in g["arcs"]]]
        elif g["type"] == "MultiPolygon":
            polys = [[ring(r) for r in p] for p in g["arcs"]]
        else:
            continue
        countries.setdefault(g["properties"]["name"], []).extend(polys)
    return countries


def countries(sources, res="50m"):
    return _topology(res, sources)


def _area(ring):
    a = 0.0
    for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]):
        a += x0 * y1 - x1 * y0
    return abs(a) / 2


def main_bbox(polys, reach=14.0):
    """The box of a country's main land: its largest polygon and the others
    whose points lie within `reach` degrees of it (so that far overseas parts
    do not widen the view)."""
    big = max(polys, key=lambda p: _area(p[0]))
    bx = [x for x, _ in big[0]]
    by = [y for _, y in big[0]]
    x0, x1, y0, y1 = min(bx), max(bx), min(by), max(by)
    for p in polys:
        xs = [x for x, _ in p[0]]
        ys = [y for _, y in p[0]]
        if min(xs) > x1 + reach or max(xs) < x0 - reach or min(ys) > y1 + reach or max(ys) < y0 - reach:
            continue
        x0, x1, y0, y1 = min(x0, min(xs)), max(x1, max(xs)), min(y0, min(ys)), max(y1, max(ys))
    return x0, y0, x1, y1


class View:
    """An equirectangular view, widened by cos(latitude) at its centre, that
    maps a (lon, lat) box onto a w x h canvas."""

    def __init__(self, box, w, h, margin=0.0):
        lon0, lat0, lon1, lat1 = box
        self.clon = (lon0 + lon1) / 2
        self.clat = (lat0 + lat1) / 2
        self.k = math.cos(math.radians(max(-70.0, min(70.0, self.clat))))
        bw = (lon1 - lon0) * self.k
        bh = lat1 - lat0
        self.s = min(w * (1 - 2 * margin) / bw, h * (1 - 2 * margin) / bh)
        self.w, self.h = w, h

    def lon(self, lon):
        d = lon - self.clon
        if d > 180:
            d -= 360
        elif d < -180:
            d += 360
        return d

    def __call__(self, lon, lat):
        return self.w / 2 + self.lon(lon) * self.k * self.s, self.h / 2 - (lat - self.clat) * self.s

    def box(self):
        """The (lon, lat) box that the canvas shows."""
        half_lon = self.w / 2 / (self.k * self.s)
        half_lat = self.h / 2 / self.s
        return self.clon - half_lon, self.clat - half_lat, self.clon + half_lon, self.clat + half_lat


def region_box(polys, aspect, share=0.5, min_span=6.0):
    """A view box centred on a country that it fills to about `share` of the
    canvas, with the canvas aspect ratio (width over height)."""
    x0, y0, x1, y1 = main_bbox(polys)
    if x1 - x0 > 180:  # across the antimeridian: measure from the east side
        xs = [x % 360 for p in polys for x, _ in p[0]]
        x0, x1 = min(xs), max(xs)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    k = math.cos(math.radians(max(-70.0, min(70.0, cy))))
    w = max((x1 - x0) * k, min_span) / share
    h = max(y1 - y0, min_span) / share
    if w / h < aspect:
        w = h * aspect
    else:
        h = w / aspect
    return cx - w / k / 2, cy - h / 2, cx + w / k / 2, cy + h / 2


def _path(ctx, view, polys):
    for poly in polys:
        for ring in poly:
            prev = None
            for lon, lat in ring:
                x, y = view(lon, lat)
                d = view.lon(lon)
                # A jump across the antimeridian (seen from the view's centre)
                # starts a new piece.
                if prev is None or abs(d - prev) > 180:
                    ctx.move_to(x, y)
                else:
                    ctx.line_to(x, y)
                prev = d
            ctx.close_path()


def _visible(view, polys):
    lon0, lat0, lon1, lat1 = view.box()
    pad = 20
    out = []
    for p in polys:
        lats = [y for _, y in p[0]]
        if max(lats) < lat0 - pad or min(lats) > lat1 + pad:
            continue
        lons = [view.lon(x) + view.clon for x, _ in p[0]]
        if max(lons) < lon0 - pad or min(lons) > lon1 + pad:
            continue
        out.append(p)
    return out


def mask(view, polys, ss=1):
    """Coverage of the polygons as a float array h x w in [0, 1]."""
    w, h = view.w * ss, view.h * ss
    surf = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    ctx = cairo.Context(surf)
    ctx.scale(ss, ss)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    _path(ctx, view, _visible(view, polys))
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.fill()
    surf.flush()
    a = np.ndarray((h, surf.get_stride()), dtype=np.uint8, buffer=surf.get_data())[:, :w].astype(np.float32) / 255
    if ss > 1:
        a = a.reshape(view.h, ss, view.w, ss).mean(axis=(1, 3))
    return a


def borders(view, all_polys, width=1.2, ss=2):
    """Coverage of the outlines of every country (thin lines)."""
    w, h = view.w * ss, view.h * ss
    surf = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    ctx = cairo.Context(surf)
    ctx.scale(ss, ss)
    for polys in all_polys:
        _path(ctx, view, _visible(view, polys))
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.stroke()
    surf.flush()
    a = np.ndarray((h, surf.get_stride()), dtype=np.uint8, buffer=surf.get_data())[:, :w].astype(np.float32) / 255
    return a.reshape(view.h, ss, view.w, ss).mean(axis=(1, 3))
