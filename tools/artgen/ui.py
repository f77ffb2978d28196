"""Interface art: bars, buttons, tabs, windows, ribbons, stars, banners, map backgrounds and launch pictures."""

import math
import random

from common import (darken, lighten, mix, f, svg, radial, linear, blur, drop_shadow, text, poly, wood_panel, pill_button,
                    round_button, heart_path, gem_shape, sparkle, rounded_star_path, blob_path, smooth_closed,
                    WOOD, WOOD_LIGHT, WOOD_DARK, WOOD_EDGE, CREAM, CREAM_DARK, LEAF, LEAF_DARK, LEAF_LIGHT, BROWN_TEXT, SKY)
import rororo
import board

GREEN = "#5cbf2a"
ORANGE = "#ff9a1a"
BLUE = "#3a9ae0"
RED = "#e8433a"
YELLOW = "#ffc83a"
PURPLE = "#9a4ad0"


def leafy_edge(x0, x1, y, rng, col=LEAF, dark=LEAF_DARK, up=True):
    s = ""
    x = x0
    while x < x1:
        w = rng.uniform(18, 30)
        h = rng.uniform(10, 18) * (-1 if up else 1)
        s += '<path d="M%s,%s Q%s,%s %s,%s" fill="%s" stroke="%s" stroke-width="2.5"/>' % (
            f(x), f(y), f(x + w / 2), f(y + h * 2), f(x + w), f(y), col, dark)
        x += w * 0.7
    return s


def bar(w, h, bottom_grass, uid):
    rng = random.Random(w + h)
    d, b = wood_panel(-20, -20 if bottom_grass else 14, w + 40, h + (6 if bottom_grass else 40), 26, uid, 12)
    s = b
    if bottom_grass:
        s += '<rect x="0" y="%s" width="%s" height="16" fill="%s"/>' % (f(h - 26), f(w), LEAF_DARK)
        s += leafy_edge(-10, w + 10, h - 14, rng, LEAF, LEAF_DARK, False)
    else:
        s = leafy_edge(-10, w + 10, 22, rng, LEAF, LEAF_DARK, True) + s
    return svg(w, h, s, d)


def button(w, h, base, uid, label=None, size=None, icon=""):
    d, b = pill_button(w, h, base, uid, label, size, icon)
    return svg(w, h, b, d)


def icon_button(dmt, base, uid, icon):
    d, b = round_button(dmt, base, uid, icon)
    return svg(dmt, dmt, b, d)


def star(W, full, uid="s", glow=False):
    c = W / 2.0
    if full:
        defs = radial("st" + uid, [("0%", "#fff7b0"), ("50%", "#ffd21f"), ("100%", "#f08a00")], "40%", "35%", "70%")
        fill, stroke = "url(#st%s)" % uid, "#a04a00"
    else:
        defs = radial("st" + uid, [("0%", "#c9a57a"), ("100%", "#7a5232")], "40%", "35%", "70%")
        fill, stroke = "url(#st%s)" % uid, "#4a2a12"
    defs += drop_shadow("sd" + uid, W * 0.03, W * 0.03, 0.35)
    s = '<g filter="url(#sd%s)"><path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>' % (
        uid, rounded_star_path(c, c * 1.04, c * 0.9, c * 0.42, 5, -90, 0.18), fill, stroke, f(W * 0.045))
    if full:
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" fill-opacity="0.55" transform="rotate(-20 %s %s)"/>' % (
            f(c * 0.78), f(c * 0.72), f(W * 0.12), f(W * 0.06), f(c * 0.78), f(c * 0.72))
    else:
        s += '<path d="%s" fill="none" stroke="#000" stroke-opacity="0.2" stroke-width="%s"/>' % (
            rounded_star_path(c, c * 1.04, c * 0.6, c * 0.28, 5, -90, 0.18), f(W * 0.03))
    s += "</g>"
    return svg(W, W, s, defs)


def window(w, h, uid, inner=CREAM):
    """A popup: a wooden frame with leaves at the corners and a cream paper inside."""
    rng = random.Random(w * 7 + h)
    d, b = wood_panel(10, 30, w - 20, h - 40, 44, uid, 26, plank_lines=False)
    d += linear("pp" + uid, [("0%", "#fffaf0"), ("100%", inner)])
    d += drop_shadow("wsh" + uid, 8, 8, 0.4)
    s = '<g filter="url(#wsh%s)">' % uid + b + "</g>"
    s += '<rect x="40" y="60" width="%s" height="%s" rx="26" fill="url(#pp%s)" stroke="%s" stroke-width="4"/>' % (
        f(w - 80), f(h - 100), uid, darken(CREAM_DARK, 0.3))
    # Nails and leafy corners.
    for x, y in ((24, 44), (w - 24, 44), (24, h - 24), (w - 24, h - 24)):
        s += '<circle cx="%s" cy="%s" r="5" fill="#5a3214"/><circle cx="%s" cy="%s" r="2" fill="#d9a36a"/>' % (f(x), f(y), f(x - 1), f(y - 1))
    for cx, cy, rot in ((30, 36, -30), (w - 30, h - 16, 150)):
        for k in range(3):
            a = rot + k * 40
            s += '<path d="M%s,%s c10,-22 34,-26 46,-14 c-10,18 -30,24 -46,14 Z" fill="%s" stroke="%s" stroke-width="3" transform="rotate(%s %s %s)"/>' % (
                f(cx), f(cy), [LEAF, LEAF_LIGHT, "#4fae2a"][k], LEAF_DARK, f(a), f(cx), f(cy))
    return svg(w, h, s, d)


