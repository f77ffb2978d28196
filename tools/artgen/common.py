"""Small SVG building blocks shared by every art module: colours, gradients, shadows, text."""

import math

FONT = "Comfortaa"

# Farm palette.
WOOD = "#c98a4b"
WOOD_LIGHT = "#e8b877"
WOOD_DARK = "#7a4620"
WOOD_EDGE = "#5a3214"
CREAM = "#fff3d6"
CREAM_DARK = "#f0d9a8"
LEAF = "#6cbf3c"
LEAF_DARK = "#3d8a22"
LEAF_LIGHT = "#a6e06a"
BROWN_TEXT = "#753617"
SKY = "#8fd3f4"


def hex_to_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb_to_hex(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(c1, c2, t):
    a, b = hex_to_rgb(c1), hex_to_rgb(c2)
    return rgb_to_hex(*[a[i] + (b[i] - a[i]) * t for i in range(3)])


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def f(v):
    """Formats a number compactly and deterministically."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))


def radial(id_, stops, cx="38%", cy="32%", r="70%", fx=None, fy=None):
    fx = fx or cx
    fy = fy or cy
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, (' stop-opacity="%s"' % a) if a is not None else "")
                for o, c, a in [(st + (None,))[:3] for st in stops])
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>' % (id_, cx, cy, r, fx, fy, s)


def linear(id_, stops, x1="0%", y1="0%", x2="0%", y2="100%"):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (o, c, (' stop-opacity="%s"' % a) if a is not None else "")
                for o, c, a in [(st + (None,))[:3] for st in stops])
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (id_, x1, y1, x2, y2, s)


def blur(id_, sd):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (id_, f(sd)))


def drop_shadow(id_, sd=4, dy=4, opacity=0.35):
    return ('<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/><feOffset dy="%s" result="o"/>'
            '<feComponentTransfer><feFuncA type="linear" slope="%s"/></feComponentTransfer>'
            '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>' % (id_, f(sd), f(dy), f(opacity)))


def text(x, y, s, size, fill="#ffffff", stroke=None, sw=0, anchor="middle", weight="bold", extra=""):
    st = ""
    if stroke:
        st = ' stroke="%s" stroke-width="%s" stroke-linejoin="round" paint-order="stroke"' % (stroke, f(sw))
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return ('<text x="%s" y="%s" text-anchor="%s" font-family="%s" font-weight="%s" font-size="%s" fill="%s"%s %s>%s</text>'
            % (f(x), f(y), anchor, FONT, weight, f(size), fill, st, extra, s))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly(pts):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in pts)


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90, round_=0.35):
    """A star with softly rounded tips, as a cubic path."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    m = len(pts)
    d = []
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_, p1[1] + (p0[1] - p1[1]) * round_)
        b = (p1[0] + (p2[0] - p1[0]) * round_, p1[1] + (p2[1] - p1[1]) * round_)
        d.append(("M" if i == 0 else "L") + "%s,%s" % (f(a[0]), f(a[1])))
        d.append("Q%s,%s %s,%s" % (f(p1[0]), f(p1[1]), f(b[0]), f(b[1])))
    return " ".join(d) + " Z"


def blob_path(cx, cy, r, n, rng, jitter=0.18, phase=0.0):
    """A closed smooth irregular blob (splats, clouds, puddles)."""
    pts = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        rr = r * (1 + rng.uniform(-jitter, jitter))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth_closed(pts)


def smooth_closed(pts, tension=0.5):
    """Catmull-Rom through the points, closed, as cubic Beziers."""
    n = len(pts)
    d = "M%s,%s" % (f(pts[0][0]), f(pts[0][1]))
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d + " Z"


