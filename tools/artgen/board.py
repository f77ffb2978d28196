"""Board art: floor tiles, border walls, obstacles, keys, plants, gems, powerups, links and score digits."""

import math
import random

from common import (darken, lighten, mix, f, svg, radial, linear, blur, drop_shadow, text, poly, smooth_closed,
                    blob_path, sparkle, star_points, rounded_star_path, gem_shape, WOOD, WOOD_DARK, WOOD_EDGE, FONT)
import rororo


def tile(n):
    base = "#b7dd78" if n == 1 else "#9fcc62"
    rng = random.Random(n)
    defs = radial("tg", [("0%", lighten(base, 0.25)), ("100%", darken(base, 0.06))], "40%", "35%", "80%")
    s = '<rect x="2" y="2" width="176" height="176" rx="16" fill="url(#tg)" stroke="%s" stroke-width="3"/>' % darken(base, 0.25)
    for _ in range(9):
        x, y = rng.uniform(24, 156), rng.uniform(24, 156)
        s += '<path d="M%s,%s q-3,-9 -6,-12 M%s,%s q1,-10 4,-14 M%s,%s q4,-7 9,-9" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round" stroke-opacity="0.45"/>' % (
            f(x), f(y), f(x), f(y), f(x), f(y), darken(base, 0.3))
    s += '<rect x="10" y="8" width="160" height="30" rx="12" fill="#ffffff" fill-opacity="0.16"/>'
    return svg(180, 180, s, defs)


THEMES = {
    "": {"fill": "#7b4a26", "dot": "#5e3519", "rim": "#58a82e", "rim_dark": "#2f6b14", "rim_light": "#9edb5c"},
    "-volcano": {"fill": "#3b2f33", "dot": "#251c20", "rim": "#ff7a1a", "rim_dark": "#a8300a", "rim_light": "#ffd04a"},
    "-desert": {"fill": "#d9a760", "dot": "#b9823f", "rim": "#e9c98a", "rim_dark": "#9a6a2e", "rim_light": "#fff0c2"},
}


def bounds(sides, theme):
    """An out-of-play cell: packed soil (or basalt, or sand) with a raised rim on each side facing the board."""
    t = THEMES[theme]
    rng = random.Random(len(theme) * 31 + len(sides))
    S = 184
    s = '<rect x="0" y="0" width="184" height="184" fill="%s"/>' % t["fill"]
    for _ in range(16):
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" fill-opacity="0.8"/>' % (
            f(rng.uniform(8, 176)), f(rng.uniform(8, 176)), f(rng.uniform(3, 9)), f(rng.uniform(2, 6)), t["dot"])
    if theme == "-volcano":
        s += '<path d="M30,150 L60,120 L74,132 L110,96 M120,40 L140,64 L162,58" fill="none" stroke="#ff6a00" stroke-width="3" stroke-opacity="0.7" stroke-linecap="round"/>'
    if theme == "-desert":
        s += '<path d="M10,60 q40,-14 80,0 t80,0 M10,130 q40,-14 80,0 t80,0" fill="none" stroke="#f4d39a" stroke-width="4" stroke-opacity="0.8"/>'
    if sides:
        # A rounded frame whose absent sides lie outside the cell: adjacent present sides meet in a rounded corner.
        out = 40
        x0 = 14 if "left" in sides else -out
        x1 = S - 14 if "right" in sides else S + out
        y0 = 14 if "top" in sides else -out
        y1 = S - 14 if "bottom" in sides else S + out
        rect = '<rect x="%s" y="%s" width="%s" height="%s" rx="34" fill="none" stroke="%%s" stroke-width="%%s"/>' % (
            f(x0), f(y0), f(x1 - x0), f(y1 - y0))
        defs = '<clipPath id="cc"><rect x="0" y="0" width="184" height="184"/></clipPath>' + blur("rb", 3)
        s += '<g clip-path="url(#cc)">'
        s += '<g filter="url(#rb)" opacity="0.5">' + (rect % ("#000000", 34)).replace('x="', 'transform="translate(0,3)" x="', 1) + '</g>'
        s += rect % (t["rim_dark"], 30)
        s += rect % (t["rim"], 22)
        s += (rect % (t["rim_light"], 6)).replace('stroke-width="6"', 'stroke-width="6" stroke-opacity="0.8" stroke-dasharray="18 10"')
        s += '</g>'
        return svg(S, S, s, defs)
    return svg(S, S, s)