def ribbon(w, h, uid, col=RED):
    d = linear("rb" + uid, [("0%", lighten(col, 0.3)), ("100%", darken(col, 0.15))]) + drop_shadow("rsh" + uid, 3, 4, 0.35)
    tail = h * 0.35
    s = '<g filter="url(#rsh%s)">' % uid
    for sx in (1, -1):
        x0 = 0 if sx == 1 else w
        s += '<path d="M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (
            f(x0), f(tail), f(x0 + sx * w * 0.16), f(tail), f(x0 + sx * w * 0.16), f(h), f(x0), f(h), f(x0 + sx * w * 0.06), f((tail + h) / 2),
            darken(col, 0.2), darken(col, 0.5))
    s += '<path d="M%s,%s L%s,%s L%s,%s L%s,%s Z" fill="%s"/>' % (
        f(w * 0.1), f(h - tail * 0.5), f(w * 0.16), f(h - 4), f(w * 0.84), f(h - 4), f(w * 0.9), f(h - tail * 0.5), darken(col, 0.5))
    s += '<path d="M%s,6 Q%s,%s %s,6 L%s,%s Q%s,%s %s,%s Z" fill="url(#rb%s)" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (
        f(w * 0.1), f(w / 2), f(-4), f(w * 0.9), f(w * 0.9), f(h - tail * 0.6), f(w / 2), f(h - tail * 0.6 - 10), f(w * 0.1), f(h - tail * 0.6),
        uid, darken(col, 0.5))
    s += '<path d="M%s,16 Q%s,8 %s,16" fill="none" stroke="#fff" stroke-opacity="0.45" stroke-width="6" stroke-linecap="round"/>' % (
        f(w * 0.16), f(w / 2), f(w * 0.84))
    s += "</g>"
    return svg(w, h, s, d)


def banner_text(w, h, line1, size, col="#ffffff", edge="#c2410c", line2=None, size2=None, uid="b", deco=True):
    d = drop_shadow("bs" + uid, 4, 6, 0.45) + linear("bt" + uid, [("0%", "#ffffff"), ("100%", lighten(col, 0.0))])
    s = '<g filter="url(#bs%s)">' % uid
    if deco:
        for x, y, r in ((w * 0.06, h * 0.25, 16), (w * 0.94, h * 0.3, 20), (w * 0.9, h * 0.82, 12), (w * 0.1, h * 0.8, 12)):
            s += sparkle(x, y, r, "#fff6a0")
    y = h * 0.62 if not line2 else h * 0.45
    s += text(w / 2, y, line1, size, "url(#bt%s)" % uid, edge, size * 0.22)
    if line2:
        s += text(w / 2, h * 0.88, line2, size2, "#ffffff", edge, size2 * 0.22)
    s += "</g>"
    return svg(w, h, s, d)


def harvora_logo(w=640, h=260):
    d = drop_shadow("ls", 4, 6, 0.45) + linear("lt", [("0%", "#fff7b0"), ("100%", "#ffb21a")])
    s = '<g filter="url(#ls)">'
    s += '<path d="M%s,%s c20,-50 70,-60 100,-40 c-20,40 -70,56 -100,40 Z" fill="%s" stroke="%s" stroke-width="5"/>' % (
        f(w * 0.72), f(h * 0.3), LEAF, LEAF_DARK)
    s += '<path d="M%s,%s c-20,-50 -70,-60 -100,-40 c20,40 70,56 100,40 Z" fill="%s" stroke="%s" stroke-width="5"/>' % (
        f(w * 0.28), f(h * 0.3), LEAF_LIGHT, LEAF_DARK)
    s += text(w / 2, h * 0.72, "Harvora", 120, "url(#lt)", "#8a3a06", 22)
    s += "</g>"
    return svg(w, h, s, d)


def moves_box():
    d, b = wood_panel(6, 10, 168, 132, 30, "mb", 12, plank_lines=False)
    s = b + '<rect x="30" y="38" width="120" height="82" rx="20" fill="#5a3214" stroke="#3a1e08" stroke-width="3"/>'
    s += text(90, 34, "MOVES", 22, "#fff3d6", "#5a3214", 5)
    return svg(180, 150, s, d)


def popup_objective():
    w, h = 1000, 340
    d, b = wood_panel(20, 30, w - 40, h - 50, 60, "po", 22, plank_lines=False)
    d += linear("pp", [("0%", "#fffaf0"), ("100%", CREAM)]) + drop_shadow("psh", 8, 8, 0.4)
    rng = random.Random(3)
    s = '<g filter="url(#psh)">' + b + "</g>"
    s += '<rect x="56" y="62" width="%s" height="%s" rx="36" fill="url(#pp)" stroke="%s" stroke-width="4"/>' % (f(w - 112), f(h - 114), darken(CREAM_DARK, 0.3))
    s += leafy_edge(60, w - 60, 36, rng)
    return svg(w, h, s, d)


def popup_tutorial():
    w, h = 900, 420
    d, b = wood_panel(10, 20, w - 20, h - 30, 50, "pt", 20, plank_lines=False)
    d += linear("pp", [("0%", "#fffaf0"), ("100%", CREAM)]) + drop_shadow("psh", 8, 8, 0.4)
    s = '<g filter="url(#psh)">' + b + "</g>"
    s += '<rect x="40" y="46" width="%s" height="%s" rx="34" fill="url(#pp)" stroke="%s" stroke-width="4"/>' % (f(w - 80), f(h - 86), darken(CREAM_DARK, 0.3))
    # A friendly orange Rororo guide on the left.
    rd, rb = rororo.body_layers(1, "t")
    s += '<g transform="translate(50,110) scale(1.45)">' + rb + rororo.face(1, 12) + "</g>"
    return svg(w, h, s, d + rd)


def finger():
    d = linear("fg", [("0%", "#ffe0c4"), ("100%", "#f2b48a")]) + drop_shadow("fs", 3, 4, 0.35)
    s = '<g filter="url(#fs)"><path d="M78,10 C90,10 96,18 96,30 L96,96 C108,90 124,92 128,104 C140,100 152,106 152,120 C162,118 172,126 170,142 L166,180 C162,206 140,216 112,216 L84,216 C64,216 50,204 42,186 L16,128 C12,116 24,106 36,112 L60,134 L60,30 C60,18 66,10 78,10 Z" fill="url(#fg)" stroke="#8a4a24" stroke-width="5" stroke-linejoin="round"/>'
    s += '<path d="M96,100 L96,136 M128,104 L128,138 M152,120 L152,142" stroke="#b06a3a" stroke-width="4" stroke-linecap="round"/>'
    s += '<ellipse cx="78" cy="24" rx="10" ry="8" fill="#ffffff" fill-opacity="0.7"/></g>'
    return svg(180, 224, s, d)