def wood_panel(x, y, w, h, r, uid, border=10, plank_lines=True, light=WOOD_LIGHT, mid=WOOD, dark=WOOD_DARK):
    """A rounded wooden board with a darker rim, grain lines and a top highlight. Returns (defs, body)."""
    defs = linear("wg" + uid, [("0%", light), ("55%", mid), ("100%", darken(mid, 0.12))])
    defs += linear("wr" + uid, [("0%", darken(mid, 0.05)), ("100%", dark)])
    body = '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#wr%s)" stroke="%s" stroke-width="3"/>' % (
        f(x), f(y), f(w), f(h), f(r), uid, WOOD_EDGE)
    ix, iy, iw, ih, ir = x + border, y + border, w - 2 * border, h - 2 * border, max(2, r - border * 0.7)
    body += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#wg%s)"/>' % (f(ix), f(iy), f(iw), f(ih), f(ir), uid)
    if plank_lines and ih > 60:
        n = max(1, int(ih // 70))
        for i in range(1, n + 1):
            ly = iy + ih * i / (n + 1)
            body += '<path d="M%s,%s h%s" stroke="%s" stroke-width="3" stroke-opacity="0.35" stroke-linecap="round"/>' % (
                f(ix + ir * 0.5), f(ly), f(iw - ir), dark)
    body += '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#ffffff" fill-opacity="0.22"/>' % (
        f(ix + 6), f(iy + 4), f(iw - 12), f(min(ih * 0.28, 40)), f(max(2, ir - 4)))
    return defs, body


def pill_button(w, h, base, uid, label=None, label_size=None, icon_body=""):
    """A glossy rounded button with a darker lip underneath and a top shine."""
    r = h / 2.0 - 4
    defs = linear("bg" + uid, [("0%", lighten(base, 0.35)), ("55%", base), ("100%", darken(base, 0.15))])
    defs += drop_shadow("bs" + uid, 3, 4, 0.35)
    body = '<g filter="url(#bs%s)">' % uid
    body += '<rect x="4" y="8" width="%s" height="%s" rx="%s" fill="%s"/>' % (f(w - 8), f(h - 16), f(r), darken(base, 0.35))
    body += '<rect x="4" y="3" width="%s" height="%s" rx="%s" fill="url(#bg%s)" stroke="%s" stroke-width="3"/>' % (
        f(w - 8), f(h - 16), f(r), uid, darken(base, 0.4))
    body += '<rect x="%s" y="8" width="%s" height="%s" rx="%s" fill="#ffffff" fill-opacity="0.35"/>' % (
        f(r * 0.6 + 4), f(w - 8 - r * 1.2), f((h - 16) * 0.3), f((h - 16) * 0.15))
    body += icon_body
    if label:
        body += text(w / 2, h * 0.5 + (label_size or h * 0.35) * 0.3, label, label_size or h * 0.38, "#ffffff",
                     darken(base, 0.45), 6)
    body += "</g>"
    return defs, body


def round_button(d, base, uid, icon_body=""):
    """A round glossy button with a wooden ring."""
    c = d / 2.0
    defs = radial("rb" + uid, [("0%", lighten(base, 0.45)), ("60%", base), ("100%", darken(base, 0.2))], "40%", "30%", "75%")
    defs += drop_shadow("rs" + uid, 3, 4, 0.4)
    body = '<g filter="url(#rs%s)">' % uid
    body += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (f(c), f(c), f(c - 5), WOOD, WOOD_EDGE)
    body += '<circle cx="%s" cy="%s" r="%s" fill="url(#rb%s)" stroke="%s" stroke-width="2"/>' % (
        f(c), f(c), f(c - 13), uid, darken(base, 0.35))
    body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" fill-opacity="0.35"/>' % (
        f(c), f(c - (c - 13) * 0.5), f((c - 13) * 0.65), f((c - 13) * 0.32))
    body += icon_body + "</g>"
    return defs, body


def heart_path(cx, cy, s):
    """A heart of about 2s wide centred on (cx, cy)."""
    return ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        f(cx), f(cy + s * 0.95),
        f(cx - s * 0.3), f(cy + s * 0.7), f(cx - s), f(cy + s * 0.2), f(cx - s), f(cy - s * 0.3),
        f(cx - s), f(cy - s * 0.85), f(cx - s * 0.2), f(cy - s * 1.0), f(cx), f(cy - s * 0.45),
        f(cx + s * 0.2), f(cy - s * 1.0), f(cx + s), f(cy - s * 0.85), f(cx + s), f(cy - s * 0.3),
        f(cx + s), f(cy + s * 0.2), f(cx + s * 0.3), f(cy + s * 0.7), f(cx), f(cy + s * 0.95)))


def gem_shape(cx, cy, s, uid, base="#36c3ff"):
    """A cut gem (drop gem, gem icons). Returns (defs, body)."""
    defs = linear("gm" + uid, [("0%", lighten(base, 0.5)), ("100%", darken(base, 0.35))], "0%", "0%", "100%", "100%")
    top = cy - s * 0.55
    mid = cy - s * 0.15
    bot = cy + s * 0.9
    pts_outline = [(cx - s * 0.55, top), (cx + s * 0.55, top), (cx + s, mid), (cx, bot), (cx - s, mid)]
    body = '<polygon points="%s" fill="url(#gm%s)" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
        poly(pts_outline), uid, darken(base, 0.55), f(max(2, s * 0.06)))
    facets = [
        ([(cx - s * 0.55, top), (cx - s * 0.2, mid), (cx - s, mid)], lighten(base, 0.45)),
        ([(cx - s * 0.55, top), (cx + s * 0.55, top), (cx + s * 0.2, mid), (cx - s * 0.2, mid)], lighten(base, 0.7)),
        ([(cx + s * 0.55, top), (cx + s, mid), (cx + s * 0.2, mid)], lighten(base, 0.2)),
        ([(cx - s, mid), (cx - s * 0.2, mid), (cx, bot)], base),
        ([(cx - s * 0.2, mid), (cx + s * 0.2, mid), (cx, bot)], lighten(base, 0.3)),
        ([(cx + s * 0.2, mid), (cx + s, mid), (cx, bot)], darken(base, 0.2)),
    ]
    for pts, col in facets:
        body += '<polygon points="%s" fill="%s" fill-opacity="0.8" stroke="%s" stroke-opacity="0.5" stroke-width="%s" stroke-linejoin="round"/>' % (
            poly(pts), col, darken(base, 0.4), f(max(1, s * 0.025)))
    body += '<path d="M%s,%s l%s,%s" stroke="#ffffff" stroke-width="%s" stroke-linecap="round" stroke-opacity="0.9"/>' % (
        f(cx - s * 0.45), f(top + s * 0.12), f(s * 0.2), f(0), f(s * 0.08))
    body += sparkle(cx + s * 0.5, top + s * 0.05, s * 0.28)
    return defs, body


def sparkle(x, y, r, col="#ffffff", op=0.95):
    """A four-pointed twinkle."""
    return '<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="%s" fill-opacity="%s"/>' % (
        f(x), f(y - r), f(x + r * 0.15), f(y - r * 0.15), f(x + r), f(y), f(x + r * 0.15), f(y + r * 0.15), f(x), f(y + r),
        f(x - r * 0.15), f(y + r * 0.15), f(x - r), f(y), f(x - r * 0.15), f(y - r * 0.15), f(x), f(y - r), col, f(op))
