"""The tutorial's JSON vector scenes, written from compact descriptions.

Each scene is a list of key frames (timing) and a handful of layers; a layer
is a function that draws its node tree for one key frame. The writer turns
the trees into the flat node table of the scene format: every frame gets its
own copy of every layer it shows, and nodes refer to each other by index.

All geometry is on the 436 x 396 design canvas: the capture band spans
y 58 to 280, the capture toolbar sits below it and the tool's option bar
below that.
"""

import json
import math

# Colours ------------------------------------------------------------------


def colour(hex_rgb, alpha=1.0, token=None):
    value = hex_rgb.lstrip("#")
    rgb = [round(int(value[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)]
    result = {"color": rgb + [alpha]}
    if token:
        result["token"] = token
    return result


SURFACE = colour("#FFFFFF", token="surface/surface")
SURFACE_2 = colour("#EFEFEF", token="surface/surface-secondary")
SURFACE_3 = colour("#EAEAEA", token="surface/surface-tertiary")
SURFACE_4 = colour("#DADADB", token="surface/surface-quaternary")
FOREGROUND = colour("#18181B", token="foreground/foreground")
MUTED = colour("#71717A", token="foreground/muted")
ACCENT = colour("#0485F7", token="accent/accent")
ACCENT_SOFT = colour("#0485F7", 0.15, token="accent/accent-soft")
ON_ACCENT = colour("#FCFCFC", token="accent/accent-foreground")
DIVIDER = colour("#E4E4E7", token="divider")
DANGER = colour("#FF383C", token="danger/danger")
SUCCESS = colour("#17C964", token="success/success")
# Annotation and pointer colours stay the same in both themes.
RED = colour("#F5333F", token="annotation/red")
YELLOW = colour("#FFC629", token="annotation/yellow")
GREEN = colour("#2DBE6C", token="annotation/green")
CURSOR_LIGHT = colour("#FFFFFF", token="cursor/light")
CURSOR_DARK = colour("#111114", token="cursor/dark")
OVERLAY = colour("#1C1C20", 0.88, token="overlay/key")
RAY = colour("#FF9F0A", token="pointer/ray")
RAIL = colour("#C8C8CC", token="trim/rail")
DIM = colour("#000000", 0.5, token="overlay/dim")
HIGHLIGHT = colour("#FFD426", 0.55, token="annotation/highlight")
TILE_LIGHT = colour("#B9B9BF", token="mosaic/light")
TILE_DARK = colour("#8E8E96", token="mosaic/dark")

# Nodes --------------------------------------------------------------------


def node(name, kind, rect, children=None, **keys):
    """One node; keys are the format's own ("fill", "radius", "icon", ...)."""
    result = {"name": name, "type": kind, "rect": [float(v) for v in rect], "matrix": [1, 0, 0, 1]}
    for key, value in keys.items():
        if value is not None:
            result[key] = value
    if "stroke" not in result:
        result["strokeWidth"] = 1
    if children:
        result["children"] = [child for child in children if child is not None]
    return result


def box(name, rect, fill=None, radius=0, stroke=None, width=1, **keys):
    return node(name, "RECTANGLE", rect, fill=fill, radius=radius, stroke=stroke,
                strokeWidth=width if stroke else None, **keys)


def oval(name, rect, fill=None, stroke=None, width=1, **keys):
    return node(name, "ELLIPSE", rect, fill=fill, stroke=stroke, strokeWidth=width if stroke else None, **keys)


def frame(name, rect, children, **keys):
    return node(name, "FRAME", rect, children, **keys)


def text(name, rect, value, size=12, style="Regular", fill=FOREGROUND, align="LEFT", vertical="CENTER", **keys):
    body = {"value": value, "size": size, "font": {"style": style}, "align": align, "vertical": vertical}
    return node(name, "TEXT", rect, fill=fill, text=body, **keys)


def icon(name, rect, glyph, fill=FOREGROUND, **keys):
    return node(name, "INSTANCE", rect, fill=fill, icon=glyph, **keys)


def num(value):
    text_value = "%.2f" % value
    text_value = text_value.rstrip("0").rstrip(".")
    return "0" if text_value == "-0" else text_value


def polygon(points):
    return "M" + "L".join("%s %s" % (num(x), num(y)) for x, y in points) + "Z"


# The arrow pointer, its tip at the origin, and the same outline grown by a
# dark border of about 1.2 units.
POINTER = [(0, 0), (0, 15.8), (4.1, 11.9), (6.9, 18.1), (9.6, 16.9), (6.9, 10.8), (12.6, 10.8)]
POINTER_BORDER = [(-1.2, -2.9), (-1.2, 18.6), (3.7, 14), (6.3, 19.7), (11.2, 17.5), (8.7, 12), (15.5, 12)]


def pointer(name, x, y, opacity=1.0, extra=None):
    """A 24 x 24 cursor whose first child starts at the pointer tip (4, 2.8)."""
    children = [
        node(name + " / Border", "VECTOR", (4, 2.8, 17, 22), fill=CURSOR_DARK,
             fillPaths=[{"data": polygon(POINTER_BORDER), "windingRule": "NONZERO"}]),
        node(name + " / Arrow", "VECTOR", (4, 2.8, 13, 19), fill=CURSOR_LIGHT,
             fillPaths=[{"data": polygon(POINTER), "windingRule": "NONZERO"}]),
    ]
    return frame(name, (x, y, 24, 24), children + (extra or []), opacity=opacity)


def tip_at(x, y):
    """The top-left of a pointer whose tip touches (x, y)."""
    return (round(x - 4, 2), round(y - 2.8, 2))


def lerp(a, b, t):
    return a + (b - a) * t


# Scene writer -------------------------------------------------------------


class Scene:
    def __init__(self, phases, layers, source_duration=None, times=None):
        self.phases = phases
        self.layers = layers
        self.source_duration = source_duration
        self.times = times
        self.nodes = []

    def add(self, tree):
        index = len(self.nodes)
        self.nodes.append(None)
        flat = dict(tree)
        if "children" in tree:
            flat["children"] = [self.add(child) for child in tree["children"]]
        self.nodes[index] = flat
        return index

    def build(self):
        frames = []
        for f, (name, hold, transition, easing) in enumerate(self.phases):
            roots = []
            for layer in self.layers:
                tree = layer(f)
                if tree is not None:
                    roots.append(self.add(tree))
            entry = {"name": "Phase=" + name, "hold": hold, "transition": transition, "easing": easing,
                     "layers": roots}
            if self.times is not None:
                entry["times"] = list(self.times[f])
            frames.append(entry)
        scene = {"nodes": self.nodes, "frames": frames}
        if self.source_duration is not None:
            scene["sourceDuration"] = self.source_duration
        return scene


def dump(scene):
    """One node or frame per line: stable bytes and readable diffs."""
    lines = ["{", '"nodes": [']
    nodes = scene["nodes"]
    for i, item in enumerate(nodes):
        lines.append(json.dumps(item, separators=(",", ":")) + ("," if i + 1 < len(nodes) else ""))
    lines.append("],")
    lines.append('"frames": [')
    frames = scene["frames"]
    for i, item in enumerate(frames):
        lines.append(json.dumps(item, separators=(",", ":")) + ("," if i + 1 < len(frames) else ""))
    lines.append("]" + ("," if "sourceDuration" in scene else ""))
    if "sourceDuration" in scene:
        lines.append('"sourceDuration": %d' % scene["sourceDuration"])
    lines.append("}")
    return "\n".join(lines) + "\n"


OUT = "EASE_OUT"
IN_OUT = "EASE_IN_AND_OUT"
LINEAR = "LINEAR"

# Shared annotation props ----------------------------------------------------

PRIMARY_TOOLBAR_Y = 290
SECONDARY_TOOLBAR_Y = 340


def primary_toolbar(glyph):
    """The capture toolbar; the scene draws it itself, the node names the tool."""
    def layer(f):
        return frame("Primary Toolbar", (152, PRIMARY_TOOLBAR_Y, 132, 40), [
            box("Primary / Background", (0, 0, 132, 40), SURFACE, 8),
            icon("Primary / Tool", (56, 12, 16, 16), glyph),
        ])
    return layer


def option_bar(tools, selected=lambda f: 0, shown=lambda f: f >= 2, label="3"):
    """The tool's option bar: tool buttons, stroke sizes and colours.

    tools: [(node name, icon name)]; selected(f): index of the pressed tool;
    shown(f): whether the bar is in.
    """
    width = 4 + 36 * len(tools) + 156

    def layer(f):
        on = shown(f)
        children = [box("Secondary / Background", (0, 0, width, 40), SURFACE, 8, stroke=DIVIDER)]
        children.append(box("Secondary / Selection", (4 + 36 * selected(f), 4, 32, 32), ACCENT_SOFT, 6))
        x = 4
        for name, glyph in tools:
            children.append(frame(name, (x, 4, 32, 32), [icon(name + " Icon", (8, 8, 16, 16), glyph)]))
            x += 36
        children.append(box("Secondary / Divider", (x + 4, 10, 1, 20), DIVIDER))
        x += 14
        children += [
            oval("Secondary / Size Small", (x + 4, 17, 6, 6), FOREGROUND),
            oval("Secondary / Size Large", (x + 18, 15, 10, 10), MUTED),
            text("Secondary / Size Label", (x + 34, 8, 26, 24), label, 12, "Medium", MUTED),
        ]
        x += 64
        children.append(box("Secondary / Divider 2", (x, 10, 1, 20), DIVIDER))
        x += 10
        for i, (name, fill) in enumerate((("Red", RED), ("Yellow", YELLOW), ("Green", GREEN))):
            children.append(oval("Secondary / Colour " + name, (x + 22 * i, 12, 16, 16), fill))
        children.append(oval("Secondary / Colour Ring", (x - 3, 9, 22, 22), None, stroke=ACCENT, width=1.5))
        y = SECONDARY_TOOLBAR_Y if on else SECONDARY_TOOLBAR_Y - 8
        return frame("Secondary Toolbar", ((436 - width) / 2, y, width, 40), children, opacity=1.0 if on else 0.0)
    return layer


def ripple(name, frames_shown, rect=(198, PRIMARY_TOOLBAR_Y, 40, 40)):
    def layer(f):
        return oval(name, rect, ACCENT_SOFT, opacity=1.0 if f in frames_shown else 0.0)
    return layer


def cursor(name, positions):
    """positions[f]: where the pointer's tip is in key frame f."""
    def layer(f):
        x, y = tip_at(*positions[f])
        return pointer(name, x, y)
    return layer


# Shape annotation -------------------------------------------------------------

SHAPE_PHASES = [
    ("ToolReady", 700, 320, IN_OUT), ("PressTool", 160, 220, OUT), ("StyleReady", 400, 360, IN_OUT),
    ("RectPress", 120, 420, IN_OUT), ("RectDrag", 80, 320, OUT), ("RectDone", 500, 360, IN_OUT),
    ("SelectCircle", 160, 300, OUT), ("CirclePress", 120, 420, IN_OUT), ("CircleDrag", 80, 320, OUT),
    ("CircleDone", 350, 240, OUT), ("Review", 550, 180, OUT), ("Complete", 1200, 180, IN_OUT),
]

RECTANGLE = (92, 92, 152, 100)
CIRCLE = (248, 138, 128, 96)


def growing(name, kind, area, start, drag, done, f):
    """A shape dragged out from its top-left corner: invisible before
    start, a dot at start, half way at drag, whole from done on."""
    x, y, w, h = area
    if f < start:
        size, opacity = (4, 4), 0.0
    elif f == start:
        size, opacity = (4, 4), 1.0
    elif f == drag:
        size, opacity = (w * 0.55, h * 0.55), 1.0
    else:
        size, opacity = (w, h), 1.0
    outline = node(name + " / Outline", kind, (0, 0) + size, stroke=RED, strokeWidth=3, radius=3 if kind == "RECTANGLE" else None)
    return frame(name, area, [outline], opacity=opacity)


def shape_scene():
    rx, ry, rw, rh = RECTANGLE
    cx, cy, cw, ch = CIRCLE
    tips = [
        (300, 206), (218, 310), (232, 322),
        (rx, ry), (rx + rw * 0.55, ry + rh * 0.55), (rx + rw, ry + rh),
        (210, 360), (cx, cy), (cx + cw * 0.55, cy + ch * 0.55), (cx + cw, cy + ch),
        (388, 262), (388, 262),
    ]
    layers = [
        lambda f: growing("Rectangle Annotation", "RECTANGLE", RECTANGLE, 3, 4, 5, f),
        lambda f: growing("Circle Annotation", "ELLIPSE", CIRCLE, 7, 8, 9, f),
        primary_toolbar("IconGeometry"),
        option_bar([("Secondary / Rectangle Button", "IconRectangle"), ("Secondary / Circle Button", "IconEllipse")],
                   selected=lambda f: 1 if f >= 7 else 0, shown=lambda f: f >= 2),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Circle Tool", {6}, (182, SECONDARY_TOOLBAR_Y, 40, 40)),
        cursor("Demo Cursor", tips),
    ]
    return Scene(SHAPE_PHASES, layers).build()


# Recording scenes ---------------------------------------------------------------


def desktop(f):
    """The design's desktop; the stage draws its own and drops this layer."""
    return frame("Desktop Skeleton", (0, 0, 436, 396), [box("Desktop / Wallpaper", (0, 0, 436, 396), SURFACE_3)])


def window_chrome(name, rect, body):
    x, y, w, h = rect
    children = [
        box(name + " / Title Bar", (0, 0, w, 28), SURFACE_2),
        oval(name + " / Close", (12, 10, 8, 8), SURFACE_4),
        oval(name + " / Minimise", (24, 10, 8, 8), SURFACE_4),
        oval(name + " / Zoom", (36, 10, 8, 8), SURFACE_4),
        box(name + " / Title", (w / 2 - 40, 11, 80, 6), SURFACE_4, 3),
    ] + body
    return frame(name, rect, children, fill=SURFACE, stroke=DIVIDER, strokeWidth=1, radius=10, clip=True)


def playback_bar(name, rect, timer_text, recording=False):
    """The bar under a recording: the timer between two ellipsis buttons,
    with the red recording dot while recording."""
    x, y, w, h = rect
    lead = 24 if recording else 0
    return frame(name, rect, [
        box(name + " / Background", (0, 0, w, h), SURFACE, 8, stroke=DIVIDER),
        oval("Recording / Dot", (14, h / 2 - 5, 10, 10), DANGER) if recording else None,
        text("Toolbar / More Left", (8 + lead, 6, 28, h - 12), "...", 14, "Bold", MUTED, "CENTER"),
        text("Toolbar / Timer", (40 + lead, 0, w - 80 - lead, h), timer_text, 13, "Medium", FOREGROUND, "CENTER"),
        text("Toolbar / More Right", (w - 36, 6, 28, h - 12), "...", 14, "Bold", MUTED, "CENTER"),
    ])


TRIM_PHASES = [
    ("Ready", 800, 500, OUT), ("HoverStart", 300, 120, OUT), ("PressStart", 180, 900, LINEAR),
    ("DragStart", 600, 600, OUT), ("HoverEnd", 300, 120, OUT), ("PressEnd", 180, 900, LINEAR),
    ("DragEnd", 700, 450, OUT), ("PreviewReady", 300, 120, OUT), ("PreviewStart", 180, 1300, LINEAR),
    ("PreviewPlaying", 10, 1400, LINEAR), ("PreviewEnd", 450, 250, OUT), ("Complete", 1200, 250, OUT),
]
TRIM_TIMES = [(0, 0, 12), (0, 0, 12), (0, 0, 12), (2, 2, 12), (2, 2, 12), (2, 2, 12), (9, 2, 9), (9, 2, 9),
              (2, 2, 9), (5, 2, 9), (9, 2, 9), (9, 2, 9)]
TRIM_DOCK = (38, 250, 360, 130)
TRIM_RAIL = (16, 34, 328, 26)
TRIM_SECONDS = 12


def trim_x(seconds):
    return TRIM_RAIL[0] + TRIM_RAIL[2] * seconds / TRIM_SECONDS


def recorded_window(f):
    # A clip of a chart being edited: the bars change as the recording plays.
    playing = TRIM_TIMES[f][0] / TRIM_SECONDS
    body = [box("Clip / Heading", (20, 44, 120, 10), SURFACE_4, 5)]
    for i, base in enumerate((44, 70, 56, 90, 64, 80)):
        height = base + 24 * playing * (1 if i % 2 else -0.5)
        body.append(box("Clip / Bar %d" % (i + 1), (26 + 48 * i, 186 - height, 30, height), ACCENT_SOFT if i != 3 else ACCENT, 4))
    body.append(box("Clip / Axis", (20, 188, 300, 1), DIVIDER))
    return window_chrome("Recorded Window", (48, 20, 340, 210), body)


def trim_dock(f):
    current, start, end = TRIM_TIMES[f]
    rx, ry, rw, rh = TRIM_RAIL
    left, right = trim_x(start), trim_x(end)
    pressed_start = f == 2
    pressed_end = f == 5

    def handle(prefix, x, pressed):
        return frame(prefix + " / Handle", (x - 6, ry - 3, 12, rh + 6), [
            box(prefix + " / Grip", (0, 0, 12, rh + 6), ACCENT, 3),
            box(prefix + " / Notch", (5, 9, 2, rh - 12), ON_ACCENT, 1),
        ], opacity=1.0, radius=3, stroke=ACCENT if pressed else None, strokeWidth=2 if pressed else None)

    def bubble(prefix, x, value):
        return frame(prefix + " / Bubble", (x - 24, 2, 48, 22), [
            box(prefix + " / Bubble Fill", (0, 0, 48, 22), FOREGROUND, 6),
            text(prefix + " / Time", (0, 0, 48, 22), "00:%02d" % value, 11, "Medium", SURFACE, "CENTER"),
        ])

    children = [
        box("Trim / Panel", (0, 0, 360, 130), SURFACE, 12, stroke=DIVIDER),
        box("Trim / Rail", (rx, ry, rw, rh), RAIL, 6, opacity=0.5),
        box("Trim / Range", (left, ry, right - left, rh), ACCENT_SOFT, 4, stroke=ACCENT, width=2),
        box("Trim / Playhead", (trim_x(current) - 1, ry - 4, 2, rh + 8), FOREGROUND, 1),
        handle("Start", left, pressed_start),
        handle("End", right, pressed_end),
        bubble("Start", left, start),
        bubble("End", right, end),
        playback_bar("Playback Bar", (70, 78, 220, 38), "00:00 / 00:12"),
    ]
    return frame("Playback Dock", TRIM_DOCK, children)


def trim_pointer_tips():
    dx, dy = TRIM_DOCK[0], TRIM_DOCK[1]
    rail_y = dy + TRIM_RAIL[1] + TRIM_RAIL[3] / 2
    preview = (dx + 180, dy + 97)
    return [
        (300, 200), (dx + trim_x(0), rail_y), (dx + trim_x(0), rail_y), (dx + trim_x(2), rail_y),
        (dx + trim_x(12), rail_y), (dx + trim_x(12), rail_y), (dx + trim_x(9), rail_y), preview,
        preview, (preview[0] + 30, preview[1] + 26), (preview[0] + 30, preview[1] + 26), (330, 196),
    ]


def press_ripple(name, presses, tips):
    def layer(f):
        x, y = tips[f]
        shown = f in presses
        return oval(name, (x - 14, y - 14, 28, 28), ACCENT_SOFT, stroke=ACCENT, width=1.5,
                    opacity=0.9 if shown else 0.0)
    return layer


def trim_scene():
    tips = trim_pointer_tips()
    layers = [
        desktop,
        recorded_window,
        trim_dock,
        lambda f: pointer("Pointer", *tip_at(*tips[f])),
        press_ripple("Press Ripple", {2, 5, 8}, tips),
    ]
    return Scene(TRIM_PHASES, layers, source_duration=TRIM_SECONDS, times=TRIM_TIMES).build()


KEY_MOUSE_PHASES = [
    ("Ready", 550, 450, OUT), ("PointerMoves", 250, 100, OUT), ("ClickDown", 60, 200, OUT),
    ("RaysPeak", 140, 360, OUT), ("ClickUp", 250, 220, OUT), ("ModifierDown", 450, 180, OUT),
    ("ShortcutDown", 650, 250, OUT), ("ShortcutHeld", 550, 450, OUT), ("PointerWithKeys", 250, 120, OUT),
    ("PointerAndKeys", 550, 350, OUT), ("OverlayFades", 250, 250, OUT), ("Complete", 1000, 250, OUT),
]
KEY_MOUSE_TIMES = [(0, 0, 6), (0, 0, 6), (1, 0, 6), (1, 0, 6), (1, 0, 6), (2, 0, 6), (3, 0, 6), (3, 0, 6),
                   (4, 0, 6), (4, 0, 6), (5, 0, 6), (6, 0, 6)]
KEY_MOUSE_TIPS = [(320, 230), (170, 118), (170, 118), (170, 118), (170, 118), (176, 124), (176, 124),
                  (176, 124), (262, 170), (300, 186), (300, 186), (318, 214)]


def document_window(f):
    selected = f >= 2
    body = [
        box("Document / Heading", (24, 46, 150, 12), FOREGROUND, 6, opacity=0.85),
        box("Document / Selection", (20, 72, 236 if selected else 0, 18), ACCENT_SOFT, 3,
            opacity=1.0 if selected else 0.0),
        box("Document / Line 1", (24, 77, 230, 8), SURFACE_4, 4),
        box("Document / Line 2", (24, 99, 280, 8), SURFACE_3, 4),
        box("Document / Line 3", (24, 117, 250, 8), SURFACE_4, 4),
        box("Document / Line 4", (24, 135, 270, 8), SURFACE_3, 4),
        box("Document / Line 5", (24, 153, 180, 8), SURFACE_4, 4),
        box("Document / Figure", (24, 176, 120, 40), ACCENT_SOFT, 6),
    ]
    return window_chrome("Document Window", (40, 24, 356, 236), body)


def key_overlay(f):
    ctrl = 1.0 if 5 <= f <= 9 else 0.0
    c_key = 1.0 if 6 <= f <= 9 else 0.0
    shown = 1.0 if 5 <= f <= 9 else 0.0

    def keycap(name, x, width, label, opacity):
        return frame(name, (x, 10, width, 32), [
            box(name + " / Cap", (0, 0, width, 32), colour("#FFFFFF", 0.16, token="overlay/key-cap"), 6),
            text(name + " / Label", (0, 0, width, 32), label, 15, "Semi Bold", colour("#FFFFFF", token="overlay/key-text"), "CENTER"),
        ], opacity=opacity)

    return frame("Key Overlay", (128, 212, 180, 52), [
        box("Keys / Background", (0, 0, 180, 52), OVERLAY, 12),
        keycap("Key / Ctrl", 14, 64, "Ctrl", ctrl),
        text("Key / Plus", (84, 10, 20, 32), "+", 16, "Semi Bold", colour("#FFFFFF", token="overlay/key-text"), "CENTER",
             opacity=c_key),
        keycap("Key / C", 110, 56, "C", c_key),
    ], opacity=shown)


def recording_bar(f):
    return playback_bar("Recording Bar", (108, 300, 220, 40), "00:00 / 00:06", recording=True)


def recorded_pointer(f):
    # Rays burst from the tip while the button is down.
    strength = {2: 0.6, 3: 1.0}.get(f, 0.0)
    reach = 6 if f == 2 else 9
    rays = []
    for i, (dx, dy, w, h) in enumerate(((-reach - 5, -1, 6, 2), (-1, -reach - 5, 2, 6), (reach - 1, -1, 6, 2),
                                        (-1, reach - 1, 2, 6))):
        rays.append(box("Rays / %d" % (i + 1), (4 + dx, 2.8 + dy, w, h), RAY, 1, opacity=strength))
    x, y = tip_at(*KEY_MOUSE_TIPS[f])
    return pointer("Recorded Pointer", x, y, extra=rays)


def key_mouse_scene():
    layers = [desktop, document_window, key_overlay, recording_bar, recorded_pointer]
    return Scene(KEY_MOUSE_PHASES, layers, source_duration=6, times=KEY_MOUSE_TIMES).build()


# The other annotation tools ------------------------------------------------------

DOCUMENT = (72, 58, 292, 222)
CAPTURE = (34, 58, 368, 222)
TIP_READY = (300, 206)
TIP_TOOL = (218, 310)
TIP_STYLE = (232, 322)
TIP_AWAY = (388, 262)


def tool_phases(*rest):
    """The three frames every annotation lesson starts with, then its own."""
    return [("ToolReady", 700, 320, IN_OUT), ("PressTool", 160, 220, OUT)] + list(rest)


def capture_border(f):
    """The design's capture frame; the stage draws the region itself."""
    return box("Capture Region Border / Foreground", CAPTURE, None, stroke=ACCENT, width=3)


def page(name, children, rect=DOCUMENT):
    x, y, w, h = rect
    return frame(name, rect, [box(name + " / Page", (0, 0, w, h), SURFACE)] + children)


def heading(name, rect, value):
    return text(name, rect, value, 16, "Semi Bold", FOREGROUND)


def body(name, rect, value, fill=MUTED):
    return text(name, rect, value, 12, "Regular", fill)


def shown_from(first, f, last=None):
    return 1.0 if f >= first and (last is None or f <= last) else 0.0


def stroke_segment(name, start, end, grow, **keys):
    """A 3-unit red line from start towards end, grown to the fraction."""
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(dx, dy)
    c, s = dx / length, dy / length
    origin = (round(start[0] + 1.5 * s, 2), round(start[1] - 1.5 * c, 2))
    result = box(name, origin + (round(length * grow, 2), 3), RED, 1.5, **keys)
    result["matrix"] = [round(c, 4), round(s, 4), round(-s, 4), round(c, 4)]
    return result


def arrow_head(tip, before, length=13, half=7):
    dx, dy = tip[0] - before[0], tip[1] - before[1]
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    bx, by = tip[0] - ux * length, tip[1] - uy * length
    return polygon([tip, (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)])


# Arrow: a curved arrow drawn from a card's button towards its title.

ARROW_AREA = (118, 96, 180, 110)
ARROW_LINE = "M12 96C48 92 112 70 150 26"
ARROW_TIP = (160, 12)


def action_card(f):
    return page("Action Card", [
        heading("Card / Title", (24, 24, 244, 24), "Ship the spring update"),
        body("Card / Body", (24, 56, 244, 40), "Review the release notes and confirm the rollout plan."),
        box("Card / Divider", (24, 112, 244, 1), DIVIDER),
        body("Card / Owner", (24, 124, 150, 20), "Owner: Sam Rivera", FOREGROUND),
        frame("Card / Approve", (24, 166, 96, 32), [
            box("Approve / Fill", (0, 0, 96, 32), ACCENT, 8),
            text("Approve / Label", (0, 0, 96, 32), "Approve", 13, "Medium", ON_ACCENT, "CENTER"),
        ]),
        frame("Card / Later", (128, 166, 96, 32), [
            box("Later / Fill", (0, 0, 96, 32), SURFACE_2, 8),
            text("Later / Label", (0, 0, 96, 32), "Later", 13, "Medium", FOREGROUND, "CENTER"),
        ]),
    ])


def annotation_arrow(f):
    head = 1.0 if f >= 3 else 0.0
    line = 1.0 if f >= 6 else 0.0
    return frame("Annotation Arrow", ARROW_AREA, [
        node("Path / Line", "VECTOR", (0, 0, 180, 110), stroke=RED, strokeWidth=3, opacity=line,
             centerPaths=[{"data": ARROW_LINE, "windingRule": "NONZERO"}]),
        node("Path / Arrow Head", "VECTOR", (0, 0, 180, 110), fill=RED, opacity=head,
             fillPaths=[{"data": arrow_head(ARROW_TIP, (150, 26)), "windingRule": "NONZERO"}]),
        oval("Arrow / Start Handle", (7, 91, 10, 10), SURFACE, stroke=ACCENT, width=2, opacity=1.0 if f == 6 else 0.0),
        oval("Arrow / End Handle", (155, 7, 10, 10), SURFACE, stroke=ACCENT, width=2, opacity=1.0 if f == 6 else 0.0),
    ])


def arrow_scene():
    start = (ARROW_AREA[0] + 12, ARROW_AREA[1] + 96)
    end = (ARROW_AREA[0] + ARROW_TIP[0], ARROW_AREA[1] + ARROW_TIP[1])
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, start, start, end, end, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("ArrowStart", 120, 300, OUT),
                         ("ArrowDraw1", 80, 380, IN_OUT), ("ArrowDraw2", 100, 280, OUT),
                         ("ArrowSelected", 400, 180, OUT), ("Review", 550, 180, OUT), ("Complete", 1200, 180, IN_OUT))
    layers = [
        action_card, capture_border, annotation_arrow, primary_toolbar("IconArrow"),
        option_bar([("Secondary / Arrow Button", "IconArrow"), ("Secondary / Line Button", "IconBrokenLine")]),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Draw Start", {3}, (start[0] - 20, start[1] - 20, 40, 40)),
        cursor("Demo Cursor", tips),
    ]
    return Scene(phases, layers).build()


# Broken line: four clicks connect three segments across a trend chart.

LINE_ORIGIN = (104, 120)
LINE_POINTS = [(8, 118), (78, 52), (150, 92), (226, 20)]


def trend_card(f):
    bars = [box("Trend / Bar %d" % (i + 1), (30 + 40 * i, 190 - h, 24, h), ACCENT_SOFT, 4)
            for i, h in enumerate((40, 88, 64, 120, 96, 140))]
    return page("Trend Card", [
        heading("Trend / Title", (24, 18, 200, 24), "Weekly active users"),
        body("Trend / Caption", (24, 42, 200, 18), "Last six weeks"),
        box("Trend / Axis", (24, 191, 244, 1), DIVIDER),
    ] + bars)


def broken_line(f):
    children = []
    for k in range(1, 4):
        grow = 1.0 if f >= 3 + k else 0.0
        children.append(stroke_segment("Line / Segment %d" % k, LINE_POINTS[k - 1], LINE_POINTS[k], grow))
    for k, (x, y) in enumerate(LINE_POINTS):
        children.append(oval("Line / Vertex %d" % (k + 1), (x - 4, y - 4, 8, 8), SURFACE, stroke=RED, width=2,
                             opacity=shown_from(3 + k, f)))
    return frame("Annotation Broken Line", LINE_ORIGIN + (240, 140), children)


def broken_line_scene():
    vertices = [(LINE_ORIGIN[0] + x, LINE_ORIGIN[1] + y) for x, y in LINE_POINTS]
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE] + vertices + [vertices[-1], TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("Point1", 120, 200, OUT), ("Segment1", 100, 340, IN_OUT),
                         ("Segment2", 100, 340, IN_OUT), ("Segment3", 100, 340, IN_OUT),
                         ("CompletePath", 360, 200, OUT), ("Complete", 1200, 180, IN_OUT))

    def vertex_ripple(f):
        x, y = vertices[min(max(f - 3, 0), 3)]
        return oval("Ripple / Vertex", (x - 20, y - 20, 40, 40), ACCENT_SOFT, opacity=1.0 if 3 <= f <= 6 else 0.0)

    layers = [
        trend_card, capture_border, broken_line, primary_toolbar("IconBrokenLine"),
        option_bar([("Secondary / Line Button", "IconBrokenLine"), ("Secondary / Arrow Button", "IconArrow")]),
        ripple("Ripple / Primary Tool", {1}), vertex_ripple, cursor("Demo Cursor", tips),
    ]
    return Scene(phases, layers).build()