BOUNDS_SIDES = [[], ["all"], ["top"], ["bottom"], ["left"], ["right"], ["top", "bottom"], ["left", "right"],
                ["top", "left"], ["top", "right"], ["bottom", "left"], ["bottom", "right"], ["top", "left", "right"],
                ["bottom", "left", "right"], ["top", "bottom", "left"], ["top", "bottom", "right"]]


def bounds_name(sides):
    return "bounds" + "".join("_" + x for x in sides)


def bounds_svg(sides, theme):
    real = ["top", "bottom", "left", "right"] if sides == ["all"] else sides
    return bounds(real, theme)


def rock(level):
    rng = random.Random(7)
    defs = radial("rg", [("0%", "#d7d9de"), ("60%", "#9da3ad"), ("100%", "#5d636e")], "38%", "30%", "75%") + blur("sh", 4)
    outline = "M28,120 C18,92 30,58 58,44 C80,30 116,32 136,52 C156,72 160,108 148,130 C136,150 100,158 72,154 C48,150 34,140 28,120 Z"
    s = '<ellipse cx="90" cy="158" rx="62" ry="10" fill="#000" fill-opacity="0.35" filter="url(#sh)"/>'
    s += '<path d="%s" fill="url(#rg)" stroke="#3f444d" stroke-width="5" stroke-linejoin="round"/>' % outline
    s += '<path d="M60,62 C72,52 92,48 108,52" fill="none" stroke="#ffffff" stroke-width="7" stroke-opacity="0.5" stroke-linecap="round"/>'
    s += '<ellipse cx="120" cy="118" rx="14" ry="8" fill="#7c838e" fill-opacity="0.6"/><ellipse cx="62" cy="128" rx="9" ry="5" fill="#7c838e" fill-opacity="0.6"/>'
    s += '<path d="M92,40 l-2,10 M136,100 l10,-4" stroke="#5a6a3a" stroke-width="0"/>'
    # Moss on top of an untouched rock.
    if level == 1:
        s += '<path d="M56,48 C66,36 84,32 98,38 C104,44 88,48 80,48 C72,52 60,54 56,48 Z" fill="#6fb83a" stroke="#2f6b14" stroke-width="2.5"/>'
    if level >= 2:
        s += '<path d="M92,36 L86,66 L102,86 L90,114" fill="none" stroke="#2e3238" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
        s += '<path d="M102,86 L128,92" fill="none" stroke="#2e3238" stroke-width="4" stroke-linecap="round"/>'
    if level >= 3:
        s += '<path d="M30,100 L58,98 L70,120 L62,150" fill="none" stroke="#2e3238" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
        s += '<path d="M150,116 L122,120 L114,146" fill="none" stroke="#2e3238" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
        s += '<path d="M132,50 L146,40 L156,60 Z" fill="#8c929c" stroke="#3f444d" stroke-width="3"/>'
    return svg(180, 180, s, defs)


