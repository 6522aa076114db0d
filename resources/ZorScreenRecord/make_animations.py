#!/usr/bin/env python3
"""Writes the click and wheel effect animations (Lottie JSON) of recording
playback. Run it after changing a design; the JSON files are committed."""

import json
import math
import os

BLUE = [0.2, 0.533, 1.0, 1.0]  # #3388FF
EASE_OUT = {"i": {"x": [0.3], "y": [1]}, "o": {"x": [0.6], "y": [0]}}
LINEAR = {"i": {"x": [1], "y": [1]}, "o": {"x": [0], "y": [0]}}


def static(value):
    return {"a": 0, "k": value}


def animated(*keys, ease=EASE_OUT):
    """keys: (frame, value) pairs; values are lists."""
    frames = []
    for (t, v), (_, nxt) in zip(keys, keys[1:]):
        frames.append(dict({"t": t, "s": v, "e": nxt}, **ease))
    frames.append({"t": keys[-1][0], "s": keys[-1][1]})
    return {"a": 1, "k": frames}


def transform(position=(0, 0), scale=100, rotation=0, opacity=100):
    return {"ty": "tr", "p": position if isinstance(position, dict) else static(list(position)),
            "a": static([0, 0]), "s": scale if isinstance(scale, dict) else static([scale, scale]),
            "r": static(rotation), "o": opacity if isinstance(opacity, dict) else static(opacity),
            "sk": static(0), "sa": static(0)}


def group(items, tr=None, name="g"):
    return {"ty": "gr", "nm": name, "it": items + [tr or transform()]}


def stroke(color, width, opacity=static(100)):
    return {"ty": "st", "c": static(color), "o": opacity, "w": static(width), "lc": 2, "lj": 2}


def fill(color, opacity=static(100)):
    return {"ty": "fl", "c": static(color), "o": opacity, "r": 1}


def line(x1, y1, x2, y2):
    return {"ty": "sh", "ks": static({"i": [[0, 0], [0, 0]], "o": [[0, 0], [0, 0]],
                                       "v": [[x1, y1], [x2, y2]], "c": False})}


def polyline(points, closed=False):
    zeros = [[0, 0] for _ in points]
    return {"ty": "sh", "ks": static({"i": zeros, "o": zeros, "v": [list(p) for p in points], "c": closed})}


def layer(shapes, w, h, frames, name):
    return {"ddd": 0, "ind": 1, "ty": 4, "nm": name, "sr": 1,
            "ks": {"o": static(100), "r": static(0), "p": static([w / 2, h / 2, 0]),
                   "a": static([0, 0, 0]), "s": static([100, 100, 100])},
            "ao": 0, "shapes": shapes, "ip": 0, "op": frames, "st": 0, "bm": 0}


def document(name, w, h, rate, frames, shapes):
    return {"v": "5.5.2", "fr": rate, "ip": 0, "op": frames, "w": w, "h": h, "nm": name, "ddd": 0,
            "assets": [], "layers": [layer(shapes, w, h, frames, name)]}


def ripple():
    rings = []
    for delay, width in ((0, 18), (6, 10)):
        size = animated((delay, [40, 40]), (delay + 18, [460, 460]))
        fade = animated((delay, [100]), (delay + 18, [0]))
        rings.append(group([{"ty": "el", "p": static([0, 0]), "s": size}, stroke(BLUE, width, fade)]))
    return document("click_ripple", 512, 512, 29.97, 25, rings)


def ray():
    rays = []
    trim = {"ty": "tm", "s": animated((6, [0]), (22, [100])), "e": animated((0, [0]), (12, [100])),
            "o": static(0), "m": 1}
    for i in range(5):
        rays.append(group([line(0, -70, 0, -220), stroke(BLUE, 22), trim], transform(rotation=i * 72 - 36)))
    return document("click_ray", 510, 510, 29.97, 23, rays)


def floral():
    colours = [[1.0, 0.85, 0.2, 1], [0.2, 0.85, 0.95, 1], [0.75, 0.6, 1.0, 1], [1.0, 0.3, 0.3, 1],
               [0.3, 0.85, 0.4, 1]]
    pieces = []
    for i in range(42):
        angle = 2 * math.pi * i / 42
        reach = 120 + 90 * ((i * 7) % 5) / 4
        end = [math.cos(angle) * reach, math.sin(angle) * reach]
        move = animated((0, [0, 0]), (30, end))
        fade = animated((20, [100]), (49, [0]))
        size = 14 + (i % 3) * 6
        pieces.append(group([{"ty": "rc", "p": static([0, 0]), "s": static([size, size * 0.6]), "r": static(3)},
                             fill(colours[i % 5])],
                            transform(position=move, rotation=math.degrees(angle), opacity=fade)))
    return document("click_floral", 512, 512, 25, 50, pieces)


def fireworks():
    magenta = [0.95, 0.2, 0.75, 1]
    yellow = [1.0, 0.82, 0.2, 1]
    shapes = []
    for i in range(12):
        colour = magenta if i % 2 == 0 else yellow
        trim = {"ty": "tm", "s": animated((4, [0]), (20, [100])), "e": animated((0, [0]), (12, [100])),
                "o": static(0), "m": 1}
        shapes.append(group([line(0, -80, 0, -420), stroke(colour, 26), trim], transform(rotation=i * 30)))
        tip = animated((8, [0, -300]), (24, [0, -470]))
        pop = animated((8, [0]), (14, [100]), (24, [0]))
        shapes.append(group([{"ty": "el", "p": static([0, 0]), "s": static([44, 44])}, fill(colour)],
                            transform(position=tip, rotation=0, opacity=pop) | {"r": static(0)}))
    # The dots ride on rays: put each in its own rotated group.
    wrapped = []
    for i in range(0, len(shapes), 2):
        wrapped.append(shapes[i])
        wrapped.append(group([shapes[i + 1]], transform(rotation=(i // 2) * 30)))
    return document("click_fireworks", 1080, 1080, 25, 25, wrapped)


def star_path(outer, inner):
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((math.cos(a) * r, math.sin(a) * r))
    return polyline(points, closed=True)


def stars():
    gold = [1.0, 0.8, 0.376, 1]  # #FFCC60
    shapes = []
    for i in range(8):
        angle = 2 * math.pi * i / 8
        end = [math.cos(angle) * 120, math.sin(angle) * 120]
        move = animated((0, [0, 0]), (20, end))
        grow = animated((0, [30, 30]), (9, [100, 100]), (29, [40, 40]))
        fade = animated((18, [100]), (29, [0]))
        shapes.append(group([star_path(22, 10), fill(gold)], transform(position=move, scale=grow, opacity=fade)))
    return document("click_starts", 300, 300, 30, 30, shapes)


def wheel_arrow():
    shapes = []
    for index, (opacity, y) in enumerate(((50, -70), (80, 0), (100, 70))):
        start = 2 - index  # the lowest chevron moves first
        move = animated((start, [0, y]), (start + 15, [0, y + 40]), (start + 30, [0, y]), ease=LINEAR)
        shapes.append(group([polyline([(-70, -25), (0, 25), (70, -25)]), stroke(BLUE, 24)],
                            transform(position=move, opacity=opacity)))
    return document("wheel_arrow", 500, 500, 30, 34, shapes)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for doc in (ripple(), ray(), floral(), fireworks(), stars(), wheel_arrow()):
        with open(os.path.join(here, doc["nm"] + ".json"), "w") as out:
            json.dump(doc, out, separators=(",", ":"))
            out.write("\n")


if __name__ == "__main__":
    main()