# Spotlight: everything but a dragged rectangle is dimmed.

SPOT_START = (80, 46)
SPOT_SIZE = (176, 104)


def spotlight_region(f):
    w, h = CAPTURE[2], CAPTURE[3]
    x, y = SPOT_START
    if f <= 3:
        hw, hh = 2, 2
    elif f == 4:
        hw, hh = SPOT_SIZE[0] * 0.55, SPOT_SIZE[1] * 0.55
    else:
        hw, hh = SPOT_SIZE
    children = [
        box("Spotlight / Top", (0, 0, w, y), DIM),
        box("Spotlight / Bottom", (0, y + hh, w, h - y - hh), DIM),
        box("Spotlight / Left", (0, y, x, hh), DIM),
        box("Spotlight / Right", (x + hw, y, w - x - hw, hh), DIM),
        box("Spotlight / Outline", (x, y, hw, hh), None, stroke=ACCENT, width=1.5, opacity=1.0 if f == 5 else 0.0),
    ]
    return frame("Spotlight Region", CAPTURE, children, opacity=shown_from(3, f))


def spotlight_scene():
    start = (CAPTURE[0] + SPOT_START[0], CAPTURE[1] + SPOT_START[1])
    end = (start[0] + SPOT_SIZE[0], start[1] + SPOT_SIZE[1])
    mid = (start[0] + SPOT_SIZE[0] * 0.55, start[1] + SPOT_SIZE[1] * 0.55)
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, start, mid, end, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 360, IN_OUT), ("RectPress", 120, 420, IN_OUT), ("RectDrag", 80, 320, OUT),
                         ("RectSelected", 450, 280, OUT), ("Review", 550, 180, OUT), ("Complete", 1200, 180, IN_OUT))
    layers = [
        spotlight_region, primary_toolbar("IconSpotlight"),
        option_bar([("Secondary / Rectangle Button", "IconRectangle"), ("Secondary / Circle Button", "IconEllipse")],
                   label="60%"),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Draw Start", {3}, (start[0] - 20, start[1] - 20, 40, 40)),
        cursor("Demo Cursor", tips),
    ]
    return Scene(phases, layers).build()