def weed():
    rng = random.Random(11)
    defs = linear("lg", [("0%", "#8fd14f"), ("100%", "#2f7a1a")]) + blur("sh", 4)
    s = '<ellipse cx="90" cy="160" rx="58" ry="9" fill="#000" fill-opacity="0.35" filter="url(#sh)"/>'
    leaves = [(-62, 70), (-35, 88), (-10, 96), (15, 94), (40, 86), (64, 68)]
    for ang, ln in leaves:
        a = math.radians(ang - 90)
        tx, ty = 90 + ln * math.cos(a) * 0.9, 150 + ln * math.sin(a) * 1.1
        nx, ny = -math.sin(a) * 16, math.cos(a) * 16
        d = "M90,150 Q%s,%s %s,%s Q%s,%s 90,150 Z" % (f((90 + tx) / 2 + nx), f((150 + ty) / 2 + ny), f(tx), f(ty),
                                                       f((90 + tx) / 2 - nx), f((150 + ty) / 2 - ny))
        s += '<path d="%s" fill="url(#lg)" stroke="#1f5210" stroke-width="3" stroke-linejoin="round"/>' % d
        s += '<path d="M90,150 L%s,%s" stroke="#1f5210" stroke-width="2" stroke-opacity="0.5"/>' % (f(tx * 0.9 + 9), f(ty * 0.9 + 15))
        # Thorny teeth.
        for k in (0.45, 0.7):
            px, py = 90 + (tx - 90) * k, 150 + (ty - 150) * k
            s += '<path d="M%s,%s l%s,%s" stroke="#1f5210" stroke-width="3" stroke-linecap="round"/>' % (
                f(px + nx * 0.55), f(py + ny * 0.55), f(nx * 0.4), f(ny * 0.4))
    # A thistle flower on top and two mean little eyes.
    s += '<path d="M90,150 L90,44" stroke="#2f7a1a" stroke-width="7" stroke-linecap="round"/>'
    s += '<ellipse cx="90" cy="50" rx="20" ry="16" fill="#4f9a2a" stroke="#1f5210" stroke-width="3"/>'
    for i in range(9):
        a = math.radians(-160 + i * 17.5)
        s += '<path d="M90,42 L%s,%s" stroke="#c65ad6" stroke-width="5" stroke-linecap="round"/>' % (
            f(90 + 26 * math.cos(a)), f(38 + 26 * math.sin(a)))
    s += '<circle cx="82" cy="100" r="7" fill="#fff" stroke="#1f3a10" stroke-width="2"/><circle cx="98" cy="100" r="7" fill="#fff" stroke="#1f3a10" stroke-width="2"/>'
    s += '<circle cx="83" cy="102" r="3.5" fill="#1a1a1a"/><circle cx="97" cy="102" r="3.5" fill="#1a1a1a"/>'
    s += '<path d="M74,90 L88,95 M106,90 L92,95" stroke="#1f3a10" stroke-width="3.5" stroke-linecap="round"/>'
    return svg(180, 180, s, defs)


def web():
    S = 184
    c = 92
    s = '<circle cx="92" cy="92" r="84" fill="#ffffff" fill-opacity="0.12"/>'
    spokes = 10
    for i in range(spokes):
        a = math.radians(i * 360 / spokes + 9)
        s += '<path d="M92,92 L%s,%s" stroke="#f4f8ff" stroke-width="3" stroke-opacity="0.9"/>' % (
            f(c + 92 * math.cos(a)), f(c + 92 * math.sin(a)))
    for r in (18, 34, 50, 66, 82):
        pts = []
        for i in range(spokes + 1):
            a = math.radians(i * 360 / spokes + 9)
            pts.append((c + r * math.cos(a), c + r * math.sin(a)))
        d = "M%s,%s" % (f(pts[0][0]), f(pts[0][1]))
        for i in range(1, len(pts)):
            mx, my = (pts[i - 1][0] + pts[i][0]) / 2, (pts[i - 1][1] + pts[i][1]) / 2
            d += " Q%s,%s %s,%s" % (f(c + (mx - c) * 0.86), f(c + (my - c) * 0.86), f(pts[i][0]), f(pts[i][1]))
        s += '<path d="%s" fill="none" stroke="#5d6f8a" stroke-width="4.5" stroke-opacity="0.35"/>' % d
        s += '<path d="%s" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-opacity="0.95"/>' % d
    # A small spider hanging at the corner.
    s += '<path d="M140,0 L140,34" stroke="#ffffff" stroke-width="2"/>'
    for sx in (-1, 1):
        for k in range(3):
            s += '<path d="M140,%s q%s,-8 %s,6" fill="none" stroke="#2a2030" stroke-width="3" stroke-linecap="round"/>' % (
                f(38 + k * 5), f(sx * 10), f(sx * 16))
    s += '<circle cx="140" cy="44" r="10" fill="#3a2e46" stroke="#18121e" stroke-width="2"/>'
    s += '<circle cx="136" cy="42" r="3" fill="#fff"/><circle cx="144" cy="42" r="3" fill="#fff"/>'
    s += '<circle cx="136" cy="43" r="1.5" fill="#000"/><circle cx="144" cy="43" r="1.5" fill="#000"/>'
    return svg(S, S, s)


