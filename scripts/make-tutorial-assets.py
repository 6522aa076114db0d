#!/usr/bin/env python3
"""Writes the tutorial's SVG artwork and the two resource lists that bundle it.

Standard library only; the same input always gives the same bytes, so a
rebuild never changes a resource that did not change here.

    make-tutorial-assets.py --out DIR

DIR receives animation/*.svg, the vector scenes animation/*.json (written by
tutorial_scenes.py beside this script), closing/*.svg, Animation.qrc and
Closing.qrc.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # the build leaves the source tree as it found it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tutorial_scenes  # noqa: E402

ACCENT = "#0485F7"
SUCCESS = "#17C964"
DIVIDER = "#E4E4E7"
QUATERNARY = "#DADADB"
SECONDARY = "#EFEFEF"
TERTIARY = "#EAEAEA"


def num(value):
    """A coordinate with at most two decimals and no trailing zeros."""
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def rounded(x, y, w, h, r):
    """Path data of a rounded rectangle (arcs as cubic quarter circles)."""
    r = min(r, w / 2, h / 2)
    if r <= 0:
        return "M%s %sH%sV%sH%sZ" % (num(x), num(y), num(x + w), num(y + h), num(x))
    k = r * 0.5523
    return ("M%s %s" % (num(x + r), num(y))
            + "H%s" % num(x + w - r)
            + "C%s %s %s %s %s %s" % (num(x + w - r + k), num(y), num(x + w), num(y + r - k), num(x + w), num(y + r))
            + "V%s" % num(y + h - r)
            + "C%s %s %s %s %s %s" % (num(x + w), num(y + h - r + k), num(x + w - r + k), num(y + h), num(x + w - r), num(y + h))
            + "H%s" % num(x + r)
            + "C%s %s %s %s %s %s" % (num(x + r - k), num(y + h), num(x), num(y + h - r + k), num(x), num(y + h - r))
            + "V%s" % num(y + r)
            + "C%s %s %s %s %s %s" % (num(x), num(y + r - k), num(x + r - k), num(y), num(x + r), num(y))
            + "Z")


def ellipse(cx, cy, rx, ry):
    k = 0.5523
    return ("M%s %s" % (num(cx - rx), num(cy))
            + "C%s %s %s %s %s %s" % (num(cx - rx), num(cy - ry * k), num(cx - rx * k), num(cy - ry), num(cx), num(cy - ry))
            + "C%s %s %s %s %s %s" % (num(cx + rx * k), num(cy - ry), num(cx + rx), num(cy - ry * k), num(cx + rx), num(cy))
            + "C%s %s %s %s %s %s" % (num(cx + rx), num(cy + ry * k), num(cx + rx * k), num(cy + ry), num(cx), num(cy + ry))
            + "C%s %s %s %s %s %s" % (num(cx - rx * k), num(cy + ry), num(cx - rx), num(cy + ry * k), num(cx - rx), num(cy))
            + "Z")


def path(d, fill="none", opacity=None, stroke=None, width=None, extra=""):
    attrs = ['d="%s"' % d, 'fill="%s"' % fill]
    if opacity is not None:
        attrs.append('fill-opacity="%s"' % num(opacity))
    if stroke is not None:
        attrs.append('stroke="%s"' % stroke)
    if width is not None:
        attrs.append('stroke-width="%s"' % num(width))
    if extra:
        attrs.append(extra)
    return "<path %s/>" % " ".join(attrs)


def shadow_filter(ident, x, y, w, h):
    return ('<filter id="%s" x="%s" y="%s" width="%s" height="%s" filterUnits="userSpaceOnUse" '
            'color-interpolation-filters="sRGB"><feDropShadow dx="0" dy="10" stdDeviation="9" '
            'flood-color="#000000" flood-opacity="0.18"/></filter>' % (ident, num(x), num(y), num(w), num(h)))


def document(width, height, body, defs=""):
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s" fill="none">'
             % (num(width), num(height), num(width), num(height))]
    lines.extend(body)
    if defs:
        lines.append("<defs>%s</defs>" % defs)
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def window_skeleton():
    """A desktop application window with a sidebar and a chart card."""
    left, top, right, bottom = 18.5, 8.5, 396.5, 328.5
    shapes = [
        path(rounded(left, top, right - left, bottom - top, 11), "white", stroke="white"),
        path("M%s 49.5H%s" % (num(left), num(right)), stroke=DIVIDER),
        path(rounded(34, 22, 14, 14, 3), ACCENT),
        path(rounded(56, 25, 84, 8, 4), QUATERNARY),
        path(rounded(148, 25, 48, 8, 4), SECONDARY),
        path(ellipse(352, 29, 4.5, 4.5), SECONDARY),
        path(ellipse(366, 29, 4.5, 4.5), QUATERNARY),
        path(ellipse(380, 29, 4.5, 4.5), SECONDARY),
        # Sidebar below the title line, its bottom-left corner following the window's.
        path("M%s 50H108V%sH%sC%s %s %s %s %s %sZ"
             % (num(left), num(bottom), num(left + 11), num(left + 11 - 6.08), num(bottom), num(left),
                num(bottom - 6.08), num(left), num(bottom - 11)), SECONDARY),
        path(rounded(30, 64, 66, 24, 6), ACCENT, 0.15),
        path(rounded(34, 104, 56, 7, 3.5), QUATERNARY),
        path(rounded(34, 124, 44, 7, 3.5), QUATERNARY),
        path(rounded(34, 144, 52, 7, 3.5), QUATERNARY),
        path(rounded(34, 164, 38, 7, 3.5), QUATERNARY),
        path(rounded(124, 66, 150, 10, 5), TERTIARY),
        path(rounded(124, 86, 250, 8, 4), QUATERNARY),
        path(rounded(124, 102, 212, 8, 4), TERTIARY),
        path(rounded(124, 124, 252, 142, 8), "white", stroke=DIVIDER),
    ]
    for index, height in enumerate((62, 92, 50, 104, 76)):
        x = 146 + index * 46
        colour = SUCCESS if index == 4 else ACCENT
        shapes.append(path(rounded(x, 250 - height, 26, height, 4), colour, 0.15))
    shapes += [
        path(rounded(124, 280, 104, 32, 8), ACCENT, 0.15),
        path("M140 296H160", stroke=ACCENT, width=2, extra='stroke-linecap="round"'),
        path("M168 296H212", stroke=ACCENT, width=2, extra='stroke-linecap="round"'),
    ]
    body = ['<g filter="url(#window-shadow)">', '<g clip-path="url(#window-clip)">']
    body += shapes
    body += ["</g>", "</g>"]
    defs = (shadow_filter("window-shadow", 0, 0, 415, 357)
            + '<clipPath id="window-clip"><rect x="17.5" y="7.5" width="380" height="322" rx="11"/></clipPath>')
    return document(415, 357, body, defs)


def app_window():
    """The application window that the code-drawn software skeleton shows too."""
    card = 92
    body = [
        path(rounded(0, 0, 292, 220, 0), "white"),
        path(rounded(0, 0, 292, 32, 0), SECONDARY),
        path(rounded(0, 31, 292, 1, 0), DIVIDER),
        path(rounded(12, 12, 7, 7, 3.5), QUATERNARY),
        path(rounded(24, 12, 7, 7, 3.5), ACCENT, 0.15),
        path(rounded(36, 12, 7, 7, 3.5), QUATERNARY),
        path(rounded(58, 12, 72, 7, 3), QUATERNARY),
        path(rounded(252, 9, 24, 14, 3), ACCENT, 0.15),
        path(rounded(0, 32, 64, 188, 0), TERTIARY),
        path(rounded(8, 47, 48, 22, 4), ACCENT, 0.15),
        path(rounded(12, 82, 38, 7, 3), QUATERNARY),
        path(rounded(12, 103, 44, 7, 3), QUATERNARY),
        path(rounded(12, 124, 32, 7, 3), QUATERNARY),
        path(rounded(76, 44, 200, 28, 6), SECONDARY),
        path(rounded(84, 51, 22, 14, 4), ACCENT, 0.15),
        path(rounded(112, 51, 22, 14, 4), QUATERNARY),
        path(rounded(140, 51, 22, 14, 4), QUATERNARY),
        path(rounded(190, 51, 76, 14, 4), "white"),
        path(rounded(76, 84, 200, 120, 8), SECONDARY),
        path(rounded(card, 98, 84, 56, 5), "white"),
        path(rounded(card, 98, 5, 56, 2), ACCENT),
        path(rounded(card + 14, 110, 48, 7, 3), QUATERNARY),
        path(rounded(card + 14, 126, 58, 5, 2), TERTIARY),
        path(rounded(card + 14, 137, 40, 5, 2), TERTIARY),
        path(rounded(190, 100, 62, 22, 5), ACCENT, 0.15),
        path(rounded(198, 107, 8, 8, 4), ACCENT),
        path(rounded(212, 108, 30, 6, 3), ACCENT),
        path(rounded(190, 134, 62, 22, 5), "white"),
        path(rounded(198, 141, 8, 8, 4), QUATERNARY),
        path(rounded(212, 142, 30, 6, 3), QUATERNARY),
        path(rounded(94, 179, 144, 6, 3), QUATERNARY),
        path(rounded(94, 179, 62, 6, 3), ACCENT),
        path(ellipse(158, 182, 8, 8), "white", stroke=ACCENT, width=2),
        path(rounded(1.5, 1.5, 289, 217, 0), stroke=ACCENT, width=3),
    ]
    return document(292, 220, body)


def word_window():
    """A document window: title bar, heading, text lines and an accent mark."""
    x, y, w, h = 18, 8, 344.56, 259.6
    title = 37.76
    shapes = [
        path(rounded(x, y, w, h, 10), "white"),
        path("M%s %sH%sC%s %s %s %s %s %sV%sH%sV%sC%s %s %s %s %s %sZ"
             % (num(x + 10), num(y), num(x + w - 10), num(x + w - 4.48), num(y), num(x + w), num(y + 4.48),
                num(x + w), num(y + 10), num(y + title), num(x), num(y + 10), num(x), num(y + 4.48),
                num(x + 4.48), num(y), num(x + 10), num(y)), SECONDARY),
        path(ellipse(x + 16, y + title / 2, 4.5, 4.5), QUATERNARY),
        path(ellipse(x + 30, y + title / 2, 4.5, 4.5), QUATERNARY),
        path(ellipse(x + 44, y + title / 2, 4.5, 4.5), QUATERNARY),
        path(rounded(x + 132, y + 15, 80, 8, 4), QUATERNARY),
        path(rounded(x + 28, y + 60, 128, 12, 6), ACCENT),
        path(rounded(x + 28, y + 88, 288, 8, 4), QUATERNARY),
        path(rounded(x + 28, y + 106, 262, 8, 4), TERTIARY),
        path(rounded(x + 28, y + 124, 276, 8, 4), QUATERNARY),
        path(rounded(x + 28, y + 142, 190, 8, 4), TERTIARY),
        path(rounded(x + 28, y + 170, 110, 60, 6), ACCENT, 0.15),
        path(rounded(x + 154, y + 174, 150, 8, 4), QUATERNARY),
        path(rounded(x + 154, y + 192, 128, 8, 4), TERTIARY),
        path(rounded(x + 154, y + 210, 140, 8, 4), QUATERNARY),
    ]
    body = ['<g filter="url(#word-shadow)">'] + shapes + ["</g>"]
    return document(381, 296, body, shadow_filter("word-shadow", 0, 0, 381, 296))


def demo_pointer():
    """The arrow pointer, its tip at (4, 2.8)."""
    arrow = "M4 2.8V18.6L8.1 14.7L10.9 20.9L13.6 19.7L10.9 13.6H16.6Z"
    return document(23, 23, [path(arrow, "white", stroke="#111111", width=1.4, extra='stroke-linejoin="round"')])


def capture_brackets():
    """Four corner brackets around a capture area."""
    d = "M21 1H1V21M131 1H151V21M1 126V146H21M131 146H151V126"
    body = [path(d, stroke=ACCENT, width=2, extra='stroke-linecap="round" stroke-linejoin="round"')]
    text = document(152, 147, body)
    return text.replace('fill="none">', 'fill="none" preserveAspectRatio="none">', 1)


def clipboard_image():
    """The picture on the clipboard: soft accent circles on an accent tint."""
    frame = rounded(0, 0, 176, 132, 2)
    body = ['<g clip-path="url(#clipboard-frame)">',
            path(frame, ACCENT, opacity=0.15),
            path(ellipse(38, 110, 92, 92), ACCENT, opacity=0.28),
            path(ellipse(146, 38, 92, 92), ACCENT, opacity=0.62),
            path(ellipse(138, 54, 60, 88), "white", opacity=0.32),
            "</g>"]
    defs = '<clipPath id="clipboard-frame"><path d="%s"/></clipPath>' % frame
    return document(176, 132, body, defs)


def scroll_mouse_body():
    """A mouse between two chevrons: scrolling up and down."""
    round_caps = 'stroke-linecap="round" stroke-linejoin="round"'
    body = [
        path("M21 10V2M25 6L21 2L17 6", stroke=ACCENT, width=2, extra=round_caps + ' opacity="0.55"'),
        path(rounded(8, 12, 26, 36, 13), "white", stroke="#18181B", width=2, extra=round_caps),
        path("M21 13V28", stroke="#18181B", width=1.5, extra=round_caps),
        path("M21 56V48M25 52L21 56L17 52", stroke=ACCENT, width=2, extra=round_caps + ' opacity="0.75"'),
    ]
    text = document(42, 58, body)
    return text.replace('fill="none">', 'fill="none" preserveAspectRatio="none">', 1)


def long_shot_table():
    """A table taller than a window: a header band and sixteen rows of bars and pills."""
    tints = [(ACCENT, 0.15), (SUCCESS, 0.15), (ACCENT, 0.15), (TERTIARY, None)]
    shapes = [path("M0 0H292V660H0Z", "white"),
              path("M0 0H292V44H0Z", SECONDARY),
              path(rounded(14, 17, 48, 10, 5), QUATERNARY),
              path(rounded(96, 18, 52, 8, 4), TERTIARY),
              path(rounded(180, 18, 38, 8, 4), TERTIARY),
              path(rounded(246, 17, 30, 10, 5), ACCENT, opacity=0.15)]
    for x in (82, 166, 232):
        shapes.append(path("M%s 0V660" % x, stroke=DIVIDER, width=1))
    for row in range(16):
        top = 44 + row * 38
        shapes.append(path("M0 %sH292" % top, stroke=DIVIDER, width=1))
        colour, opacity = tints[row % 4]
        label = 40 + (row * 7) % 22
        shapes.append(path(rounded(14, top + 15, label, 8, 4), QUATERNARY))
        shapes.append(path(rounded(96, top + 13, 54, 12, 6), colour, opacity=opacity))
        shapes.append(path(rounded(180, top + 15, 38 - (row * 5) % 14, 8, 4), TERTIARY))
        shapes.append(path(rounded(244, top + 13, 36, 12, 6), colour, opacity=opacity))
    body = ['<g clip-path="url(#long-table)">'] + shapes + ["</g>"]
    return document(292, 660, body, '<clipPath id="long-table"><path d="M0 0H292V660H0Z"/></clipPath>')


def translation_source_ja():
    """The Japanese sample the translation lesson shows English readers."""
    return "\u3059\u3079\u3066\u306e\u77ac\u9593\u304c\n\u65b0\u305f\u306a\u59cb\u307e\u308a\u3067\u3059\u3002\n"


BUNDLES = {
    "Animation": ("animation", {
        "translation-source-ja.txt": translation_source_ja,
        "clipboard_image.svg": clipboard_image,
        "scroll_mouse_body.svg": scroll_mouse_body,
        "long_shot_table.svg": long_shot_table,
        "window_skeleton.svg": window_skeleton,
        "app_window.svg": app_window,
        "word_window.svg": word_window,
        "demo_pointer.svg": demo_pointer,
    }),
    "Closing": ("closing", {
        "capture-brackets.svg": capture_brackets,
    }),
}


def scene_writer(text):
    return lambda: text


# The vector scenes join the animation bundle.
BUNDLES["Animation"][1].update({name: scene_writer(text) for name, text in tutorial_scenes.scene_files().items()})


def write_if_changed(file_name, text):
    data = text.encode("utf-8")
    if os.path.exists(file_name):
        with open(file_name, "rb") as existing:
            if existing.read() == data:
                return
    with open(file_name, "wb") as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for bundle, (folder, files) in sorted(BUNDLES.items()):
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
        entries = []
        for name, make in sorted(files.items()):
            write_if_changed(os.path.join(args.out, folder, name), make())
            entries.append('  <file alias="%s">%s/%s</file>' % (name, folder, name))
        qrc = ['<RCC>', ' <qresource prefix="/ZorbelTutorial/%s">' % bundle] + entries + [' </qresource>', '</RCC>']
        write_if_changed(os.path.join(args.out, bundle + ".qrc"), "\n".join(qrc) + "\n")


if __name__ == "__main__":
    main()
