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


def option_bar(tools, selected, shown, width=240):
    """The tool's option bar: tool buttons, stroke sizes and colours.

    tools: [(node name, icon name)]; selected(f): index of the pressed tool;
    shown(f): whether the bar is in.
    """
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
            text("Secondary / Size Label", (x + 34, 8, 20, 24), "3", 12, "Medium", MUTED),
        ]
        x += 58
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


SCENES = {
    "annotation-shape.json": shape_scene,
    "recording-trim.json": trim_scene,
    "key-mouse-recording.json": key_mouse_scene,
}


def scene_files():
    """File name -> text of every scene."""
    return {name: dump(make()) for name, make in sorted(SCENES.items())}