def mud():
    rng = random.Random(21)
    defs = radial("mg", [("0%", "#8a5a33"), ("80%", "#5b3518"), ("100%", "#4a2a12")], "45%", "40%", "70%")
    s = '<path d="%s" fill="url(#mg)" stroke="#35190a" stroke-width="4"/>' % blob_path(92, 96, 74, 12, rng, 0.1)
    s += '<path d="%s" fill="#a06c40" fill-opacity="0.5"/>' % blob_path(80, 84, 36, 8, rng, 0.2)
    for x, y, r in ((60, 70, 7), (118, 110, 9), (104, 70, 5), (70, 124, 6)):
        s += '<circle cx="%s" cy="%s" r="%s" fill="#7a4a26" stroke="#3b1c0a" stroke-width="2"/><circle cx="%s" cy="%s" r="%s" fill="#fff" fill-opacity="0.5"/>' % (
            x, y, r, x - r * 0.3, y - r * 0.3, f(r * 0.3))
    s += '<ellipse cx="66" cy="60" rx="20" ry="7" fill="#ffffff" fill-opacity="0.25" transform="rotate(-20 66 60)"/>'
    return svg(184, 184, s, defs)


def dirt():
    rng = random.Random(31)
    defs = linear("dg", [("0%", "#9a6336"), ("100%", "#5a3216")]) + blur("sh", 3)
    d = "M4,70 C10,36 40,20 70,26 C86,10 116,12 130,28 C158,22 186,42 186,72 L186,126 L4,126 Z"
    s = '<path d="%s" fill="url(#dg)" stroke="#3b1e0a" stroke-width="4" stroke-linejoin="round"/>' % d
    for _ in range(14):
        x, y = rng.uniform(18, 172), rng.uniform(46, 118)
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#3f220c" fill-opacity="0.45"/>' % (f(x), f(y), f(rng.uniform(3, 8)), f(rng.uniform(2, 5)))
    for x, y in ((40, 60), (120, 50), (150, 90)):
        s += '<ellipse cx="%s" cy="%s" rx="9" ry="6" fill="#b7b0a4" stroke="#5b544a" stroke-width="2"/>' % (x, y)
    s += '<path d="M30,34 C36,30 58,22 70,26" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="6" stroke-linecap="round"/>'
    for gx in (24, 92, 160):
        s += '<path d="M%s,%s l-6,-14 M%s,%s l0,-16 M%s,%s l6,-13" stroke="#4f9a2a" stroke-width="4" stroke-linecap="round"/>' % (
            gx, 40 if gx != 92 else 24, gx, 40 if gx != 92 else 24, gx, 40 if gx != 92 else 24)
    return svg(190, 130, s, defs)


def dirt_mask():
    """Luminance mask of a buried Rororo: white shows, black hides; the white reaches down to a mound line."""
    s = '<rect width="120" height="120" fill="#000"/>'
    s += '<path d="M4,0 L116,0 L116,56 C96,64 24,64 4,56 Z" fill="#fff"/>'
    return svg(120, 120, s)


