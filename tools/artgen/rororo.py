"""The five Rororo kinds: body shapes, faces and the 15-frame "open" sequence, splats, chunks and snow caps."""

import math
import random

from common import (darken, lighten, mix, f, svg, radial, blur, linear, smooth_closed, blob_path, sparkle)

COLOURS = {1: "#ff9b00", 2: "#ffd862", 3: "#d6001e", 4: "#8e1e8b", 5: "#288c1e"}
OUTLINES = {1: "#8a4300", 2: "#9a6a10", 3: "#6e0010", 4: "#45074a", 5: "#10470b"}

SIZE = 168


def ellipse_d(cx, cy, rx, ry):
    return "M%s,%s a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 %s,0 Z" % (f(cx - rx), f(cy), f(rx), f(ry), f(2 * rx), f(rx), f(ry), f(-2 * rx))


# Each kind: the body silhouette, the face centre and what stands on top of the head.
BODY = {
    # Round, with two sprout leaves.
    1: ellipse_d(84, 97, 62, 60),
    # Wide and squat like a bun, with a curly tuft.
    2: ellipse_d(84, 108, 72, 50),
    # Tomato: broad shoulders, a dip at the top, a green star calyx.
    3: "M84,44 C122,30 150,54 148,92 C146,128 114,154 84,154 C54,154 22,128 20,92 C18,54 46,30 84,44 Z",
    # Tall egg with an antenna.
    4: "M84,26 C122,26 140,80 140,108 C140,140 114,156 84,156 C54,156 28,140 28,108 C28,80 46,26 84,26 Z",
    # Rounded block with a bumpy, cabbage-like top.
    5: ("M22,84 C22,60 36,48 52,50 C58,36 76,34 84,42 C92,34 110,36 116,50 C132,48 146,60 146,84 "
        "L146,122 C146,144 132,154 110,154 L58,154 C36,154 22,144 22,122 Z"),
}
TOP_Y = {1: 37, 2: 58, 3: 38, 4: 26, 5: 38}
FACE = {1: (84, 102), 2: (84, 112), 3: (84, 100), 4: (84, 100), 5: (84, 104)}

# Mouth openness for frames 1..15: rest, then the mouth pops open with a little overshoot and stays open.
OPEN = [0, 0.12, 0.3, 0.5, 0.7, 0.88, 1.0, 1.1, 1.14, 1.1, 1.04, 1.0, 1.0, 1.0, 1.0]
# Eye height factor per frame: a quick squint as the face starts to open, then wide eyes.
EYE = [1.0, 0.55, 0.75, 0.95, 1.05, 1.12, 1.15, 1.16, 1.16, 1.15, 1.14, 1.13, 1.12, 1.12, 1.12]