# Text: a note typed beside a checklist.

TEXT_BOX = (196, 214, 150, 40)
TEXT_VALUES = ["", "", "", "", "Review", "Review first", "Review first!", "Review first!", "Review first!"]


def release_checklist(f):
    items = ("Update the changelog", "Run the smoke tests", "Tag the release")
    children = [heading("Checklist / Title", (24, 20, 244, 24), "Release checklist")]
    for i, item in enumerate(items):
        y = 62 + 36 * i
        children.append(box("Checklist / Box %d" % (i + 1), (24, y + 2, 16, 16), None, 4, stroke=MUTED, width=1.5))
        children.append(body("Checklist / Item %d" % (i + 1), (50, y, 200, 20), item, FOREGROUND))
    return page("Release Checklist", children)


def annotation_text(f):
    value = TEXT_VALUES[f]
    caret_x = 8 + 8.2 * len(value)
    return frame("Annotation Text", TEXT_BOX, [
        box("Text / Frame", (0, 0, 150, 40), None, 4, stroke=ACCENT, width=1, opacity=1.0 if 3 <= f <= 7 else 0.0),
        text("Text / Value", (8, 6, 136, 28), value, 15, "Semi Bold", RED),
        box("Text / Caret", (caret_x, 10, 1.5, 20), RED, opacity=1.0 if 3 <= f <= 6 else 0.0),
    ], opacity=shown_from(3, f))


