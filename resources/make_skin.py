#!/usr/bin/env python3
"""Renders the editor background, resources/"Skyrail Skin.png".

The editor is a fixed 800 x 400 window and draws this picture scaled by one
half, so the picture is 1600 x 800 and every coordinate below is a window
coordinate (the output is twice that).  The knobs themselves only draw a white
16 px thumb dot and their value text; everything else the user sees around the
controls (knob faces, the quiet track the dot runs on, captions, the gain-field
surrounds and the branding) lives here.

Where the controls are comes from the editor itself: the script reads the
bounds in editor/EditorLayout.h and places each knob face where the
framework's rotary drawing puts the knob inside those bounds.

Everything is drawn at SUPERSAMPLE times the window size and reduced with a
Lanczos filter, which gives clean anti-aliased edges with plain PIL shapes.
The output is deterministic.

Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
"""

import io
import math
import os
import re
import struct
import zlib

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "Skyrail Skin.png")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
LAYOUT_HEADER = os.path.join(HERE, os.pardir, "editor", "EditorLayout.h")


def read_layout(path):
    """The window size and the control bounds (x, y, w, h) that the editor uses."""
    with open(path) as f:
        text = f.read()
    sizes = dict(re.findall(r"\b(width|height)\s*=\s*(\d+)\s*;", text))
    bounds = {name: tuple(int(v) for v in numbers) for name, *numbers in
              re.findall(r"(\w+)\s*\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\};", text)}
    return int(sizes["width"]), int(sizes["height"]), bounds


WINDOW_W, WINDOW_H, LAYOUT = read_layout(LAYOUT_HEADER)
IMAGE_SCALE = 2  # picture pixels per window pixel
SUPERSAMPLE = 4  # canvas pixels per window pixel while drawing
CANVAS_W, CANVAS_H = WINDOW_W * SUPERSAMPLE, WINDOW_H * SUPERSAMPLE

# Rotary travel of the knobs, clockwise from straight up (framework default).
TRAVEL_START = 1.2 * math.pi
TRAVEL_END = 2.8 * math.pi

# The framework's rotary layout: the value box (80 x 20 by default, at most
# the slider's width, and leaving at least 15 px below it) sits centred at the
# top of the slider; the knob takes the rest, reduced by 10 px on every side,
# with the radius half its shorter side.  The track is min(8, radius / 2)
# wide and the thumb dot twice that across, centred on the track.
VALUE_BOX_W, VALUE_BOX_H = 80, 20
ROTARY_INSET = 10

# Palette: deep slate blue with a cool "sky" accent.
BG_TOP = (27, 40, 60)
BG_BOTTOM = (9, 14, 23)
ACCENT = (96, 200, 255)
TEXT = (218, 229, 242)
MUTED = (128, 148, 175)
RAIL_SHADE = (3, 6, 11)
# The track the dot runs on: quiet, so that only the white dot shows the value.
TRACK = (46, 62, 84)
END_STOP = (104, 124, 150)

# Small print around the knobs (range ends, tone letters): sized so that a digit stands about ten
# window pixels tall, and light enough to keep well above 4.5 : 1 contrast on the dark panel.
SMALL_PRINT_SIZE = 14
SMALL_PRINT = (184, 198, 218)
TONE_LETTER = (112, 206, 255)
# Room kept between small print and the knob's bezel, and between it and the end-stop bars.
SMALL_PRINT_GAP = 2.5

# The captions under the small knobs and the maker's name share one line, low
# enough to leave the range ends above it room.
SMALL_CAPTION_Y = 375.5

# The tone knob's value box shows a single letter: its plate is only that wide.
TONE_PLATE_W = 30
# Where the "P" of the tone knob stands, clockwise from straight up: the value box takes the
# place right above the knob, so the letter sits up and to the right of the pink position,
# clear of the box.
TONE_P_ANGLE = 0.3 * math.pi



