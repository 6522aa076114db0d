#!/usr/bin/python3
"""Writes the hostile xlsx packages the workbook tests load, into one folder.

  make_hostile_fixtures.py <folder>
"""
import os
import random
import struct
import sys
import zipfile
import zlib

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def workbook(sheets=1):
    names = "".join('<sheet name="S%d" sheetId="%d" r:id="rId1"/>' % (i + 1, i + 1) for i in range(sheets))
    return '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>' % (MAIN, RELS, names)


RELATIONSHIPS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')


def worksheet(cells, after="", before=""):
    return '<worksheet xmlns="%s">%s<sheetData>%s</sheetData>%s</worksheet>' % (MAIN, before, cells, after)


def package(path, sheet, extra=(), sheets=1):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", workbook(sheets))
        z.writestr("xl/_rels/workbook.xml.rels", RELATIONSHIPS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        for name, data in extra:
            z.writestr(name, data)


def raw_zip(path, entries):
    """A zip written by hand, so that an entry may declare a size it does not have.
    entries: (name, deflated bytes, declared size, crc)"""
    out = bytearray()
    central = bytearray()
    for name, data, declared, crc in entries:
        name = name.encode()
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, len(data), declared, len(name), 0)
        out += name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc, len(data), declared,
                               len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    with open(path, "wb") as f:
        f.write(out + central + end)


def deflated(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def bomb(path):
    # 1 GiB of spaces inside a shared string table that claims to hold 1 KiB.
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = b" " * (1 << 20)
    data = c.compress(b'<sst xmlns="%s"><si><t>' % MAIN.encode())
    for _ in range(1024):
        data += c.compress(chunk)
    data += c.flush()
    sheet = worksheet('<c r="A1" t="s"><v>0</v></c>').encode()
    small = [("xl/workbook.xml", workbook().encode()), ("xl/_rels/workbook.xml.rels", RELATIONSHIPS.encode()),
             ("xl/worksheets/sheet1.xml", sheet)]
    raw_zip(path, [(n, deflated(d), len(d), zlib.crc32(d)) for n, d in small]
            + [("xl/sharedStrings.xml", data, 1024, 0)])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    at = lambda name: os.path.join(folder, name)
    bomb(at("bomb.xlsx"))
    with zipfile.ZipFile(at("many_entries.xlsx"), "w", zipfile.ZIP_STORED) as z:
        z.writestr("xl/workbook.xml", workbook())
        z.writestr("xl/_rels/workbook.xml.rels", RELATIONSHIPS)
        z.writestr("xl/worksheets/sheet1.xml", worksheet('<c r="A1"><v>1</v></c>'))
        for i in range(100000):
            z.writestr("junk/%d" % i, b"")
    package(at("last_cell.xlsx"), worksheet('<c r="A1"><v>1</v></c><c r="XFD1048576"><v>2</v></c>'))
    package(at("past_limits.xlsx"), worksheet('<c r="A1"><v>1</v></c><c r="XFD1048577"><v>2</v></c>'
                                              '<c r="XFE1"><v>3</v></c><c r="A99999999999"><v>4</v></c>'))
    package(at("tall_used_range.xlsx"), worksheet('<c r="A1"><v>1</v></c><c r="A1000001"><v>2</v></c>'))
    package(at("huge_merges.xlsx"), worksheet('<c r="A1"><v>1</v></c>',
                                              '<mergeCells><mergeCell ref="A1:XFD1048576"/>'
                                              '<mergeCell ref="ZZZZ99999999:B2"/></mergeCells>'))
    package(at("wide_cols.xlsx"), worksheet('<c r="A1"><v>1</v></c>', before='<cols>'
                                            '<col min="1" max="16384" width="9"/>'
                                            '<col min="2" max="99999999" width="12"/>'
                                            '<col min="20000" max="30000" width="12"/></cols>'))
    laughs = ('<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaaaaaaaa">'
              + "".join('<!ENTITY %s "%s">' % (chr(ord("b") + i), ("&%s;" % chr(ord("a") + i)) * 16)
                        for i in range(9))
              + ']><sst xmlns="%s"><si><t>&j;</t></si></sst>' % MAIN)
    package(at("entities.xlsx"), worksheet('<c r="A1" t="s"><v>0</v></c>'), [("xl/sharedStrings.xml", laughs)])
    cells = "".join('<c r="%s%d"><v>%d</v></c>' % (chr(ord("A") + c), r + 1, r) for r in range(100) for c in range(20))
    package(at("shared_part.xlsx"), worksheet(cells), sheets=2000)
    package(at("whole.xlsx"), worksheet('<c r="A1"><v>1</v></c><c r="B2"><v>2</v></c>'))
    with open(at("whole.xlsx"), "rb") as f:
        whole = f.read()
    with open(at("truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    with open(at("not_a_zip.xlsx"), "wb") as f:
        f.write(bytes(random.Random(49).getrandbits(8) for _ in range(4096)))


if __name__ == "__main__":
    main(sys.argv[1])