def shovel(kind):
    col = rororo.COLOURS.get(kind, "#c98a4b")
    defs = linear("bl", [("0%", "#e9eef2"), ("100%", "#8c98a4")], "0%", "0%", "100%", "100%") + blur("sh", 4)
    s = '<g transform="rotate(-35 90 90)">'
    s += '<ellipse cx="96" cy="170" rx="40" ry="7" fill="#000" fill-opacity="0.3" filter="url(#sh)"/>'
    s += '<rect x="82" y="4" width="16" height="100" rx="7" fill="%s" stroke="%s" stroke-width="3"/>' % (
        col if kind else WOOD, darken(col, 0.5) if kind else WOOD_EDGE)
    s += '<path d="M72,14 L108,14 L104,2 L76,2 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (
        lighten(col, 0.2) if kind else "#e0a867", darken(col, 0.5) if kind else WOOD_EDGE)
    s += '<path d="M58,100 L122,100 L120,140 C118,160 102,172 90,176 C78,172 62,160 60,140 Z" fill="url(#bl)" stroke="#4a525c" stroke-width="4" stroke-linejoin="round"/>'
    s += '<path d="M70,108 L74,150" stroke="#ffffff" stroke-width="5" stroke-opacity="0.7" stroke-linecap="round"/>'
    s += '</g>'
    if kind:
        # The kind's silhouette stamped on the blade, so a shovel tells its kind without colour.
        s += '<g transform="translate(108,112) rotate(-35) scale(0.3) translate(-84,-96)"><path d="%s" fill="%s" stroke="%s" stroke-width="10"/></g>' % (
            rororo.BODY[kind], col, rororo.OUTLINES[kind])
    return svg(180, 180, s, defs)


def plant(stage):
    defs = linear("pot", [("0%", "#e07a44"), ("100%", "#a14a1e")]) + blur("sh", 4)
    s = '<ellipse cx="90" cy="168" rx="50" ry="8" fill="#000" fill-opacity="0.3" filter="url(#sh)"/>'
    s += '<path d="M50,116 L130,116 L120,166 L60,166 Z" fill="url(#pot)" stroke="#6a2a0c" stroke-width="4" stroke-linejoin="round"/>'
    s += '<rect x="44" y="106" width="92" height="18" rx="6" fill="#e8874e" stroke="#6a2a0c" stroke-width="4"/>'
    s += '<ellipse cx="90" cy="108" rx="40" ry="6" fill="#5a3216"/>'
    leaf = "#5cb82e"
    if stage == 0:
        s += '<path d="M90,108 L90,90" stroke="#3d8a22" stroke-width="5" stroke-linecap="round"/>'
        s += '<path d="M90,92 C80,80 70,84 68,90 C76,94 86,94 90,92 Z M90,92 C100,80 110,84 112,90 C104,94 94,94 90,92 Z" fill="%s" stroke="#21600e" stroke-width="2.5"/>' % leaf
    else:
        h = [0, 50, 74, 92][stage]
        s += '<path d="M90,108 C86,%s 94,%s 90,%s" fill="none" stroke="#3d8a22" stroke-width="6" stroke-linecap="round"/>' % (
            f(108 - h * 0.4), f(108 - h * 0.7), f(108 - h))
        for k in range(stage + 1):
            y = 100 - k * h / (stage + 1.2)
            side = 1 if k % 2 == 0 else -1
            s += '<path d="M90,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s 90,%s Z" fill="%s" stroke="#21600e" stroke-width="2.5"/>' % (
                f(y), f(90 + side * 10), f(y - 20), f(90 + side * 36), f(y - 18), f(90 + side * 40), f(y - 8),
                f(90 + side * 30), f(y + 2), f(90 + side * 14), f(y + 2), f(y), lighten(leaf, 0.1 * k))
        top = 108 - h
        if stage == 2:
            s += '<circle cx="90" cy="%s" r="12" fill="#9ad45a" stroke="#3d8a22" stroke-width="3"/>' % f(top)
        if stage == 3:
            for i in range(6):
                a = math.radians(i * 60)
                s += '<ellipse cx="%s" cy="%s" rx="13" ry="9" fill="#ff7fb0" stroke="#b02a62" stroke-width="2.5" transform="rotate(%s %s %s)"/>' % (
                    f(90 + 15 * math.cos(a)), f(top + 15 * math.sin(a)), f(i * 60), f(90 + 15 * math.cos(a)), f(top + 15 * math.sin(a)))
            s += '<circle cx="90" cy="%s" r="10" fill="#ffd23a" stroke="#b07a10" stroke-width="2.5"/>' % f(top)
            s += sparkle(128, top - 10, 9) + sparkle(52, top + 20, 7)
    return svg(180, 180, s, defs)