def text_cursor(f):
    x, y = (TEXT_BOX[0] + 160, TEXT_BOX[1] + 16) if 3 <= f <= 7 else (TEXT_BOX[0] + 60, TEXT_BOX[1] + 80)
    return frame("Text Cursor", (x, y, 12, 20), [
        box("Text Cursor / Beam", (5, 0, 2, 20), FOREGROUND),
        box("Text Cursor / Top", (0, 0, 12, 2), FOREGROUND, 1),
        box("Text Cursor / Bottom", (0, 18, 12, 2), FOREGROUND, 1),
    ], opacity=1.0 if 3 <= f <= 7 else 0.0)


def demo_pointer(positions, visible):
    """The painted arrow pointer (drawn by the stage), 23 units square."""
    def layer(f):
        x, y = tip_at(*positions[f])
        return node("Pointer Cursor", "INSTANCE", (x, y, 23, 23), opacity=1.0 if visible(f) else 0.0)
    return layer


def text_scene():
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, (TEXT_BOX[0] + 40, TEXT_BOX[1] + 60)] + [TIP_AWAY] * 5
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("PlaceCaret", 160, 180, OUT), ("TypeReview", 200, 320, OUT),
                         ("TypeQualifier", 160, 340, OUT), ("TypeComplete", 360, 180, OUT), ("Selected", 360, 180, OUT),
                         ("Complete", 1200, 180, IN_OUT))
    layers = [
        release_checklist, primary_toolbar("IconText"),
        option_bar([("Secondary / Text Button", "IconText")], label="16"),
        annotation_text, demo_pointer(tips, lambda f: f <= 2 or f == 8), text_cursor, ripple("Ripple / Tool", {1}),
    ]
    return Scene(phases, layers).build()