def side_grass():
    rng = random.Random(9)
    w, h = 120, 1100
    s = ""
    y = -10
    while y < h + 10:
        for k in range(3):
            x0 = rng.uniform(40, 110)
            hh = rng.uniform(40, 80)
            lean = rng.uniform(-30, 10)
            col = rng.choice([LEAF, LEAF_DARK, LEAF_LIGHT, "#4fae2a"])
            s += '<path d="M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" fill="%s" stroke="%s" stroke-width="2"/>' % (
                f(x0 - 8), f(y + 40), f(x0 + lean * 0.3), f(y), f(x0 + lean), f(y - hh * 0.4), f(x0 + 4), f(y + 10), f(x0 + 8), f(y + 40),
                col, LEAF_DARK)
        if rng.random() < 0.35:
            fx, fy = rng.uniform(60, 100), y + 10
            col = rng.choice(["#ff7fb0", "#ffd23a", "#ffffff", "#9ad0ff"])
            for i in range(5):
                a = math.radians(i * 72)
                s += '<circle cx="%s" cy="%s" r="6" fill="%s" stroke="#8a5a3a" stroke-width="1.5"/>' % (f(fx + 7 * math.cos(a)), f(fy + 7 * math.sin(a)), col)
            s += '<circle cx="%s" cy="%s" r="4" fill="#ffb300"/>' % (f(fx), f(fy))
        y += 34
    s = '<rect x="70" y="0" width="50" height="%s" fill="%s"/>' % (h, LEAF_DARK) + s
    return svg(w, h, s)


def finishline():
    w, h = 660, 60
    s = '<rect x="0" y="6" width="660" height="48" rx="10" fill="#ffffff" stroke="#333" stroke-width="3"/>'
    for i in range(0, 660, 24):
        for j in range(2):
            if (i // 24 + j) % 2 == 0:
                s += '<rect x="%s" y="%s" width="24" height="24" fill="#2a2a2a"/>' % (i, 6 + j * 24)
    s += '<rect x="0" y="6" width="660" height="48" rx="10" fill="none" stroke="#b35a00" stroke-width="5"/>'
    return svg(w, h, s)


def tab(base, uid):
    # Drawn 124 x 140 and stored 2.5 x 2.22 larger: the booster bar shows it at 0.4 x 0.45.
    w, h = 124, 140
    W, H = 310, 311
    d = linear("tb" + uid, [("0%", lighten(base, 0.35)), ("100%", darken(base, 0.2))]) + drop_shadow("ts" + uid, 3, 4, 0.35)
    s = '<g filter="url(#ts%s)"><rect x="6" y="6" width="112" height="124" rx="24" fill="%s"/>' % (uid, darken(base, 0.4))
    s += '<rect x="6" y="2" width="112" height="120" rx="24" fill="url(#tb%s)" stroke="%s" stroke-width="4"/>' % (uid, darken(base, 0.45))
    s += '<rect x="16" y="10" width="92" height="30" rx="14" fill="#ffffff" fill-opacity="0.3"/>'
    s += '<circle cx="62" cy="62" r="40" fill="#000" fill-opacity="0.12"/></g>'
    s = '<g transform="scale(%s %s)">%s</g>' % (f(W / w), f(H / h), s)
    return svg(W, H, s, d)


def booster_icon(name):
    W = 140
    d = drop_shadow("is", 3, 4, 0.35)
    s = '<g filter="url(#is)">'
    if name == "Bomb":
        d += radial("bm", [("0%", "#8a8fa0"), ("100%", "#1e2130")], "35%", "30%", "70%")
        s += '<circle cx="66" cy="82" r="46" fill="url(#bm)" stroke="#0e1018" stroke-width="4"/>'
        s += '<rect x="54" y="26" width="26" height="18" rx="4" fill="#6a6f80" stroke="#0e1018" stroke-width="3" transform="rotate(20 66 36)"/>'
        s += '<path d="M74,30 C84,12 100,14 106,22" fill="none" stroke="#8a5a2a" stroke-width="5" stroke-linecap="round"/>'
        s += sparkle(110, 20, 16, "#ffd23a") + sparkle(110, 20, 8, "#ffffff")
        s += '<ellipse cx="50" cy="64" rx="12" ry="8" fill="#fff" fill-opacity="0.4"/>'
    elif name == "Blaster":
        s += '<path d="M70,10 L82,56 L130,70 L82,84 L70,130 L58,84 L10,70 L58,56 Z" fill="#ffd23a" stroke="#b35a00" stroke-width="4" stroke-linejoin="round"/>'
        s += '<circle cx="70" cy="70" r="18" fill="#ff6a1a" stroke="#b35a00" stroke-width="4"/>'
        s += '<circle cx="64" cy="64" r="5" fill="#fff" fill-opacity="0.8"/>'
    elif name == "Basket":
        s += '<path d="M26,60 C26,20 114,20 114,60" fill="none" stroke="#8a4a1a" stroke-width="9" stroke-linecap="round"/>'
        for k, col in enumerate(("#ff9b00", "#d6001e", "#8e1e8b")):
            s += '<circle cx="%s" cy="58" r="18" fill="%s" stroke="#3a1a0e" stroke-width="3"/>' % (46 + k * 24, col)
        s += '<path d="M16,64 L124,64 L110,124 L30,124 Z" fill="#d79a52" stroke="#6a3a12" stroke-width="4" stroke-linejoin="round"/>'
        for k in range(5):
            s += '<path d="M%s,66 L%s,122" stroke="#8a5422" stroke-width="3"/>' % (f(32 + k * 19), f(40 + k * 15))
        s += '<path d="M22,86 L118,86 M26,106 L114,106" stroke="#8a5422" stroke-width="3"/>'
    elif name == "Wheelbarrow":
        s += '<path d="M14,44 L110,44 L96,92 L30,92 Z" fill="#e8433a" stroke="#7a160e" stroke-width="4" stroke-linejoin="round"/>'
        s += '<path d="M18,50 L106,50" stroke="#fff" stroke-opacity="0.4" stroke-width="5"/>'
        s += '<path d="M96,80 L132,64" stroke="#6a3a12" stroke-width="7" stroke-linecap="round"/>'
        s += '<path d="M40,92 L32,122 M86,92 L96,104" stroke="#4a4a4a" stroke-width="6" stroke-linecap="round"/>'
        s += '<circle cx="96" cy="108" r="16" fill="#3a3a3a" stroke="#111" stroke-width="3"/><circle cx="96" cy="108" r="5" fill="#aaa"/>'
        for x, y in ((40, 36), (62, 30), (84, 36)):
            s += '<ellipse cx="%s" cy="%s" rx="14" ry="10" fill="#9da3ad" stroke="#3f444d" stroke-width="3"/>' % (x, y)
    else:  # Extra Moves
        s += '<circle cx="70" cy="70" r="52" fill="#5cbf2a" stroke="#215e0c" stroke-width="5"/>'
        s += '<circle cx="70" cy="70" r="40" fill="#ffffff" fill-opacity="0.2"/>'
        s += text(70, 92, "+5", 60, "#ffffff", "#215e0c", 10)
    s += "</g>"
    return svg(W, W, s, d)


def plus_badge(W, base):
    d = radial("pb", [("0%", lighten(base, 0.4)), ("100%", darken(base, 0.15))], "40%", "35%", "70%")
    c = W / 2
    s = '<circle cx="%s" cy="%s" r="%s" fill="url(#pb)" stroke="%s" stroke-width="3"/>' % (f(c), f(c), f(c - 3), darken(base, 0.5))
    s += '<path d="M%s,%s h%s M%s,%s v%s" stroke="#fff" stroke-width="%s" stroke-linecap="round"/>' % (
        f(c - W * 0.22), f(c), f(W * 0.44), f(c), f(c - W * 0.22), f(W * 0.44), f(W * 0.13))
    return svg(W, W, s, d)


def heart(W, H, uid="h"):
    d = radial("ht" + uid, [("0%", "#ff9aa8"), ("60%", "#f0304a"), ("100%", "#a80c22")], "35%", "30%", "75%") + drop_shadow("hs" + uid, 3, 4, 0.35)
    s = '<g filter="url(#hs%s)"><path d="%s" fill="url(#ht%s)" stroke="#6e0618" stroke-width="%s" stroke-linejoin="round"/>' % (
        uid, heart_path(W / 2, H / 2 + H * 0.02, W * 0.44), uid, f(W * 0.04))
    s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#fff" fill-opacity="0.5" transform="rotate(-30 %s %s)"/></g>' % (
        f(W * 0.32), f(H * 0.3), f(W * 0.1), f(H * 0.06), f(W * 0.32), f(H * 0.3))
    return svg(W, H, s, d)