def watering_can():
    defs = linear("cn", [("0%", "#7fd0ff"), ("100%", "#2f82c4")]) + blur("sh", 4)
    s = '<ellipse cx="90" cy="160" rx="58" ry="9" fill="#000" fill-opacity="0.3" filter="url(#sh)"/>'
    s += '<path d="M118,92 L160,58 L168,66 L130,112 Z" fill="#3a8fd0" stroke="#174a78" stroke-width="4" stroke-linejoin="round"/>'
    s += '<ellipse cx="163" cy="60" rx="8" ry="12" fill="#9fdcff" stroke="#174a78" stroke-width="3" transform="rotate(40 163 60)"/>'
    s += '<path d="M56,66 C40,66 26,80 28,98 C30,112 42,118 52,118" fill="none" stroke="#174a78" stroke-width="12" stroke-linecap="round"/>'
    s += '<path d="M56,66 C40,66 26,80 28,98 C30,112 42,118 52,118" fill="none" stroke="#5ab4ee" stroke-width="6" stroke-linecap="round"/>'
    s += '<rect x="48" y="62" width="84" height="94" rx="20" fill="url(#cn)" stroke="#174a78" stroke-width="4"/>'
    s += '<path d="M58,52 C70,34 110,34 122,52" fill="none" stroke="#174a78" stroke-width="9" stroke-linecap="round"/>'
    s += '<path d="M60,74 L60,138" stroke="#ffffff" stroke-opacity="0.6" stroke-width="7" stroke-linecap="round"/>'
    s += '<path d="M82,100 C82,90 100,90 100,100 C100,110 91,116 91,120 C91,116 82,110 82,100 Z" fill="#ffffff" fill-opacity="0.8"/>'
    return svg(180, 180, s, defs)


def padlock():
    defs = linear("lk", [("0%", "#ffe07a"), ("100%", "#d39a18")]) + blur("sh", 3)
    s = '<path d="M26,56 L26,38 C26,16 74,16 74,38 L74,56" fill="none" stroke="#6b6f78" stroke-width="11"/>'
    s += '<path d="M26,56 L26,38 C26,16 74,16 74,38 L74,56" fill="none" stroke="#c9ced6" stroke-width="5"/>'
    s += '<rect x="12" y="52" width="76" height="58" rx="12" fill="url(#lk)" stroke="#7a4a08" stroke-width="4"/>'
    s += '<circle cx="50" cy="76" r="8" fill="#5a3406"/><rect x="46" y="78" width="8" height="18" rx="3" fill="#5a3406"/>'
    s += '<rect x="18" y="56" width="64" height="12" rx="6" fill="#ffffff" fill-opacity="0.35"/>'
    return svg(100, 116, s, defs)


def jewel(W=110):
    d, b = gem_shape(W / 2, W / 2 - 4, W * 0.42, "j")
    defs = d + blur("sh", 3)
    s = '<ellipse cx="%s" cy="%s" rx="%s" ry="5" fill="#000" fill-opacity="0.25" filter="url(#sh)"/>' % (f(W / 2), f(W - 8), f(W * 0.3))
    return svg(W, W, s + b, defs)


def sparkle_ring():
    """The turning selection ring behind a selected shovel."""
    defs = radial("sr", [("0%", "#fff7c0", 0.9), ("45%", "#ffe45c", 0.5), ("100%", "#ffb000", 0)], "50%", "50%", "50%")
    s = '<circle cx="100" cy="100" r="98" fill="url(#sr)"/>'
    for i in range(12):
        a = i * 30
        s += '<path d="M100,100 L%s,%s L%s,%s Z" fill="#fff6b0" fill-opacity="0.55"/>' % (
            f(100 + 96 * math.cos(math.radians(a - 5))), f(100 + 96 * math.sin(math.radians(a - 5))),
            f(100 + 96 * math.cos(math.radians(a + 5))), f(100 + 96 * math.sin(math.radians(a + 5))))
    for i in range(8):
        a = math.radians(i * 45 + 20)
        s += sparkle(100 + 74 * math.cos(a), 100 + 74 * math.sin(a), 12 if i % 2 else 8)
    return svg(200, 200, s, defs)