# Magnifier: a lens shows the approval badge enlarged.

BADGE = (188, 148, 80, 24)


def approval_detail(f):
    rows = (("Requested by", "Dana Lee"), ("Amount", "$4,800"), ("Status", None))
    children = [heading("Approval / Title", (24, 20, 244, 24), "Budget request")]
    for i, (label, value) in enumerate(rows):
        y = 68 + 40 * i
        children.append(body("Approval / Label %d" % (i + 1), (24, y, 120, 24), label))
        if value:
            children.append(text("Approval / Value %d" % (i + 1), (188, y, 80, 24), value, 13, "Medium"))
        children.append(box("Approval / Rule %d" % (i + 1), (24, y + 32, 244, 1), DIVIDER))
    children.append(frame("Status / Badge", BADGE, [
        box("Badge / Fill", (0, 0, 80, 24), colour("#17C964", 0.15, token="success/success-soft"), 12),
        text("Badge / Label", (0, 0, 80, 24), "Approved", 12, "Semi Bold", SUCCESS, "CENTER"),
    ]))
    return page("Approval Detail", children)


LENS = [(None,) * 2] * 3 + [(176, 150), (150, 150), (150, 150), (112, 138), (112, 138), (112, 138)]


def annotation_magnifier(f):
    x, y = LENS[f] if f >= 3 else LENS[3]
    visible = 1.0 if f >= 5 else 0.0
    return frame("Annotation Magnifier", (x, y, 96, 96), [
        oval("Lens / Surface", (0, 0, 96, 96), SURFACE, stroke=MUTED, width=2),
        text("Lens / Label", (0, 100, 96, 16), "2x", 11, "Medium", MUTED, "CENTER"),
    ], opacity=visible)