def status_bar(kind):
    w, h = 220, 72
    d, b = wood_panel(30, 10, 186, 54, 27, "sb", 6, plank_lines=False)
    s = b + '<rect x="52" y="20" width="150" height="34" rx="17" fill="#4a2a10" fill-opacity="0.55"/>'
    if kind == "life":
        hd = radial("hh", [("0%", "#ff9aa8"), ("100%", "#c0142c")], "35%", "30%", "75%")
        d += hd
        s += '<path d="%s" fill="url(#hh)" stroke="#6e0618" stroke-width="3"/>' % heart_path(34, 36, 30)
    elif kind == "jewel":
        gd, gb = gem_shape(34, 34, 28, "sg")
        d += gd
        s += gb
    else:
        s += '<circle cx="34" cy="36" r="28" fill="#ffd23a" stroke="#a05a00" stroke-width="3"/>' + text(34, 46, "T", 28, "#fff", "#a05a00", 4)
    return svg(w, h, s, d)


def progressbar(full):
    w, h = 260, 40
    if full:
        d = linear("pf", [("0%", "#b8f07a"), ("50%", "#5cbf2a"), ("100%", "#2f8a14")])
        s = '<rect x="4" y="4" width="252" height="32" rx="16" fill="url(#pf)" stroke="#1f5a0c" stroke-width="3"/>'
        s += '<rect x="14" y="9" width="232" height="8" rx="4" fill="#fff" fill-opacity="0.45"/>'
    else:
        d = linear("pe", [("0%", "#3a2210"), ("100%", "#6a4222")])
        s = '<rect x="2" y="2" width="256" height="36" rx="18" fill="url(#pe)" stroke="%s" stroke-width="3"/>' % WOOD_LIGHT
    return svg(w, h, s, d)


def progressbar_mask():
    """Luminance mask: white shows. A white field with a thin black rim, sized to cover the bar."""
    return svg(264, 64, '<rect width="264" height="64" fill="#000"/><rect x="2" y="2" width="260" height="60" fill="#fff"/>')


def rect_mask(w, h, r=0, border=4):
    return svg(w, h, '<rect width="%d" height="%d" fill="#000"/><rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="#fff"/>' % (
        w, h, border, border, w - 2 * border, h - 2 * border, r))


def cloud(w, h, seed, puffs=5):
    rng = random.Random(seed)
    d = linear("cl%d" % seed, [("0%", "#ffffff"), ("100%", "#dcebf7")]) + blur("cb%d" % seed, 3)
    circles = []
    for i in range(puffs):
        x = w * (0.2 + 0.6 * i / max(1, puffs - 1))
        r = h * rng.uniform(0.26, 0.38)
        y = h * 0.55 - rng.uniform(0, h * 0.12)
        circles.append((x, y, r))
    circles.append((w * 0.5, h * 0.38, h * 0.32))
    s = '<g filter="url(#cb%d)" opacity="0.35">' % seed + "".join(
        '<circle cx="%s" cy="%s" r="%s" fill="#5a7a9a"/>' % (f(x), f(y + 6), f(r)) for x, y, r in circles) + "</g>"
    s += "".join('<circle cx="%s" cy="%s" r="%s" fill="#b8d2e8"/>' % (f(x), f(y), f(r + 3)) for x, y, r in circles)
    s += "".join('<circle cx="%s" cy="%s" r="%s" fill="url(#cl%d)"/>' % (f(x), f(y), f(r), seed) for x, y, r in circles)
    return svg(w, h, s, d)