def knob_geometry(bounds):
    """Centre, dot-path radius, thumb-dot radius and value box of a knob with these bounds."""
    x, y, w, h = bounds
    box_w = max(0, min(VALUE_BOX_W, w))
    box_h = max(0, min(VALUE_BOX_H, h - 15))
    box = (x + (w - box_w) // 2, y, box_w, box_h)
    area_w, area_h = w - 2 * ROTARY_INSET, h - box_h - 2 * ROTARY_INSET
    centre = (x + ROTARY_INSET + area_w / 2, y + box_h + ROTARY_INSET + area_h / 2)
    radius = min(area_w, area_h) / 2
    track = min(8, radius / 2)
    return dict(centre=centre, radius=radius - track / 2, dot=track, box=box)


# Knob centres, dot-path radii and value boxes, in window coordinates.
KNOBS = {name: knob_geometry(LAYOUT[name + "Knob"])
         for name in ("noise", "tone", "mix", "freq", "width", "peak")}

# Range ends printed beside each knob's minimum and maximum.
SCALE_ENDS = {
    "noise": ("-36", "0"),
    "mix": ("0", "100"),
    "freq": ("20", "20k"),
    "width": ("0.1", "4"),
    "peak": ("0", "24"),
}

# The gain fields (framework labels with a white outline).
INPUT_FIELD = LAYOUT["inputField"]
OUTPUT_FIELD = LAYOUT["outputField"]


# --------------------------------------------------------------------------
# Small drawing helpers.  All public coordinates are window coordinates.

def s(v):
    """Window units to canvas pixels."""
    return v * SUPERSAMPLE


def si(v):
    """Window units to whole canvas pixels (sizes and paste positions)."""
    return int(round(v * SUPERSAMPLE))


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), round(s(size)))


def polar(cx, cy, r, angle):
    """Point at radius r and angle (clockwise from straight up)."""
    return cx + r * math.sin(angle), cy - r * math.cos(angle)


def layer():
    return Image.new("RGBA", (CANVAS_W, CANVAS_H), (0, 0, 0, 0))


def rgba(colour, alpha):
    return tuple(colour[:3]) + (int(alpha),)


def vertical_gradient(w, h, top, bottom):
    w, h = int(round(w)), int(round(h))
    mask = Image.linear_gradient("L").resize((w, h), Image.BILINEAR)
    a = Image.new("RGBA", (w, h), top)
    b = Image.new("RGBA", (w, h), bottom)
    return Image.composite(b, a, mask)


def radial_mask(w, h, inner=0.0, power=1.0):
    """'L' mask, 255 in the centre falling to 0 at the ellipse's edge."""
    w, h = int(round(w)), int(round(h))
    n = 256
    small = Image.new("L", (n, n))
    px = small.load()
    for y in range(n):
        for x in range(n):
            d = math.hypot((x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1)
            t = 0.0 if d >= 1 else 1.0 if d <= inner else (1 - d) / (1 - inner)
            px[x, y] = int(round(255 * t ** power))
    return small.resize((w, h), Image.BICUBIC)


def disc_mask(w, h):
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).ellipse((0, 0, w - 1, h - 1), fill=255)
    return m


def ring_mask(cx, cy, r_in, r_out):
    """Canvas-sized 'L' mask of an annulus (r_in may be 0 for a disc)."""
    m = Image.new("L", (CANVAS_W, CANVAS_H), 0)
    d = ImageDraw.Draw(m)
    d.ellipse(circle_box(cx, cy, r_out), fill=255)
    if r_in > 0:
        d.ellipse(circle_box(cx, cy, r_in), fill=0)
    return m


def lw(v):
    """Line width in canvas pixels for a width in window units."""
    return max(1, int(round(s(v))))


def circle_box(cx, cy, r):
    return (s(cx - r), s(cy - r), s(cx + r), s(cy + r))