def head_top(kind, col):
    """Decoration drawn behind the body (leaves, tuft, antenna)."""
    out = OUTLINES[kind]
    if kind == 1:
        return ('<path d="M84,40 C76,22 58,16 46,22 C54,36 70,42 84,40 Z" fill="#5cb82e" stroke="#21600e" stroke-width="3.5" stroke-linejoin="round"/>'
                '<path d="M84,40 C92,18 112,12 124,20 C116,36 98,42 84,40 Z" fill="#7ed444" stroke="#21600e" stroke-width="3.5" stroke-linejoin="round"/>'
                '<path d="M84,42 L84,28" stroke="#21600e" stroke-width="4" stroke-linecap="round"/>')
    if kind == 2:
        return ('<path d="M78,62 C70,44 80,34 90,40 C96,44 92,52 86,50" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>'
                '<path d="M78,62 C70,44 80,34 90,40 C96,44 92,52 86,50" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                % (out, lighten(col, 0.2)))
    if kind == 3:
        return ""
    if kind == 4:
        return ('<path d="M84,30 C84,18 92,10 100,8" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                '<circle cx="102" cy="9" r="7" fill="%s" stroke="%s" stroke-width="3"/>'
                '<circle cx="100" cy="7" r="2.5" fill="#ffffff" fill-opacity="0.8"/>' % (out, lighten(col, 0.35), out))
    return ""


def head_front(kind):
    """Decoration drawn over the body (the tomato's calyx)."""
    if kind == 3:
        pts = []
        for i in range(10):
            r = 26 if i % 2 == 0 else 9
            a = math.radians(-90 + i * 36)
            pts.append((84 + r * math.cos(a), 44 + r * 0.55 * math.sin(a)))
        d = smooth_closed(pts, 0.25)
        return ('<path d="%s" fill="#4fae2a" stroke="#1d5a0c" stroke-width="3" stroke-linejoin="round"/>'
                '<path d="M84,42 C84,34 88,28 94,26" fill="none" stroke="#1d5a0c" stroke-width="5" stroke-linecap="round"/>' % d)
    if kind == 5:
        return ('<path d="M52,52 C60,62 62,72 60,82 M116,52 C108,62 106,72 108,82 M84,44 L84,60" fill="none" '
                'stroke="#1a6a12" stroke-width="3" stroke-linecap="round" stroke-opacity="0.55"/>')
    return ""


def eye_round(x, y, r, hy, out, look=(0, 0)):
    ry = r * hy
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ffffff" stroke="%s" stroke-width="3"/>'
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#2a1a12"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="#ffffff" fill-opacity="0.8"/>' % (
                f(x), f(y), f(r), f(ry), out,
                f(x + look[0]), f(y + look[1]), f(r * 0.58), f(min(ry, r) * 0.62),
                f(x + look[0] - r * 0.22), f(y + look[1] - ry * 0.25), f(r * 0.2),
                f(x + look[0] + r * 0.2), f(y + look[1] + ry * 0.18), f(r * 0.09)))


def mouth(cx, cy, o, w, out, tooth=False):
    """Closed: a smile. Open: a D-shaped mouth with a tongue; o is the openness."""
    if o <= 0.01:
        return '<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" stroke-width="4.5" stroke-linecap="round"/>' % (
            f(cx - w / 2), f(cy), f(cx), f(cy + w * 0.42), f(cx + w / 2), f(cy), out)
    ww = w * (0.8 + 0.25 * o)
    h = 6 + 28 * o
    d = "M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (f(cx - ww / 2), f(cy), f(cx), f(cy - 3), f(cx + ww / 2), f(cy),
                                          f(cx), f(cy + h * 1.6), f(cx - ww / 2), f(cy))
    body = '<clipPath id="mc"><path d="%s"/></clipPath>' % d
    body += '<path d="%s" fill="#5a0f1a" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (d, out)
    body += '<g clip-path="url(#mc)"><ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#ff6f86"/>' % (
        f(cx), f(cy + h * 0.85 + 6), f(ww * 0.32), f(h * 0.45 + 3))
    if tooth:
        body += '<rect x="%s" y="%s" width="10" height="9" rx="2" fill="#ffffff"/>' % (f(cx - 12), f(cy - 2))
    body += "</g>"
    return body