def cloud_halo():
    w, h = 420, 360
    rng = random.Random(77)
    d = radial("ch", [("0%", "#ffffff", 0.9), ("100%", "#ffffff", 0)], "50%", "50%", "50%") + blur("hb", 6)
    s = '<ellipse cx="210" cy="180" rx="200" ry="170" fill="url(#ch)"/>'
    s += '<g filter="url(#hb)">'
    for i in range(14):
        a = 2 * math.pi * i / 14
        s += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="0.9"/>' % (
            f(210 + 160 * math.cos(a)), f(180 + 130 * math.sin(a)), f(rng.uniform(36, 52)))
    s += "</g>"
    return svg(w, h, s, d)


def level_box(base, uid):
    W = 130
    d = linear("lb" + uid, [("0%", lighten(base, 0.4)), ("100%", darken(base, 0.15))]) + drop_shadow("ls" + uid, 3, 5, 0.4)
    s = '<g filter="url(#ls%s)"><rect x="6" y="10" width="118" height="112" rx="30" fill="%s"/>' % (uid, darken(base, 0.4))
    s += '<rect x="6" y="4" width="118" height="110" rx="30" fill="url(#lb%s)" stroke="%s" stroke-width="4"/>' % (uid, darken(base, 0.45))
    s += '<rect x="18" y="12" width="94" height="30" rx="14" fill="#fff" fill-opacity="0.35"/></g>'
    return svg(W, W, s, d)


def star_bar():
    w, h = 170, 56
    d, b = wood_panel(20, 6, 146, 44, 22, "sb", 5, plank_lines=False)
    sd = radial("ss", [("0%", "#fff7b0"), ("100%", "#f08a00")], "40%", "35%", "70%")
    s = b + '<path d="%s" fill="url(#ss)" stroke="#a04a00" stroke-width="3"/>' % rounded_star_path(28, 30, 26, 12, 5, -90, 0.18)
    return svg(w, h, s, d + sd)


def toggle(on):
    w, h = 150, 70
    base = GREEN if on else "#9a8a7a"
    d = linear("tg", [("0%", lighten(base, 0.3)), ("100%", darken(base, 0.15))])
    s = '<rect x="4" y="6" width="142" height="58" rx="29" fill="url(#tg)" stroke="%s" stroke-width="4"/>' % darken(base, 0.45)
    s += text(50 if on else 100, 46, "ON" if on else "OFF", 24, "#fff", darken(base, 0.5), 4)
    cx = 112 if on else 38
    s += '<circle cx="%s" cy="35" r="25" fill="#fff7e6" stroke="%s" stroke-width="4"/><circle cx="%s" cy="28" r="10" fill="#fff" />' % (cx, WOOD_EDGE, cx - 4)
    return svg(w, h, s, d)


def divider():
    w, h = 520, 16
    s = '<rect x="10" y="5" width="500" height="6" rx="3" fill="%s" fill-opacity="0.6"/>' % WOOD
    for x in (10, 260, 510):
        s += '<circle cx="%d" cy="8" r="6" fill="%s"/>' % (x, LEAF)
    return svg(w, h, s)


def logo():
    w, h = 360, 200
    d = drop_shadow("cs", 3, 4, 0.35)
    rd, rb = rororo.body_layers(5, "l")
    s = '<g filter="url(#cs)"><g transform="translate(20,10) scale(0.9)">' + rb + rororo.face(5, 15) + "</g>"
    s += text(250, 100, "Corvane", 46, "#ffffff", BROWN_TEXT, 10) + text(250, 150, "GAMES", 34, LEAF, LEAF_DARK, 6) + "</g>"
    return svg(w, h, s, d + rd)


def profile_ring(col, W=300):
    d = radial("pr", [("0%", lighten(col, 0.4)), ("100%", darken(col, 0.25))], "40%", "30%", "80%")
    c = W / 2
    s = '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="34"/>' % (f(c), f(c), f(c - 22), darken(col, 0.45))
    s += '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="url(#pr)" stroke-width="26"/>' % (f(c), f(c), f(c - 22))
    s += '<path d="M%s,%s A%s,%s 0 0,1 %s,%s" fill="none" stroke="#fff" stroke-opacity="0.45" stroke-width="8" stroke-linecap="round"/>' % (
        f(c - (c - 22) * 0.8), f(c - (c - 22) * 0.5), f(c - 22), f(c - 22), f(c + (c - 22) * 0.3), f(c - (c - 22) * 0.95))
    return svg(W, W, s, d)


def friend_frame(col):
    W = 260
    d = drop_shadow("ff", 4, 5, 0.35)
    s = '<g filter="url(#ff)"><circle cx="130" cy="130" r="116" fill="none" stroke="%s" stroke-width="22"/>' % darken(col, 0.3)
    s += '<circle cx="130" cy="130" r="116" fill="none" stroke="%s" stroke-width="14"/>' % col
    s += '<path d="M54,60 A106,106 0 0,1 150,26" fill="none" stroke="#fff" stroke-opacity="0.5" stroke-width="6" stroke-linecap="round"/></g>'
    return svg(W, W, s, d)


def panel(w, h, uid, col=CREAM):
    d, b = wood_panel(4, 4, w - 8, h - 8, 30, uid, 10, plank_lines=False)
    s = b + '<rect x="16" y="16" width="%s" height="%s" rx="22" fill="%s" fill-opacity="0.92"/>' % (f(w - 32), f(h - 32), col)
    return svg(w, h, s, d)


def starburst(W=720):
    d = radial("sbg", [("0%", "#fff7b0", 0.95), ("60%", "#ffd23a", 0.5), ("100%", "#ffb000", 0)], "50%", "50%", "50%")
    c = W / 2
    s = ""
    for i in range(16):
        a0 = math.radians(i * 22.5 - 5)
        a1 = math.radians(i * 22.5 + 5)
        s += '<path d="M%s,%s L%s,%s L%s,%s Z" fill="url(#sbg)"/>' % (f(c), f(c), f(c + c * math.cos(a0)), f(c + c * math.sin(a0)),
                                                                   f(c + c * math.cos(a1)), f(c + c * math.sin(a1)))
    return svg(W, W, s, d)