def magnifier_scene():
    badge = (DOCUMENT[0] + BADGE[0] + BADGE[2] / 2, DOCUMENT[1] + BADGE[1] + BADGE[3] / 2)
    lens = [(x + 48, y + 48) for x, y in LENS[3:]]
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, badge, lens[1], lens[2], lens[3], TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("SourceStart", 120, 180, IN_OUT), ("SourceDrag", 280, 240, OUT),
                         ("LensReveal", 120, 420, IN_OUT), ("LensMove", 240, 180, OUT), ("Selected", 360, 180, OUT),
                         ("Complete", 1200, 180, IN_OUT))
    layers = [
        approval_detail, capture_border, annotation_magnifier, primary_toolbar("IconMagnifier"),
        option_bar([("Secondary / Magnifier Button", "IconMagnifier")], label="2x"),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Source", {3}, (badge[0] - 20, badge[1] - 20, 40, 40)),
        cursor("Demo Cursor", tips),
    ]
    return Scene(phases, layers).build()


# Serial numbers: three clicks number the steps of a list.

MARKERS = [(86, 106), (86, 146), (86, 186)]


def release_steps(f):
    children = [heading("Steps / Title", (24, 20, 244, 24), "Release steps")]
    for i, item in enumerate(("Freeze the branch", "Build the installer", "Publish the notes")):
        children.append(body("Steps / Item %d" % (i + 1), (48, 50 + 40 * i, 200, 24), item, FOREGROUND))
    return page("Release Steps", children)