def face(kind, frame):
    o = OPEN[frame - 1]
    hy = EYE[frame - 1]
    out = "#3a1a0e"
    cx, cy = FACE[kind]
    s = ""
    blush = lighten(COLOURS[kind], 0.0)
    cheek = "#ff5d7a" if kind != 3 else "#ff8a6a"
    if kind == 1:
        s += eye_round(cx - 22, cy - 16, 14, hy, out, (2, 2))
        s += eye_round(cx + 22, cy - 16, 14, hy, out, (-2, 2))
        s += mouth(cx, cy + 12, o, 30, out)
    elif kind == 2:
        # Happy closed arcs; they lift as the face opens.
        lift = 4 * o
        for sx in (-1, 1):
            ex = cx + sx * 26
            s += '<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
                f(ex - 11), f(cy - 12 - lift), f(ex), f(cy - 28 - lift - 4 * (hy - 1)), f(ex + 11), f(cy - 12 - lift), out)
        s += mouth(cx, cy + 6, o, 34, out)
    elif kind == 3:
        s += eye_round(cx - 20, cy - 10, 12, hy, out, (1, 1))
        s += eye_round(cx + 20, cy - 10, 12, hy, out, (-1, 1))
        # Eyebrows: bold and slanted, rising when the face opens.
        lift = 5 * o
        s += '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
            f(cx - 32), f(cy - 30 - lift), f(cx - 10), f(cy - 25 - lift * 1.4), out)
        s += '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (
            f(cx + 32), f(cy - 30 - lift), f(cx + 10), f(cy - 25 - lift * 1.4), out)
        s += mouth(cx, cy + 16, o, 26, out, tooth=True)
    elif kind == 4:
        # One big eye with lashes.
        r = 20
        s += eye_round(cx, cy - 18, r, hy, out, (0, 3))
        for a in (-40, -15, 15, 40):
            ang = math.radians(-90 + a)
            x0, y0 = cx + r * 0.95 * math.sin(math.radians(a)), cy - 18 - r * hy * 0.95 * math.cos(math.radians(a))
            x1, y1 = x0 + 9 * math.cos(ang), y0 + 9 * math.sin(ang)
            s += '<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % (f(x0), f(y0), f(x1), f(y1), out)
        s += mouth(cx, cy + 18, o, 26, out)
    elif kind == 5:
        # Sleepy, half-lidded eyes that open up when selected, and freckles.
        lid = max(0.0, 0.55 - 0.5 * o)
        for sx in (-1, 1):
            ex, ey = cx + sx * 24, cy - 16
            s += eye_round(ex, ey, 13, hy, out, (0, 3))
            if lid > 0.02:
                s += '<path d="M%s,%s A13,%s 0 0,1 %s,%s Z" fill="%s" stroke="%s" stroke-width="3"/>' % (
                    f(ex - 13.5), f(ey - 13 * hy + 26 * hy * lid), f(13 * hy), f(ex + 13.5), f(ey - 13 * hy + 26 * hy * lid),
                    darken(COLOURS[5], 0.15), out)
        for dx, dy in ((-40, 2), (-34, 8), (-44, 9), (40, 2), (34, 8), (44, 9)):
            s += '<circle cx="%s" cy="%s" r="2.2" fill="#0f3b0a" fill-opacity="0.6"/>' % (f(cx + dx), f(cy + dy))
        s += mouth(cx, cy + 12, o, 28, out, tooth=True)
    # Rosy cheeks (not on the green one, which has freckles).
    if kind != 5:
        cy_c = cy + (0 if kind != 2 else 4)
        for sx in (-1, 1):
            s += '<ellipse cx="%s" cy="%s" rx="10" ry="6" fill="%s" fill-opacity="0.45"/>' % (f(cx + sx * 40), f(cy_c + 4), cheek)
    return s


def body_layers(kind, uid=""):
    """defs and body of the creature without its face."""
    col = COLOURS[kind]
    out = OUTLINES[kind]
    d = BODY[kind]
    defs = radial("g" + uid, [("0%", lighten(col, 0.55)), ("45%", lighten(col, 0.08)), ("85%", col), ("100%", darken(col, 0.22))],
                  "38%", "28%", "72%")
    defs += blur("sb" + uid, 3.5) + blur("ib" + uid, 6)
    defs += '<clipPath id="bc%s"><path d="%s"/></clipPath>' % (uid, d)
    s = '<ellipse cx="84" cy="157" rx="52" ry="8" fill="#000000" fill-opacity="0.32" filter="url(#sb%s)"/>' % uid
    s += head_top(kind, col)
    s += '<path d="%s" fill="url(#g%s)"/>' % (d, uid)
    # Inner shade along the lower rim, then the outline and a gloss.
    s += '<g clip-path="url(#bc%s)"><path d="%s" fill="none" stroke="%s" stroke-width="16" stroke-opacity="0.35" filter="url(#ib%s)" transform="translate(4,6)"/></g>' % (
        uid, d, darken(col, 0.45), uid)
    s += '<path d="%s" fill="none" stroke="%s" stroke-width="4.5" stroke-linejoin="round"/>' % (d, out)
    ty = TOP_Y[kind]
    s += '<ellipse cx="62" cy="%s" rx="18" ry="10" fill="#ffffff" fill-opacity="0.55" transform="rotate(-25 62 %s)"/>' % (f(ty + 20), f(ty + 20))
    s += '<circle cx="44" cy="%s" r="4" fill="#ffffff" fill-opacity="0.5"/>' % f(ty + 36)
    s += head_front(kind)
    return defs, s