def arc_polygon(cx, cy, r_in, r_out, a0, a1, steps=None):
    if steps is None:
        steps = max(16, int(abs(a1 - a0) * r_out * SUPERSAMPLE / 3))
    outer = [polar(cx, cy, r_out, a0 + (a1 - a0) * i / steps) for i in range(steps + 1)]
    inner = [polar(cx, cy, r_in, a1 - (a1 - a0) * i / steps) for i in range(steps + 1)]
    return [(s(x), s(y)) for x, y in outer + inner]


def draw_arc_band(draw, cx, cy, r_in, r_out, a0, a1, fill, round_caps=False):
    draw.polygon(arc_polygon(cx, cy, r_in, r_out, a0, a1), fill=fill)
    if round_caps:
        half = (r_out - r_in) / 2
        for a in (a0, a1):
            x, y = polar(cx, cy, (r_in + r_out) / 2, a)
            draw.ellipse(circle_box(x, y, half), fill=fill)


def draw_radial_bar(draw, cx, cy, r0, r1, angle, width, fill):
    """A straight radial stroke with round ends."""
    x0, y0 = polar(cx, cy, r0, angle)
    x1, y1 = polar(cx, cy, r1, angle)
    draw.line((s(x0), s(y0), s(x1), s(y1)), fill=fill, width=max(1, round(s(width))))
    for x, y in ((x0, y0), (x1, y1)):
        draw.ellipse(circle_box(x, y, width / 2), fill=fill)


def rounded_rect(draw, box, radius, fill=None, outline=None, width=0.5):
    x, y, w, h = box
    draw.rounded_rectangle((s(x), s(y), s(x + w), s(y + h)), radius=s(radius),
                           fill=fill, outline=outline,
                           width=max(1, round(s(width))) if outline else 0)


def cap_height(f):
    return -f.getbbox("H", anchor="ls")[1]


def text_width(text, f, tracking):
    return sum(f.getlength(ch) for ch in text) + s(tracking) * (len(text) - 1)


def draw_text(draw, centre, text, f, fill, tracking=0.0):
    """Centres text on `centre` by its cap height (so mixed captions line up)."""
    cx, cy = s(centre[0]), s(centre[1])
    x = cx - text_width(text, f, tracking) / 2
    baseline = cy + cap_height(f) / 2
    if tracking == 0:
        draw.text((x, baseline), text, font=f, fill=fill, anchor="ls")
        return
    for ch in text:
        draw.text((x, baseline), ch, font=f, fill=fill, anchor="ls")
        x += f.getlength(ch) + s(tracking)


def blurred(img, radius):
    return img.filter(ImageFilter.GaussianBlur(s(radius)))


# --------------------------------------------------------------------------
# The picture, back to front.