def serial_marker(number):
    x, y = MARKERS[number - 1]

    def layer(f):
        return frame("Serial Marker / %d" % number, (x, y, 24, 24), [
            oval("Marker / Disc", (0, 0, 24, 24), RED),
            text("Marker / Number", (0, 0, 24, 24), str(number), 13, "Bold", colour("#FFFFFF", token="cursor/light"),
                 "CENTER"),
        ], opacity=shown_from(2 + number, f))
    return layer


def serial_scene():
    centres = [(x + 12, y + 12) for x, y in MARKERS]
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE] + centres + [(210, 236), (210, 236), TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 360, IN_OUT), ("PlaceOne", 480, 400, IN_OUT), ("PlaceTwo", 480, 400, IN_OUT),
                         ("PlaceThree", 480, 400, IN_OUT), ("ReviewOrder", 420, 240, OUT), ("Selected", 360, 200, OUT),
                         ("Complete", 1200, 180, IN_OUT))

    def marker_ripple(f):
        x, y = centres[min(max(f - 3, 0), 2)]
        return oval("Ripple / Marker", (x - 20, y - 20, 40, 40), ACCENT_SOFT, opacity=1.0 if 3 <= f <= 5 else 0.0)

    layers = [
        release_steps, capture_border, primary_toolbar("IconSerial"),
        option_bar([("Secondary / Serial Button", "IconSerial")], label="1"),
        serial_marker(1), serial_marker(2), serial_marker(3), marker_ripple,
        demo_pointer(tips, lambda f: True), ripple("Ripple / Tool", {1}),
    ]
    return Scene(phases, layers).build()


# Mosaic: a profile whose contact details get pixelated.

PROFILE = CAPTURE
CONTACT = (94, 100, 200, 54)
PRIVATE = {"Avatar": (26, 28, 56, 56), "Name": (98, 34, 150, 20), "Email": (98, 104, 180, 18),
           "Phone": (98, 132, 130, 18)}


def sensitive_data(f):
    return page("Sensitive Data Skeleton", [
        oval("Profile / Avatar", (30, 32, 48, 48), SURFACE_4),
        text("Profile / Name", (98, 34, 200, 20), "Alex Morgan", 15, "Semi Bold"),
        body("Profile / Role", (98, 58, 200, 18), "Product designer"),
        box("Profile / Rule", (26, 92, 316, 1), DIVIDER),
        text("Profile / Email", (98, 104, 220, 18), "alex.morgan@example.com", 12),
        text("Profile / Phone", (98, 132, 220, 18), "+1 555 0100 2748", 12),
        body("Profile / Email Label", (26, 104, 64, 18), "Email"),
        body("Profile / Phone Label", (26, 132, 64, 18), "Phone"),
        box("Profile / Note", (26, 168, 240, 8), SURFACE_3, 4),
        box("Profile / Note 2", (26, 184, 190, 8), SURFACE_3, 4),
    ], rect=PROFILE)


