#!/usr/bin/python3
"""Builds the ZorbelIconfont TrueType font and the C++ data file that embeds
its bytes and the glyph outline table, from the committed glyph table.

Run with Debian's own interpreter: it carries the fontforge module.
"""

import argparse
import os
import re
import sys
import tempfile

import fontforge

EM = 1024
ASCENT = 896
DESCENT = EM - ASCENT
WINDING_GLYPHS = {0xE6EC}


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                sys.exit(f"{path}:{number}: expected three tab-separated fields")
            code, name, outline = fields
            if not re.fullmatch(r"[A-Za-z0-9_]+", name):
                sys.exit(f"{path}:{number}: bad glyph name {name!r}")
            rows.append((int(code, 16), name, outline))
    codes = [row[0] for row in rows]
    names = [row[1] for row in rows]
    if len(set(codes)) != len(codes) or len(set(names)) != len(names):
        sys.exit(f"{path}: code points and names must be unique")
    return rows


def read_material_codes(scss_path):
    with open(scss_path, encoding="utf-8") as scss:
        return {name: int(code, 16) for name, code in re.findall(r'"([a-z0-9_]+)": ([0-9a-f]+)', scss.read())}


def fmt(value):
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def material_path_data(font, code):
    """The glyph's quadratic contours as SVG path data in the 1024 box, y down."""
    glyph = font[font.findEncodingSlot(code)] if code in font else None
    if glyph is None:
        return None
    scale = EM / font.em
    top = font.ascent

    def point(p):
        return (p.x * scale, (top - p.y) * scale)

    parts = []
    for contour in glyph.foreground:
        pts = [(point(p), p.on_curve) for p in contour]
        if len(pts) < 2:
            continue
        # Start on an on-curve point; between two off-curve points the
        # on-curve point is implied at their midpoint.
        start = next((i for i, (_, on) in enumerate(pts) if on), None)
        if start is None:
            (x0, y0), (x1, y1) = pts[0][0], pts[1][0]
            pts.insert(1, (((x0 + x1) / 2, (y0 + y1) / 2), True))
            start = 1
        pts = pts[start:] + pts[:start]
        origin = pts[0][0]
        parts.append(f"M{fmt(origin[0])} {fmt(origin[1])}")
        control = None
        for (xy, on) in pts[1:] + [pts[0]]:
            if on:
                if control is None:
                    parts.append(f"L{fmt(xy[0])} {fmt(xy[1])}")
                else:
                    parts.append(f"Q{fmt(control[0])} {fmt(control[1])} {fmt(xy[0])} {fmt(xy[1])}")
                control = None
            else:
                if control is not None:
                    mid = ((control[0] + xy[0]) / 2, (control[1] + xy[1]) / 2)
                    parts.append(f"Q{fmt(control[0])} {fmt(control[1])} {fmt(mid[0])} {fmt(mid[1])}")
                control = xy
        parts.append("Z")
    return "".join(parts)


def build(args):
    rows = read_table(args.table)
    material = fontforge.open(args.material_font)
    material_codes = read_material_codes(args.material_map)

    outlines = []
    for code, name, outline in rows:
        if outline.startswith("path:"):
            data = outline[len("path:"):]
        elif outline.startswith("material:"):
            source = outline[len("material:"):]
            if source not in material_codes:
                sys.exit(f"U+{code:04X} {name}: no Material glyph named {source!r}")
            data = material_path_data(material, material_codes[source])
            if not data:
                sys.exit(f"U+{code:04X} {name}: Material glyph {source!r} has no outline")
        else:
            sys.exit(f"U+{code:04X} {name}: unknown outline kind {outline!r}")
        outlines.append((code, name, data))

    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.familyname = "ZorbelIconfont"
    font.fontname = "ZorbelIconfont"
    font.fullname = "ZorbelIconfont"
    font.weight = "Regular"
    font.copyright = "Outlines from Material Icons (Apache License 2.0) and Zorbel's own drawings"
    font.appendSFNTName("English (US)", "SubFamily", "Regular")
    with tempfile.TemporaryDirectory() as work:
        for code, name, data in outlines:
            svg = os.path.join(work, f"{code:04X}.svg")
            with open(svg, "w", encoding="utf-8") as out:
                out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{EM}" height="{EM}" '
                          f'viewBox="0 0 {EM} {EM}"><path d="{data}"/></svg>')
            glyph = font.createChar(code, name)
            glyph.importOutlines(svg)
            if code in WINDING_GLYPHS:
                glyph.removeOverlap()
            glyph.width = EM
        font.generate(args.out_ttf)

    with open(args.out_ttf, "rb") as ttf:
        font_bytes = ttf.read()
    with open(args.out_cpp, "w", encoding="utf-8") as cpp:
        cpp.write("// Generated by build_iconfont.py from zorbelicon_glyphs.txt; do not edit.\n")
        cpp.write('#include "zorbeliconfontdata_p.h"\n\nnamespace ZorbelIconData {\n\n')
        cpp.write("const unsigned char kFontBytes[] = {\n")
        for i in range(0, len(font_bytes), 20):
            cpp.write("    " + ", ".join(str(b) for b in font_bytes[i:i + 20]) + ",\n")
        cpp.write("};\nconst int kFontSize = int(sizeof(kFontBytes));\n\n")
        cpp.write("const GlyphRow kGlyphRows[] = {\n")
        for code, name, data in outlines:
            cpp.write(f'    {{0x{code:04X}, "{name}", "{data}"}},\n')
        cpp.write("};\nconst int kGlyphRowCount = int(sizeof(kGlyphRows) / sizeof(kGlyphRows[0]));\n\n")
        cpp.write("} // namespace ZorbelIconData\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--table", required=True)
    parser.add_argument("--material-font", required=True)
    parser.add_argument("--material-map", required=True)
    parser.add_argument("--out-ttf", required=True)
    parser.add_argument("--out-cpp", required=True)
    build(parser.parse_args())


if __name__ == "__main__":
    main()