def rope():
    w, h = 30, 320
    s = '<rect x="9" y="0" width="12" height="320" rx="6" fill="#c9a065" stroke="#6a4a22" stroke-width="2"/>'
    for y in range(0, 320, 14):
        s += '<path d="M10,%d l10,8" stroke="#8a6a3a" stroke-width="2.5"/>' % y
    return svg(w, h, s)


def newhighscore():
    W = 220
    d = radial("nh", [("0%", "#ff8a6a"), ("100%", "#c21a3a")], "40%", "35%", "70%") + drop_shadow("ns", 3, 5, 0.4)
    s = '<g filter="url(#ns)"><path d="%s" fill="url(#nh)" stroke="#7a0a1a" stroke-width="5"/>' % rounded_star_path(110, 110, 104, 84, 16, -90, 0.3)
    s += text(110, 96, "NEW", 40, "#fff", "#7a0a1a", 7) + text(110, 136, "BEST!", 40, "#ffe45c", "#7a0a1a", 7) + "</g>"
    return svg(W, W, s, d)


def envelope_icon():
    return ('<rect x="26" y="36" width="48" height="32" rx="5" fill="#fff" stroke="#5a3214" stroke-width="3"/>'
            '<path d="M27,38 L50,56 L73,38" fill="none" stroke="#5a3214" stroke-width="3" stroke-linejoin="round"/>')


def gear_icon(c, r):
    pts = []
    for i in range(16):
        rr = r if i % 2 == 0 else r * 0.78
        a = math.radians(i * 22.5)
        pts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    return ('<polygon points="%s" fill="#fff" stroke="#5a3214" stroke-width="3" stroke-linejoin="round"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="#8a5a2a" stroke="#5a3214" stroke-width="3"/>' % (poly(pts), f(c), f(c), f(r * 0.35)))


def arrow_icon(c, r, direction):
    if direction == "left":
        d = "M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" % (
            f(c - r), f(c), f(c), f(c - r), f(c), f(c - r * 0.4), f(c + r), f(c - r * 0.4), f(c + r), f(c + r * 0.4), f(c), f(c + r * 0.4), f(c), f(c + r))
    else:
        d = "M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s L%s,%s Z" % (
            f(c + r), f(c), f(c), f(c - r), f(c), f(c - r * 0.4), f(c - r), f(c - r * 0.4), f(c - r), f(c + r * 0.4), f(c), f(c + r * 0.4), f(c), f(c + r))
    return '<path d="%s" fill="#fff" stroke="#5a3214" stroke-width="4" stroke-linejoin="round"/>' % d


def restart_icon(c, r):
    return ('<path d="M%s,%s A%s,%s 0 1,1 %s,%s" fill="none" stroke="#5a3214" stroke-width="16" stroke-linecap="round"/>'
            '<path d="M%s,%s A%s,%s 0 1,1 %s,%s" fill="none" stroke="#fff" stroke-width="9" stroke-linecap="round"/>'
            '<polygon points="%s" fill="#fff" stroke="#5a3214" stroke-width="3" stroke-linejoin="round"/>' % (
                f(c - r * 0.2), f(c - r), f(r), f(r), f(c - r), f(c + r * 0.1),
                f(c - r * 0.2), f(c - r), f(r), f(r), f(c - r), f(c + r * 0.1),
                poly([(c - r * 0.35, c - r * 1.45), (c + r * 0.3, c - r), (c - r * 0.35, c - r * 0.55)])))


def map_icon(c, r):
    s = ""
    for i in range(3):
        for j in range(3):
            s += '<rect x="%s" y="%s" width="%s" height="%s" rx="4" fill="#fff" stroke="#5a3214" stroke-width="3"/>' % (
                f(c - r + i * r * 0.7), f(c - r + j * r * 0.7), f(r * 0.56), f(r * 0.56))
    return s


def pause_icon(c, r):
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="5" fill="#fff" stroke="#5a3214" stroke-width="3"/>' % (f(c - r * 0.7), f(c - r), f(r * 0.5), f(2 * r)) +
            '<rect x="%s" y="%s" width="%s" height="%s" rx="5" fill="#fff" stroke="#5a3214" stroke-width="3"/>' % (f(c + r * 0.2), f(c - r), f(r * 0.5), f(2 * r)))


def close_icon(c, r):
    return ('<path d="M%s,%s L%s,%s M%s,%s L%s,%s" stroke="#5a1010" stroke-width="%s" stroke-linecap="round"/>'
            '<path d="M%s,%s L%s,%s M%s,%s L%s,%s" stroke="#fff" stroke-width="%s" stroke-linecap="round"/>' % (
                f(c - r), f(c - r), f(c + r), f(c + r), f(c + r), f(c - r), f(c - r), f(c + r), f(r * 0.75),
                f(c - r), f(c - r), f(c + r), f(c + r), f(c + r), f(c - r), f(c - r), f(c + r), f(r * 0.42)))


def gem_package(n):
    W = 170
    gd, body = "", ""
    count = [1, 3, 5, 8][n - 1]
    pos = [[(85, 90)], [(60, 100), (110, 100), (85, 66)], [(45, 108), (85, 108), (125, 108), (65, 74), (105, 74)],
           [(35, 118), (70, 118), (105, 118), (140, 118), (52, 86), (88, 86), (122, 86), (85, 52)]][n - 1]
    size = [56, 34, 28, 24][n - 1]
    if n >= 3:
        d, b = wood_panel(10, 90, 150, 70, 16, "gp", 8, plank_lines=False)
        gd += d
        body += b
    for i, (x, y) in enumerate(pos):
        d, b = gem_shape(x, y, size, "g%d" % i, ["#36c3ff", "#ff4fa0", "#5ee05a", "#ffd23a"][i % 4] if n > 1 else "#36c3ff")
        gd += d
        body += b
    return svg(W, W, body, gd)