def tiles(name, w, h, size=10):
    result = []
    for row in range(int(h // size) + 1):
        for column in range(int(w // size) + 1):
            fill = TILE_DARK if (row * 3 + column * 5) % 4 == 0 else TILE_LIGHT
            result.append(box("%s %d-%d" % (name, row, column), (column * size, row * size, size, size), fill))
    return result


def manual_mosaic(f):
    w, h = CONTACT[2], CONTACT[3]
    if f <= 3:
        size = (2, 2)
    elif f == 4:
        size = (w * 0.55, h * 0.55)
    else:
        size = (w, h)
    area = frame("Mosaic / Area", (0, 0) + size, tiles("Mosaic / Tile", w, h), clip=True)
    outline = box("Mosaic / Outline", (0, 0) + size, None, stroke=ACCENT, width=1.5, opacity=1.0 if 3 <= f <= 5 else 0.0)
    canvas = (PROFILE[0] + CONTACT[0], PROFILE[1] + CONTACT[1], w, h)
    return frame("Manual Mosaic Region", canvas, [area, outline], opacity=shown_from(3, f))


def manual_mosaic_scene():
    start = (PROFILE[0] + CONTACT[0], PROFILE[1] + CONTACT[1])
    mid = (start[0] + CONTACT[2] * 0.55, start[1] + CONTACT[3] * 0.55)
    end = (start[0] + CONTACT[2], start[1] + CONTACT[3])
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, start, mid, end, end, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("ToolActive", 350, 360, IN_OUT), ("DragStart", 120, 420, IN_OUT), ("DragMid", 100, 420, IN_OUT),
                         ("DragEnd", 140, 160, OUT), ("Release", 200, 160, OUT), ("Settled", 500, 200, OUT),
                         ("Complete", 1200, 180, IN_OUT))
    phases[1] = ("PressTool", 160, 200, OUT)
    layers = [
        sensitive_data, capture_border, manual_mosaic, primary_toolbar("IconMosaic"),
        option_bar([("Secondary / Mosaic Button", "IconMosaic"), ("Secondary / Auto Button", "IconAutoMosaic")],
                   label="10"),
        demo_pointer(tips, lambda f: True), ripple("Ripple / Tool", {1}),
        ripple("Ripple / Drag", {3}, (start[0] - 20, start[1] - 20, 40, 40)),
    ]
    return Scene(phases, layers).build()


def privacy_target(kind):
    x, y, w, h = PRIVATE[kind]

    def layer(f):
        return frame("Privacy Target / " + kind, (PROFILE[0] + x - 2, PROFILE[1] + y - 2, w + 4, h + 4), [
            frame("Target / Tiles", (0, 0, w + 4, h + 4), tiles("Target / Tile", w + 4, h + 4, 8), clip=True,
                  radius=4, opacity=shown_from(6, f)),
            box("Target / Outline", (0, 0, w + 4, h + 4), None, 4, stroke=ACCENT, width=1.5,
                opacity=1.0 if f in (5, 6) else 0.0),
        ], opacity=shown_from(5, f))
    return layer


def scanner(f):
    y = {2: 58, 3: 168, 4: 276}.get(f, 58)
    return frame("Scanner", (CAPTURE[0], y, CAPTURE[2], 4), [
        box("Scanner / Glow", (0, -20, CAPTURE[2], 22), ACCENT_SOFT),
        box("Scanner / Line", (0, 0, CAPTURE[2], 3), ACCENT, 1.5),
    ], opacity=1.0 if 2 <= f <= 4 else 0.0)


def auto_mosaic_scene():
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, TIP_STYLE, TIP_STYLE, TIP_STYLE, TIP_STYLE, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("ScanStart", 80, 340, LINEAR), ("ScanMid", 60, 360, LINEAR), ("ScanEnd", 100, 120, OUT),
                         ("Detected", 160, 160, OUT), ("Protected", 550, 140, OUT), ("Settled", 550, 200, OUT),
                         ("Complete", 1200, 180, IN_OUT))
    phases[1] = ("PressTool", 160, 200, OUT)
    layers = [sensitive_data, capture_border] + [privacy_target(kind) for kind in ("Avatar", "Name", "Email", "Phone")]
    layers += [
        scanner, primary_toolbar("IconAutoMosaic"),
        option_bar([("Secondary / Auto Button", "IconAutoMosaic"), ("Secondary / Mosaic Button", "IconMosaic")],
                   label="8"),
        demo_pointer(tips, lambda f: True), ripple("Ripple / Tool", {1}),
    ]
    return Scene(phases, layers).build()


# Pencil and highlighter: marking up a paragraph.

def reading_snippet(f):
    lines = ("Small habits compound over time.", "Write the key idea down first,",
             "then add the details you need.", "Review it again tomorrow.")
    children = [heading("Snippet / Title", (24, 20, 244, 24), "Field notes")]
    for i, line in enumerate(lines):
        children.append(text("Snippet / Line %d" % (i + 1), (24, 62 + 32 * i, 244, 20), line, 14, "Regular"))
    return page("Reading Snippet", children)


PENCIL_AREA = (96, 188, 220, 36)
PENCIL_LINE = "M6 20C28 13 48 27 72 20S116 13 140 20S186 27 212 16"


def pencil_stroke(f):
    return frame("Pencil Stroke", PENCIL_AREA, [
        oval("Path / Start", (4.5, 18.5, 3, 3), RED, opacity=shown_from(3, f)),
        node("Path / Stroke", "VECTOR", (0, 0, 220, 36), stroke=RED, strokeWidth=3, opacity=shown_from(6, f),
             centerPaths=[{"data": PENCIL_LINE, "windingRule": "NONZERO"}]),
    ])


def pencil_cursor(f):
    x, y = (PENCIL_AREA[0] + 212 - 8, PENCIL_AREA[1] + 16 - 8)
    return frame("Pencil Cursor", (x, y, 16, 16), [
        oval("Pencil Cursor / Ring", (0, 0, 16, 16), None, stroke=FOREGROUND, width=1.5),
        oval("Pencil Cursor / Dot", (6.5, 6.5, 3, 3), RED),
    ], opacity=1.0 if 3 <= f <= 6 else 0.0)


def pencil_scene():
    start = (PENCIL_AREA[0] + 6, PENCIL_AREA[1] + 20)
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, start, start, start, start, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("StrokeStart", 120, 320, OUT), ("StrokeDraw1", 80, 420, IN_OUT),
                         ("StrokeDraw2", 100, 300, OUT), ("StrokeDraw3", 360, 120, OUT), ("Review", 550, 180, OUT),
                         ("Complete", 1200, 180, IN_OUT))

    def demo_cursor(f):
        x, y = tip_at(*tips[f])
        return pointer("Demo Cursor", x, y, opacity=0.0 if 3 <= f <= 6 else 1.0)

    layers = [
        reading_snippet, capture_border, pencil_stroke, primary_toolbar("IconPencil"),
        option_bar([("Secondary / Pencil Button", "IconPencil"), ("Secondary / Highlighter Button", "IconHighlighter")]),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Draw Start", {3}, (start[0] - 20, start[1] - 20, 40, 40)),
        demo_cursor, pencil_cursor,
    ]
    return Scene(phases, layers).build()


BAND = (94, 150, 232, 24)


def highlighter_stroke(f):
    w = {3: 4, 4: BAND[2] * 0.5}.get(f, BAND[2] if f >= 5 else 4)
    return frame("Highlighter Stroke", BAND, [
        box("Highlight / Band", (0, 0, w, BAND[3]), HIGHLIGHT, 3),
        box("Highlight / Selection", (0, 0, BAND[2], BAND[3]), None, 3, stroke=ACCENT, width=1,
            opacity=1.0 if f == 6 else 0.0),
    ], opacity=shown_from(3, f), blend="multiply")


def highlighter_scene():
    y = BAND[1] + BAND[3] / 2
    start, mid, end = (BAND[0] + 2, y), (BAND[0] + BAND[2] * 0.5, y), (BAND[0] + BAND[2], y)
    tips = [TIP_READY, TIP_TOOL, TIP_STYLE, start, mid, end, end, TIP_AWAY, TIP_AWAY]
    phases = tool_phases(("StyleReady", 400, 320, IN_OUT), ("StrokeStart", 120, 280, OUT), ("StrokeDraw1", 80, 360, IN_OUT),
                         ("StrokeDraw2", 180, 160, OUT), ("StrokeSelected", 450, 180, OUT), ("Review", 550, 180, OUT),
                         ("Complete", 1200, 180, IN_OUT))
    layers = [
        reading_snippet, capture_border, highlighter_stroke, primary_toolbar("IconHighlighter"),
        option_bar([("Secondary / Highlighter Button", "IconHighlighter"), ("Secondary / Pencil Button", "IconPencil")]),
        ripple("Ripple / Primary Tool", {1}),
        ripple("Ripple / Draw Start", {3}, (start[0] - 20, start[1] - 20, 40, 40)),
        cursor("Demo Cursor", tips),
    ]
    return Scene(phases, layers).build()


SCENES = {
    "annotation-arrow.json": arrow_scene,
    "annotation-auto-mosaic.json": auto_mosaic_scene,
    "annotation-broken-line.json": broken_line_scene,
    "annotation-highlighter.json": highlighter_scene,
    "annotation-magnifier.json": magnifier_scene,
    "annotation-manual-mosaic.json": manual_mosaic_scene,
    "annotation-pencil.json": pencil_scene,
    "annotation-serial.json": serial_scene,
    "annotation-spotlight.json": spotlight_scene,
    "annotation-text.json": text_scene,
    "annotation-shape.json": shape_scene,
    "recording-trim.json": trim_scene,
    "key-mouse-recording.json": key_mouse_scene,
}


def scene_files():
    """File name -> text of every scene."""
    return {name: dump(make()) for name, make in sorted(SCENES.items())}