def special_line():
    """The line powerup: a glowing double arrow, drawn horizontal (turned for the column kind)."""
    defs = linear("sl", [("0%", "#fffbe0"), ("50%", "#ffd93a"), ("100%", "#ff9a00")], "0%", "0%", "0%", "100%") + blur("gl", 5)
    W, H = 240, 80
    arrow = "M6,40 L46,8 L46,26 L194,26 L194,8 L234,40 L194,72 L194,54 L46,54 L46,72 Z"
    s = '<path d="%s" fill="#fff3a0" fill-opacity="0.8" filter="url(#gl)"/>' % arrow
    s += '<path d="%s" fill="url(#sl)" stroke="#b85a00" stroke-width="4" stroke-linejoin="round"/>' % arrow
    s += '<path d="M52,32 L188,32" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-opacity="0.8"/>'
    return svg(W, H, s, defs)


def powerup_active(i):
    """Glowing rays behind a special Rororo; 11 frames turn the rays and pulse the glow."""
    t = (i - 1) / 11.0
    defs = radial("pa", [("0%", "#ffffff", 0.95), ("35%", "#fff06a", 0.8), ("70%", "#ffb400", 0.35), ("100%", "#ff8a00", 0)],
                  "50%", "50%", "50%")
    s = '<circle cx="110" cy="110" r="%s" fill="url(#pa)"/>' % f(100 + 6 * math.sin(2 * math.pi * t))
    for k in range(10):
        a = k * 36 + t * 36
        r = 106
        s += '<path d="M110,110 L%s,%s L%s,%s Z" fill="#fff7b0" fill-opacity="0.6"/>' % (
            f(110 + r * math.cos(math.radians(a - 6))), f(110 + r * math.sin(math.radians(a - 6))),
            f(110 + r * math.cos(math.radians(a + 6))), f(110 + r * math.sin(math.radians(a + 6))))
    return svg(220, 220, s, defs)


def powerup_area(i):
    """The square-blast powerup: a spiky orange-red burst ring that turns over 11 frames."""
    t = (i - 1) / 11.0
    defs = radial("ar", [("0%", "#ffffff", 0), ("55%", "#ff6a2a", 0.0), ("70%", "#ff5a1a", 0.9), ("100%", "#c21a00", 1)],
                  "50%", "50%", "50%")
    d = rounded_star_path(120, 120, 116, 92, 12, -90 + t * 30, 0.3)
    s = '<path d="%s" fill="url(#ar)" stroke="#8a1000" stroke-width="4"/>' % d
    s += '<path d="%s" fill="none" stroke="#ffd23a" stroke-width="3" stroke-dasharray="10 12" stroke-dashoffset="%s"/>' % (
        rounded_star_path(120, 120, 104, 86, 12, -90 + t * 30, 0.3), f(-t * 44))
    for k in range(4):
        a = math.radians(45 + 90 * k + t * 30)
        s += sparkle(120 + 108 * math.cos(a), 120 + 108 * math.sin(a), 10)
    return svg(240, 240, s, defs)


def powerup_marker(i):
    """The bonus marker and flying powerup: a twinkling star orb."""
    t = (i - 1) / 11.0
    defs = radial("po", [("0%", "#ffffff"), ("40%", "#fff27a"), ("75%", "#ffb300", 0.6), ("100%", "#ff8a00", 0)], "50%", "50%", "50%")
    defs += linear("ps", [("0%", "#fff9c8"), ("100%", "#ffb000")])
    s = '<circle cx="80" cy="80" r="%s" fill="url(#po)"/>' % f(72 + 6 * math.sin(2 * math.pi * t))
    s += '<path d="%s" fill="url(#ps)" stroke="#c06a00" stroke-width="4" transform="rotate(%s 80 80)"/>' % (
        rounded_star_path(80, 80, 44, 20, 5, -90, 0.25), f(t * 72))
    s += '<ellipse cx="70" cy="66" rx="10" ry="6" fill="#fff" fill-opacity="0.8"/>'
    for k in range(3):
        a = math.radians(k * 120 + t * 360)
        s += sparkle(80 + 58 * math.cos(a), 80 + 58 * math.sin(a), 9 + 3 * math.sin(2 * math.pi * t + k))
    return svg(160, 160, s, defs)