def paint_background(canvas):
    canvas.alpha_composite(vertical_gradient(CANVAS_W, CANVAS_H, BG_TOP + (255,), BG_BOTTOM + (255,)))

    # A soft, cool glow over the upper middle, like light above a horizon.
    glow = Image.new("RGBA", (CANVAS_W, CANVAS_H), (70, 120, 175, 0))
    mask = radial_mask(s(900), s(520), power=1.6)
    alpha = Image.new("L", (CANVAS_W, CANVAS_H), 0)
    alpha.paste(mask, (si(400 - 450), si(150 - 260)))
    glow.putalpha(alpha.point(lambda v: v * 70 // 255))
    canvas.alpha_composite(glow)

    # Fine horizontal pinstripes, a brushed-panel texture that stays out of the way.
    stripes = layer()
    d = ImageDraw.Draw(stripes)
    for y in range(0, WINDOW_H, 3):
        d.rectangle((0, s(y), CANVAS_W, s(y) + SUPERSAMPLE - 1), fill=(255, 255, 255, 5))
    canvas.alpha_composite(stripes)

    # Vignette: darken the edges so the controls sit in the light.
    vignette = Image.new("RGBA", (CANVAS_W, CANVAS_H), (0, 0, 0, 0))
    inner = radial_mask(int(CANVAS_W * 1.35), int(CANVAS_H * 1.6), inner=0.35, power=1.3)
    inner = inner.crop(((inner.width - CANVAS_W) // 2, (inner.height - CANVAS_H) // 2,
                        (inner.width - CANVAS_W) // 2 + CANVAS_W, (inner.height - CANVAS_H) // 2 + CANVAS_H))
    vignette.putalpha(inner.point(lambda v: (255 - v) * 120 // 255))
    canvas.alpha_composite(vignette)

    # Thin frame just inside the window edge.
    frame = layer()
    d = ImageDraw.Draw(frame)
    rounded_rect(d, (4, 4, WINDOW_W - 8, WINDOW_H - 8), 10, outline=(255, 255, 255, 18), width=0.5)
    canvas.alpha_composite(frame)


def paint_header(canvas):
    title_font = font("DejaVuSans-Bold.ttf", 30)
    title = "Skyrail"
    cy = 36
    half_w = text_width(title, title_font, 0.6) / SUPERSAMPLE / 2

    # Two rails running out from the name and fading towards the window edges.
    rails = layer()
    d = ImageDraw.Draw(rails)
    for side in (-1, 1):
        x_in = 400 + side * (half_w + 16)
        x_out = 400 + side * 372
        steps = 240
        for i in range(steps):
            t0, t1 = i / steps, (i + 1) / steps
            xa = x_in + (x_out - x_in) * t0
            xb = x_in + (x_out - x_in) * t1
            alpha = 150 * (1 - t0) ** 1.6
            for ry in (cy - 3, cy + 3):
                d.rectangle((s(min(xa, xb)), s(ry - 0.35), s(max(xa, xb)), s(ry + 0.35)),
                            fill=rgba(ACCENT, alpha))
        # Sleepers between the rails, spaced out towards the horizon.
        x = x_in + side * 6
        gap = 7.0
        while abs(x - x_in) < 330:
            t = abs(x - x_in) / 372
            d.rectangle((s(x - 0.4), s(cy - 3), s(x + 0.4), s(cy + 3)),
                        fill=rgba(ACCENT, 55 * (1 - t) ** 1.8))
            x += side * gap
            gap *= 1.12
        dot_x = x_in - side * 4
        d.ellipse(circle_box(dot_x, cy, 2.0), fill=rgba(ACCENT, 220))
    canvas.alpha_composite(rails)

    # The name, with a faint glow behind it.
    glow = layer()
    draw_text(ImageDraw.Draw(glow), (400, cy), title, title_font, rgba(ACCENT, 150), tracking=0.6)
    canvas.alpha_composite(blurred(glow, 5))
    shadow = layer()
    draw_text(ImageDraw.Draw(shadow), (400, cy + 1.2), title, title_font, (0, 0, 0, 150), tracking=0.6)
    canvas.alpha_composite(blurred(shadow, 0.8))
    name = layer()
    draw_text(ImageDraw.Draw(name), (400, cy), title, title_font, (240, 247, 255, 255), tracking=0.6)
    canvas.alpha_composite(name)


def paint_maker(canvas):
    maker_font = font("DejaVuSans.ttf", 11.5)
    text = "TALLOWMERE"
    cy = SMALL_CAPTION_Y
    layer_ = layer()
    d = ImageDraw.Draw(layer_)
    draw_text(d, (400, cy), text, maker_font, rgba(MUTED, 255), tracking=4.2)
    half_w = text_width(text, maker_font, 4.2) / SUPERSAMPLE / 2
    for side in (-1, 1):
        x0 = 400 + side * (half_w + 10)
        x1 = 400 + side * (half_w + 44)
        steps = 60
        for i in range(steps):
            xa = x0 + (x1 - x0) * i / steps
            xb = x0 + (x1 - x0) * (i + 1) / steps
            d.rectangle((s(min(xa, xb)), s(cy - 0.35), s(max(xa, xb)), s(cy + 0.35)),
                        fill=rgba(MUTED, 150 * (1 - i / steps)))
    canvas.alpha_composite(layer_)


def paint_value_plate(canvas, box):
    """A calm, slightly sunken plate under a knob's value box."""
    plate = layer()
    d = ImageDraw.Draw(plate)
    x, y, w, h = box
    rounded_rect(d, (x, y, w, h), 4, fill=(2, 6, 12, 105))
    rounded_rect(d, (x, y, w, h), 4, outline=(255, 255, 255, 16), width=0.5)
    # A hairline of shadow along the top edge reads as "inset".
    d.line((s(x + 4), s(y + 0.6), s(x + w - 4), s(y + 0.6)), fill=(0, 0, 0, 90), width=lw(0.6))
    canvas.alpha_composite(plate)


def knob_rings(knob):
    """Inner and outer radius of the groove the dot runs in, and the bezel's outer radius."""
    radius, dot = knob["radius"], knob["dot"]
    big = radius > 30
    margin = 1 if big else 0.5
    groove_in = radius - dot - margin
    groove_out = radius + dot + margin
    return groove_in, groove_out, groove_out + (4.5 if big else 2)


def plate_box(name, knob):
    """The plate under a knob's value box.  The tone box shows a single letter,
    so its plate is only as wide as that and leaves the "P" of the knob room."""
    x, y, w, h = knob["box"]
    return (x + (w - TONE_PLATE_W) / 2, y, TONE_PLATE_W, h) if name == "tone" else (x, y, w, h)


def paint_knob(canvas, name, knob):
    cx, cy = knob["centre"]
    radius = knob["radius"]
    big = radius > 30
    groove_in, groove_out, bezel_out = knob_rings(knob)
    hub_r = groove_in - (1 if big else 0.5)

    # Drop shadow.
    shadow = Image.new("L", (CANVAS_W, CANVAS_H), 0)
    ImageDraw.Draw(shadow).ellipse(circle_box(cx, cy + (3 if big else 1.5), bezel_out + 1), fill=200)
    shadow = blurred(shadow, 5 if big else 2.5)
    black = Image.new("RGBA", (CANVAS_W, CANVAS_H), (0, 0, 0, 0))
    black.putalpha(shadow)
    canvas.alpha_composite(black)

    # Bezel: a ring lit from above.
    top, size = si(cy - bezel_out), si(2 * bezel_out)
    bezel = layer()
    bezel.paste(vertical_gradient(size, size, (118, 138, 164, 255), (20, 28, 40, 255)),
                (si(cx - bezel_out), top))
    canvas.paste(bezel, (0, 0), ring_mask(cx, cy, groove_out, bezel_out))

    # Groove the thumb dot runs in: dark, deeper-looking at the top lip.
    size = si(2 * groove_out)
    groove = layer()
    groove.paste(vertical_gradient(size, size, (4, 7, 12, 255), (17, 25, 37, 255)),
                 (si(cx - groove_out), si(cy - groove_out)))
    canvas.paste(groove, (0, 0), ring_mask(cx, cy, 0, groove_out))

    marks = layer()
    d = ImageDraw.Draw(marks)

    # Scale ticks along the outer edge of the groove.
    if name == "tone":
        ticks = [0.0, 0.5, 1.0]
    else:
        ticks = [i / 10 for i in range(11)] if big else [i / 4 for i in range(5)]
    for p in ticks:
        a = TRAVEL_START + p * (TRAVEL_END - TRAVEL_START)
        if big:
            draw_radial_bar(d, cx, cy, groove_out - 4.5, groove_out - 1.2, a, 1.1, (84, 104, 132, 255))
        else:
            draw_radial_bar(d, cx, cy, groove_out - 3.2, groove_out - 1.0, a, 0.9, (84, 104, 132, 255))
    canvas.alpha_composite(marks)

    # The track: the dot's travel from minimum to maximum, in a quiet tone and
    # the same at every value, so that only the white dot shows where the knob is.
    rail = layer()
    d = ImageDraw.Draw(rail)
    half = 1.0 if big else 0.8
    draw_arc_band(d, cx, cy, radius - half - 0.6, radius + half + 0.6,
                  TRAVEL_START, TRAVEL_END, RAIL_SHADE + (200,), round_caps=True)
    draw_arc_band(d, cx, cy, radius - half, radius + half,
                  TRAVEL_START, TRAVEL_END, TRACK + (255,), round_caps=True)

    # End stops: bars across groove and bezel, so the minimum and maximum stay
    # visible even while the dot rests on one of them; muted, never white.
    # On the tone knob they are in the colour of the letters beside them, and
    # a third bar, outside the track, marks the middle (pink) position.
    stop_colour = rgba(TONE_LETTER, 210) if name == "tone" else END_STOP + (255,)
    for a in (TRAVEL_START, TRAVEL_END):
        draw_radial_bar(d, cx, cy, radius - (5 if big else 3), bezel_out + (3.5 if big else 2),
                        a, 1.6 if big else 1.1, stop_colour)
    if name == "tone":
        draw_radial_bar(d, cx, cy, groove_out - 3.2, bezel_out + 2, (TRAVEL_START + TRAVEL_END) / 2, 1.1,
                        stop_colour)
    canvas.alpha_composite(rail)

    # Hub: a raised cap lit from the upper left.
    hub_size = si(2 * hub_r)
    hub = Image.new("RGBA", (hub_size, hub_size), (0, 0, 0, 0))
    body = vertical_gradient(hub_size, hub_size, (66, 84, 110, 255), (22, 31, 46, 255))
    sheen = radial_mask(hub_size, hub_size, power=1.8)
    sheen_img = Image.new("RGBA", (hub_size, hub_size), (150, 180, 215, 0))
    sheen_img.putalpha(sheen.point(lambda v: v * 60 // 255))
    offset = Image.new("RGBA", (hub_size, hub_size), (0, 0, 0, 0))
    # Highlight shifted towards the upper left.
    offset.paste(sheen_img, (-hub_size // 6, -hub_size // 4))
    body.alpha_composite(offset)
    if big:
        # Machined concentric rings, alternately catching and losing the light.
        rings = Image.new("RGBA", (hub_size, hub_size), (0, 0, 0, 0))
        hd = ImageDraw.Draw(rings)
        c = hub_size / 2
        rr = hub_r - 2
        k = 0
        while rr > 3:
            hd.ellipse((c - s(rr), c - s(rr), c + s(rr), c + s(rr)),
                       outline=(255, 255, 255, 12) if k % 2 else (0, 0, 0, 70), width=2)
            rr -= 1.5
            k += 1
        body.alpha_composite(rings)
    hub.paste(body, (0, 0), disc_mask(hub_size, hub_size))
    canvas.alpha_composite(hub, (si(cx - hub_r), si(cy - hub_r)))

    rim = layer()
    d = ImageDraw.Draw(rim)
    # Lit upper rim and shaded lower rim of the hub.
    draw_arc_band(d, cx, cy, hub_r - 0.7, hub_r, -0.45 * math.pi, 0.45 * math.pi, (190, 210, 235, 90))
    draw_arc_band(d, cx, cy, hub_r - 0.7, hub_r, 0.6 * math.pi, 1.4 * math.pi, (0, 0, 0, 110))
    if big:
        d.ellipse(circle_box(cx, cy, 3.2), fill=(10, 15, 24, 200))
        d.ellipse(circle_box(cx, cy - 0.5, 2.2), fill=(60, 78, 104, 255))
    canvas.alpha_composite(rim)


def text_box_size(text, f):
    """Width and cap height of a text in window units."""
    return text_width(text, f, 0) / SUPERSAMPLE, cap_height(f) / SUPERSAMPLE


def place_outside(cx, cy, clear_r, angle, size):
    """Centre of a w x h box on the ray at `angle` from the knob centre, as close as it can be
    while every point of the box stays at least clear_r from the centre."""
    w, h = size
    r = clear_r
    while True:
        x, y = polar(cx, cy, r, angle)
        nearest_x = min(max(cx, x - w / 2), x + w / 2)
        nearest_y = min(max(cy, y - h / 2), y + h / 2)
        if math.hypot(nearest_x - cx, nearest_y - cy) >= clear_r:
            return x, y
        r += 0.25


def small_print_positions(name, knob):
    """(text, centre, font, colour) of every piece of small print around a knob."""
    cx, cy = knob["centre"]
    big = knob["radius"] > 30
    _, _, bezel_out = knob_rings(knob)
    # Clear of the bezel and of the end-stop bars that cross it.
    clear_r = bezel_out + (3.5 if big else 2) + SMALL_PRINT_GAP

    if name == "tone":
        # Noise colour positions: white, pink and brown.
        f = font("DejaVuSans-Bold.ttf", SMALL_PRINT_SIZE)
        places = (("W", TRAVEL_START), ("P", TONE_P_ANGLE), ("B", TRAVEL_END))
        return [(t, place_outside(cx, cy, clear_r, a, text_box_size(t, f)), f, TONE_LETTER) for t, a in places]

    if name in SCALE_ENDS:
        f = font("DejaVuSans.ttf", SMALL_PRINT_SIZE)
        lo, hi = SCALE_ENDS[name]
        return [(t, place_outside(cx, cy, clear_r, a, text_box_size(t, f)), f, SMALL_PRINT)
                for t, a in ((lo, TRAVEL_START), (hi, TRAVEL_END))]

    return []


def paint_knob_labels(canvas, name, knob, caption):
    cx, cy = knob["centre"]
    big = knob["radius"] > 30
    _, _, bezel_out = knob_rings(knob)
    labels = layer()
    d = ImageDraw.Draw(labels)

    for text, centre, f, colour in small_print_positions(name, knob):
        draw_text(d, centre, text, f, rgba(colour, 255))

    cap_font = font("DejaVuSans-Bold.ttf", 12.5 if big else 10.5)
    cap_y = cy + bezel_out + 11 if big else SMALL_CAPTION_Y
    draw_text(d, (cx, cap_y), caption, cap_font, rgba(TEXT, 255), tracking=2.6 if big else 2.0)
    canvas.alpha_composite(labels)


def paint_gain_panel(canvas, field, caption):
    x, y, w, h = field
    panel = (x - 13, y - 30, w + 26, h + 41)
    px, py, pw, ph = panel

    shadow = Image.new("L", (CANVAS_W, CANVAS_H), 0)
    ImageDraw.Draw(shadow).rounded_rectangle((s(px), s(py + 2), s(px + pw), s(py + ph + 2)),
                                             radius=s(8), fill=150)
    black = Image.new("RGBA", (CANVAS_W, CANVAS_H), (0, 0, 0, 0))
    black.putalpha(blurred(shadow, 3))
    canvas.alpha_composite(black)

    body = layer()
    body.paste(vertical_gradient(si(pw), si(ph), (40, 55, 78, 255), (16, 23, 35, 255)), (si(px), si(py)))
    mask = Image.new("L", (CANVAS_W, CANVAS_H), 0)
    ImageDraw.Draw(mask).rounded_rectangle((s(px), s(py), s(px + pw), s(py + ph)), radius=s(8), fill=255)
    canvas.paste(body, (0, 0), mask)

    top = layer()
    d = ImageDraw.Draw(top)
    rounded_rect(d, panel, 8, outline=(255, 255, 255, 30), width=0.5)
    d.line((s(px + 7), s(py + 0.7), s(px + pw - 7), s(py + 0.7)), fill=(255, 255, 255, 40), width=lw(0.5))
    # Sunken well behind the field so its white text and outline read clearly.
    rounded_rect(d, (x - 3, y - 3, w + 6, h + 6), 4, fill=(3, 6, 11, 210))
    rounded_rect(d, (x - 3, y - 3, w + 6, h + 6), 4, outline=(255, 255, 255, 14), width=0.5)
    draw_text(d, (x + w / 2, py + 14), caption, font("DejaVuSans-Bold.ttf", 10.5), rgba(TEXT, 255),
              tracking=2.0)
    canvas.alpha_composite(top)


def paint_signal_flow(canvas):
    """Between the gain fields: a plain mark of the signal's way from the input
    to the output, a rail with arrows along it.  It shows the order of the
    stages only; nothing in it stands for a level or a frequency response."""
    y = INPUT_FIELD[1] + INPUT_FIELD[3] / 2
    x0 = INPUT_FIELD[0] + INPUT_FIELD[2] + 13   # right edge of the input panel
    x1 = OUTPUT_FIELD[0] - 13                   # left edge of the output panel

    flow = layer()
    d = ImageDraw.Draw(flow)
    # Two rails, as in the header, from one panel to the other.
    for ry in (y - 2.5, y + 2.5):
        d.line((s(x0 + 3), s(ry), s(x1 - 3), s(ry)), fill=rgba(ACCENT, 90), width=lw(0.8))
    for xe in (x0, x1):
        d.ellipse(circle_box(xe, y, 2.8), fill=rgba(ACCENT, 200))
        d.ellipse(circle_box(xe, y, 1.3), fill=(18, 26, 38, 255))

    # Chevrons pointing towards the output, evenly along the rails.
    count = 3
    for i in range(count):
        cx = x0 + (x1 - x0) * (i + 1) / (count + 1)
        chevron = [(cx - 4, y - 6), (cx + 3, y), (cx - 4, y + 6)]
        d.line([(s(px), s(py)) for px, py in chevron], fill=rgba(ACCENT, 210), width=lw(1.6), joint="curve")
    canvas.alpha_composite(flow)


def render():
    canvas = Image.new("RGBA", (CANVAS_W, CANVAS_H), (0, 0, 0, 255))
    paint_background(canvas)
    paint_header(canvas)

    for name, knob in KNOBS.items():
        paint_value_plate(canvas, plate_box(name, knob))
    for name, knob in KNOBS.items():
        paint_knob(canvas, name, knob)
        paint_knob_labels(canvas, name, knob, name.upper())

    paint_gain_panel(canvas, INPUT_FIELD, "INPUT")
    paint_gain_panel(canvas, OUTPUT_FIELD, "OUTPUT")
    paint_signal_flow(canvas)
    paint_maker(canvas)

    return canvas.convert("RGB").resize((WINDOW_W * IMAGE_SCALE, WINDOW_H * IMAGE_SCALE), Image.LANCZOS)


def png_chunks(data):
    pos = 8
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(img, path):
    """Writes a plain PNG: IHDR, a single IDAT, IEND and nothing else."""
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=True)
    data = buf.getvalue()
    chunks = list(png_chunks(data))
    ihdr = next(body for kind, body in chunks if kind == b"IHDR")
    idat = b"".join(body for kind, body in chunks if kind == b"IDAT")
    with open(path, "wb") as f:
        f.write(data[:8] + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))


def main():
    img = render()
    # Opaque 8-bit RGB, exactly twice the window size.
    assert img.size == (WINDOW_W * IMAGE_SCALE, WINDOW_H * IMAGE_SCALE) and img.mode == "RGB"
    write_png(img, OUTPUT)
    print("wrote %s (%d bytes)" % (OUTPUT, os.path.getsize(OUTPUT)))


if __name__ == "__main__":
    main()