def gem_facebook():
    W = 90
    d, b = gem_shape(45, 42, 30, "gf")
    s = '<circle cx="45" cy="45" r="42" fill="#3b5998" stroke="#1d2f5a" stroke-width="4"/>' + b
    s += '<circle cx="70" cy="70" r="16" fill="#fff" stroke="#1d2f5a" stroke-width="3"/>' + text(70, 78, "+", 26, "#3b5998")
    return svg(W, W, s, d)


def exclamation():
    W = 50
    s = '<circle cx="25" cy="25" r="22" fill="#e8433a" stroke="#fff" stroke-width="4"/>' + text(25, 36, "!", 32, "#fff")
    return svg(W, W, s)


def invite_profile():
    W = 150
    s = '<circle cx="75" cy="75" r="62" fill="#f6e6c8" stroke="#c98a4b" stroke-width="10" stroke-dasharray="14 8"/>'
    s += '<circle cx="75" cy="62" r="20" fill="#c9b090"/><path d="M40,112 C44,84 106,84 110,112 Z" fill="#c9b090"/>'
    s += '<circle cx="108" cy="108" r="20" fill="%s" stroke="#215e0c" stroke-width="3"/>' % GREEN
    s += '<path d="M98,108 h20 M108,98 v20" stroke="#fff" stroke-width="5" stroke-linecap="round"/>'
    return svg(W, W, s)


def temporary_dp():
    W = 200
    s = '<rect width="200" height="200" fill="#f1dcb4"/><circle cx="100" cy="80" r="40" fill="#c99d6a"/><path d="M30,200 C36,130 164,130 170,200 Z" fill="#c99d6a"/>'
    return svg(W, W, s)


def moreapps():
    W = 110
    d, b = round_button(W, ORANGE, "ma", "")
    b += "".join(sparkle(x, y, r) for x, y, r in ((55, 55, 26), (36, 38, 10), (76, 74, 8)))
    return svg(W, W, b, d)


def area_background(i):
    """One 768 x 1024 screen of the level-select map: fields, hedges, a winding path and a few props."""
    rng = random.Random(1000 + i)
    W, H = 768, 1024
    themes = {1: ("#8fd14f", "#6cbf3c"), 2: ("#a6d65a", "#7cbf3a"), 3: ("#c6d86a", "#9cbf3a"),
              4: ("#7cc24f", "#4f9a2a"), 5: ("#94cf60", "#6aaa3a"), 6: ("#b9c7e8", "#8ea4d6")}
    a, b = themes[i]
    d = linear("bg", [("0%", lighten(a, 0.1)), ("100%", b)])
    s = '<rect width="768" height="1024" fill="url(#bg)"/>'
    # Field patches.
    for _ in range(9):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        s += '<path d="%s" fill="%s" fill-opacity="0.55"/>' % (blob_path(x, y, rng.uniform(70, 140), 9, rng, 0.2),
                                                                 rng.choice([lighten(a, 0.2), darken(b, 0.08), "#d8c060" if i < 6 else "#dfe8ff"]))
    # Crop rows in a few fields.
    for _ in range(3):
        x0, y0 = rng.uniform(40, 560), rng.uniform(60, 880)
        for k in range(5):
            s += '<path d="M%s,%s l150,-30" stroke="%s" stroke-width="9" stroke-linecap="round" stroke-opacity="0.6"/>' % (
                f(x0), f(y0 + k * 22), darken(b, 0.25))
    # The winding path from the bottom to the top edge (it continues on the next picture).
    pts = "M384,1030 C%s,860 %s,700 384,512 C%s,320 %s,160 384,-6" % (
        f(384 + (140 if i % 2 else -140)), f(384 + (-160 if i % 2 else 160)), f(384 + (160 if i % 2 else -160)), f(384 + (-140 if i % 2 else 140)))
    s += '<path d="%s" fill="none" stroke="#8a5a2a" stroke-width="78" stroke-linecap="round"/>' % pts
    s += '<path d="%s" fill="none" stroke="#e8c890" stroke-width="62" stroke-linecap="round"/>' % pts
    s += '<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="6" stroke-dasharray="22 30"/>' % pts
    # Trees and bushes.
    for _ in range(12):
        x, y = rng.uniform(20, W - 20), rng.uniform(20, H - 20)
        if abs(x - 384) < 120:
            continue
        r = rng.uniform(26, 44)
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#000" fill-opacity="0.18"/>' % (f(x + 6), f(y + r * 0.9), f(r), f(r * 0.35))
        s += '<rect x="%s" y="%s" width="%s" height="%s" rx="4" fill="#7a4620"/>' % (f(x - 6), f(y), f(12), f(r * 0.9))
        s += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="#21600e" stroke-width="3"/>' % (f(x), f(y - r * 0.2), f(r), "#3d8a22" if i < 6 else "#2f6a5a")
        s += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="0.18"/>' % (f(x - r * 0.3), f(y - r * 0.5), f(r * 0.35))
    # Flowers.
    for _ in range(30):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        s += '<circle cx="%s" cy="%s" r="4" fill="%s"/>' % (f(x), f(y), rng.choice(["#ffffff", "#ffd23a", "#ff7fb0"]))
    if i == 6:
        s += "".join('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="0.8"/>' % (f(rng.uniform(0, W)), f(rng.uniform(0, H)), f(rng.uniform(1, 3)))
                     for _ in range(60))
    return svg(W, H, s, d)


def area_title(title):
    w, h = 560, 130
    d = drop_shadow("ts", 3, 5, 0.4)
    s = '<g filter="url(#ts)">' + text(w / 2, 86, title, 52 if len(title) < 16 else 42, "#ffffff", BROWN_TEXT, 12) + "</g>"
    return svg(w, h, s, d)


def area_icon(idx, title):
    W = 300
    d = radial("ai", [("0%", "#fffbe8"), ("100%", "#f6d98a")], "50%", "40%", "70%") + drop_shadow("as", 4, 6, 0.4)
    s = '<g filter="url(#as)"><circle cx="150" cy="150" r="136" fill="url(#ai)" stroke="%s" stroke-width="14"/>' % WOOD
    kind = (idx - 1) % 5 + 1
    rd, rb = rororo.body_layers(kind, "a")
    s += '<g transform="translate(46,42) scale(1.25)">' + rb + rororo.face(kind, 13) + "</g></g>"
    return svg(W, W, s, d + rd)