def stream(i):
    """A chain link: a glowing band with beads flowing towards its right end; 14 frames make one seamless loop."""
    W, H = 200, 60
    t = (i - 1) / 14.0
    defs = linear("st", [("0%", "#ffffff", 0), ("30%", "#fff6a8", 0.9), ("50%", "#ffffff", 1), ("70%", "#fff6a8", 0.9),
                         ("100%", "#ffffff", 0)], "0%", "0%", "0%", "100%") + blur("sg", 4)
    s = '<rect x="0" y="14" width="200" height="32" rx="16" fill="#ffd23a" fill-opacity="0.55" filter="url(#sg)"/>'
    s += '<rect x="0" y="20" width="200" height="20" rx="10" fill="url(#st)"/>'
    period = 50.0
    for k in range(-1, 5):
        x = k * period + t * period
        s += '<circle cx="%s" cy="30" r="7" fill="#ffffff"/><circle cx="%s" cy="30" r="11" fill="#ffe45c" fill-opacity="0.5"/>' % (f(x), f(x))
    return svg(W, H, s, defs)


def score_digit(d):
    W, H = 80, 110
    defs = drop_shadow("ds", 2, 4, 0.4) + linear("sd", [("0%", "#ffffff"), ("100%", "#ffe27a")])
    s = '<g filter="url(#ds)">' + text(40, 92, str(d), 100, "url(#sd)", "#a8460a", 14) + "</g>"
    return svg(W, H, s, defs)


# Loose particle textures.
def soft_dot(col, W=64):
    defs = radial("sd", [("0%", "#ffffff"), ("30%", col), ("100%", col, 0)], "50%", "50%", "50%")
    return svg(W, W, '<circle cx="%s" cy="%s" r="%s" fill="url(#sd)"/>' % (f(W / 2), f(W / 2), f(W / 2)), defs)


def star_particle(W=64):
    defs = radial("sp", [("0%", "#ffffff"), ("35%", "#fff3a0", 0.8), ("100%", "#ffd000", 0)], "50%", "50%", "50%")
    s = '<circle cx="32" cy="32" r="30" fill="url(#sp)"/>' + sparkle(32, 32, 30, "#ffffff") + sparkle(32, 32, 16, "#ffffff")
    return svg(W, W, s, defs)


def leaf_particle():
    s = '<path d="M6,26 C6,12 18,4 30,4 C30,18 20,28 6,26 Z" fill="#5cb82e" stroke="#21600e" stroke-width="2"/>'
    s += '<path d="M8,24 L26,8" stroke="#21600e" stroke-width="1.5"/>'
    return svg(32, 32, s)


def rock_particle():
    s = '<polygon points="6,20 12,6 26,8 28,22 16,28" fill="#9da3ad" stroke="#3f444d" stroke-width="2.5" stroke-linejoin="round"/>'
    s += '<path d="M12,10 L22,10" stroke="#fff" stroke-opacity="0.5" stroke-width="2"/>'
    return svg(32, 32, s)


def web_particle():
    s = '<path d="M4,16 Q16,10 28,16 M16,4 Q10,16 16,28 M7,7 L25,25 M25,7 L7,25" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round"/>'
    return svg(32, 32, s)


def mud_particle():
    rng = random.Random(5)
    s = '<path d="%s" fill="#6b401e" stroke="#35190a" stroke-width="2"/>' % blob_path(16, 16, 11, 7, rng, 0.3)
    s += '<circle cx="12" cy="12" r="3" fill="#fff" fill-opacity="0.35"/>'
    return svg(32, 32, s)


def snow_particle():
    defs = radial("sn", [("0%", "#ffffff"), ("60%", "#f0f8ff", 0.9), ("100%", "#d8ecff", 0)], "50%", "50%", "50%")
    return svg(32, 32, '<circle cx="16" cy="16" r="15" fill="url(#sn)"/>', defs)