def rororo_frame(kind, frame):
    defs, s = body_layers(kind)
    return svg(SIZE, SIZE, s + face(kind, frame), defs)


def splat(kind):
    rng = random.Random(100 + kind)
    col = COLOURS[kind]
    W = 200
    defs = radial("sg", [("0%", lighten(col, 0.4)), ("70%", col), ("100%", darken(col, 0.2))], "45%", "40%", "65%")
    s = '<path d="%s" fill="url(#sg)" stroke="%s" stroke-width="3" fill-opacity="0.92"/>' % (
        blob_path(100, 100, 50, 14, rng, 0.32), OUTLINES[kind])
    for i in range(9):
        a = 2 * math.pi * i / 9 + rng.uniform(-0.3, 0.3)
        r = rng.uniform(62, 88)
        rr = rng.uniform(5, 11)
        s += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (
            f(100 + r * math.cos(a)), f(100 + r * math.sin(a)), f(rr), col, OUTLINES[kind])
    s += '<ellipse cx="84" cy="82" rx="16" ry="9" fill="#ffffff" fill-opacity="0.45"/>'
    return svg(W, W, s, defs)


def chunk(kind):
    rng = random.Random(200 + kind)
    col = COLOURS[kind]
    defs = radial("cg", [("0%", lighten(col, 0.5)), ("100%", darken(col, 0.1))], "40%", "35%", "70%")
    s = '<path d="%s" fill="url(#cg)" stroke="%s" stroke-width="1.5"/>' % (blob_path(16, 16, 11, 7, rng, 0.25), OUTLINES[kind])
    return svg(32, 32, s, defs)


def snow(kind):
    """A snow cap that follows the kind's head, thick on top with drips."""
    rng = random.Random(300 + kind)
    d = BODY[kind]
    top = TOP_Y[kind]
    line = top + 62
    defs = '<clipPath id="bc"><path d="%s"/></clipPath>' % d
    defs += linear("sn", [("0%", "#ffffff"), ("70%", "#eef8ff"), ("100%", "#c6e2f5")])
    defs += blur("sbl", 2)
    # The drip edge.
    pts = "M0,0 L168,0 L168,%s" % f(line)
    x = 168
    while x > 0:
        w = rng.uniform(14, 24)
        drip = rng.uniform(6, 20)
        pts += " Q%s,%s %s,%s" % (f(x - w / 2), f(line + drip), f(x - w), f(line))
        x -= w
    pts += " L0,0 Z"
    s = '<g clip-path="url(#bc)"><path d="%s" fill="url(#sn)"/>' % pts
    s += '<path d="%s" fill="none" stroke="#9cc8e6" stroke-width="3" stroke-opacity="0.7"/></g>' % pts.replace(" Z", "")
    # A fluffy heap over the top of the head.
    heap = "M%s,%s " % (f(36), f(top + 22))
    s += '<path d="M30,%s C34,%s 52,%s 64,%s C70,%s 98,%s 106,%s C118,%s 136,%s 138,%s C126,%s 42,%s 30,%s Z" fill="#ffffff" stroke="#a8d0ea" stroke-width="3"/>' % (
        f(top + 26), f(top + 8), f(top - 4), f(top - 2), f(top - 14), f(top - 14), f(top - 2), f(top - 6), f(top + 8), f(top + 26),
        f(top + 34), f(top + 34), f(top + 26))
    s += '<ellipse cx="70" cy="%s" rx="16" ry="5" fill="#ffffff"/>' % f(top + 4)
    for i in range(7):
        s += sparkle(rng.uniform(40, 128), rng.uniform(top - 4, line - 6), rng.uniform(3, 6), "#d8f0ff")
    del heap
    return svg(SIZE, SIZE, s, defs)