def launch(w, h):
    rng = random.Random(w * 3 + h)
    d = linear("sky", [("0%", "#7cc8f0"), ("60%", "#c8ecff"), ("100%", "#fff4c8")])
    d += linear("hill", [("0%", "#8fd14f"), ("100%", "#4f9a2a")])
    s = '<rect width="%d" height="%d" fill="url(#sky)"/>' % (w, h)
    s += '<circle cx="%s" cy="%s" r="%s" fill="#fff2a0"/>' % (f(w * 0.8), f(h * 0.12), f(w * 0.09))
    for k in range(4):
        cx, cy = rng.uniform(0, w), rng.uniform(h * 0.05, h * 0.35)
        s += "".join('<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="0.9"/>' % (f(cx + j * w * 0.05), f(cy + (j % 2) * 8), f(w * 0.05)) for j in range(4))
    s += '<path d="M0,%s C%s,%s %s,%s %s,%s L%s,%s L0,%s Z" fill="url(#hill)"/>' % (
        f(h * 0.62), f(w * 0.3), f(h * 0.52), f(w * 0.7), f(h * 0.7), f(w), f(h * 0.6), f(w), f(h), f(h))
    s += '<path d="M0,%s C%s,%s %s,%s %s,%s L%s,%s L0,%s Z" fill="#5cb82e"/>' % (
        f(h * 0.78), f(w * 0.4), f(h * 0.7), f(w * 0.6), f(h * 0.84), f(w), f(h * 0.76), f(w), f(h), f(h))
    # Title and three Rororos on the hill.
    ld = drop_shadow("ls", 4, 6, 0.4) + linear("lt", [("0%", "#fff7b0"), ("100%", "#ffb21a")])
    sc = w / 640.0
    s += '<g filter="url(#ls)">' + text(w / 2, h * 0.3, "Harvora", 118 * sc, "url(#lt)", "#8a3a06", 20 * sc) + "</g>"
    defs = d + ld
    for j, kind in enumerate((1, 3, 5)):
        rd, rb = rororo.body_layers(kind, "L%d" % j)
        defs += rd
        x = w * (0.22 + 0.28 * j) - 84 * sc * 1.3
        y = h * (0.6 if j != 1 else 0.56)
        s += '<g transform="translate(%s,%s) scale(%s)">' % (f(x), f(y), f(sc * 1.3)) + rb + rororo.face(kind, [1, 15, 8][j]) + "</g>"
    return svg(w, h, s, defs)


def app_icon():
    W = 180
    d = linear("ib", [("0%", "#a6e06a"), ("100%", "#3d8a22")])
    rd, rb = rororo.body_layers(1, "i")
    s = '<rect width="180" height="180" rx="36" fill="url(#ib)"/><g transform="translate(6,4)">' + rb + rororo.face(1, 15) + "</g>"
    return svg(W, W, s, d + rd)


def row_bar(col, uid):
    w, h = 700, 180
    return panel(w, h, uid, col)


def svg_gem_objective():
    w, h = 500, 400
    gd, gb = gem_shape(250, 170, 130, "go")
    d = gd + drop_shadow("gs", 5, 8, 0.4) + radial("gg", [("0%", "#ffffff", 0.9), ("100%", "#8fe0ff", 0)], "50%", "45%", "50%")
    s = '<circle cx="250" cy="190" r="190" fill="url(#gg)"/><g filter="url(#gs)">' + gb
    s += text(250, 380, "+1 Gem!", 80, "#ffffff", "#1a5a9a", 16) + "</g>"
    return svg(w, h, s, d)


def panel_button():
    w, h = 400, 120
    d, b = wood_panel(6, 6, w - 12, h - 12, 30, "fw", 10, plank_lines=False)
    s = b + '<rect x="18" y="18" width="%s" height="%s" rx="22" fill="#3b5998"/>' % (f(w - 36), f(h - 36))
    s += '<rect x="26" y="22" width="%s" height="22" rx="11" fill="#fff" fill-opacity="0.25"/>' % f(w - 52)
    return svg(w, h, s, d)


def scroll_frame(w, h, uid):
    """A wooden frame round a scrolling list: a rim of 16 with the list showing through the hole."""
    def rounded(x0, y0, x1, y1, r, sweep):
        # Clockwise (sweep 1) for the rim's outside, counter-clockwise (0) for its hole.
        if sweep:
            return ("M%d %d H%d A%d %d 0 0 1 %d %d V%d A%d %d 0 0 1 %d %d H%d A%d %d 0 0 1 %d %d V%d A%d %d 0 0 1 %d %d Z"
                    % (x0 + r, y0, x1 - r, r, r, x1, y0 + r, y1 - r, r, r, x1 - r, y1, x0 + r, r, r, x0, y1 - r,
                       y0 + r, r, r, x0 + r, y0))
        return ("M%d %d A%d %d 0 0 0 %d %d V%d A%d %d 0 0 0 %d %d H%d A%d %d 0 0 0 %d %d V%d A%d %d 0 0 0 %d %d Z"
                % (x0 + r, y0, r, r, x0, y0 + r, y1 - r, r, r, x0 + r, y1, x1 - r, r, r, x1, y1 - r, y0 + r, r, r,
                   x1 - r, y0))
    d = linear("w" + uid, [("0%", "#bf8347"), ("100%", "#7a4620")])
    s = ('<path fill-rule="evenodd" fill="url(#w%s)" stroke="#5a3214" stroke-width="3" d="%s %s"/>\n'
         % (uid, rounded(4, 4, w - 4, h - 4, 30, True), rounded(20, 20, w - 20, h - 20, 14, False)))
    s += '<rect x="8" y="8" width="%d" height="6" rx="3" fill="#ffffff" fill-opacity="0.25"/>' % (w - 16)
    return svg(w, h, s, d)
