#!/usr/bin/python3
"""openpyxl's side of the workbook interop tests.

  workbook_interop.py read <file.xlsx>   prints what openpyxl reads, as JSON
  workbook_interop.py make <file.xlsx>   writes the openpyxl-made fixture
  workbook_interop.py make-formats <file.xlsx>   writes a sheet of dates,
      percentages, formulas with and without a last value, and number-like text
"""
import datetime
import json
import os
import re
import shutil
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill


def side(border_side):
    if border_side is None or border_side.style is None:
        return None
    return [border_side.style, border_side.color.rgb if border_side.color is not None else None]


def plain(value):
    return value.isoformat() if isinstance(value, (datetime.date, datetime.datetime)) else value


def read(path):
    book = openpyxl.load_workbook(path)
    cached_book = openpyxl.load_workbook(path, data_only=True)
    sheets = {}
    for sheet in book.worksheets:
        cells = {}
        cached = cached_book[sheet.title]
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None and not cell.has_style:
                    continue
                cells[cell.coordinate] = {
                    "value": plain(cell.value),
                    "cached": plain(cached[cell.coordinate].value),
                    "format": cell.number_format,
                    "type": type(cell.value).__name__,
                    "border": [side(cell.border.left), side(cell.border.right),
                               side(cell.border.top), side(cell.border.bottom)],
                    "horizontal": cell.alignment.horizontal,
                }
        sheets[sheet.title] = {
            "cells": cells,
            "merges": sorted(str(r) for r in sheet.merged_cells.ranges),
            "widths": {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth},
        }
    print(json.dumps({"sheets": [s.title for s in book.worksheets], "content": sheets}, sort_keys=True))


def make(path):
    book = openpyxl.Workbook()
    table = book.active
    table.title = "Table"
    table.append(["Name", "Count", "Ratio"])
    table.append(["apples", 3, 0.25])
    table.append(["Fresh pears", 12, True])
    table.append(["Total"])
    table["A1"].font = Font(bold=True, color="FF0000FF")
    table["A1"].fill = PatternFill("solid", fgColor="FFFF0000")
    table["B1"].alignment = Alignment(horizontal="center", vertical="top")
    table.merge_cells("A4:C4")
    table.column_dimensions["A"].width = 20
    table.column_dimensions["B"].width = 11.5
    notes = book.create_sheet("Notes")
    notes["A1"] = "note"
    book.save(path)

    # This openpyxl writes every text inline; the fixture moves them into a
    # shared string table, one of them as rich text runs, as spreadsheet
    # programs write them.
    with tempfile.NamedTemporaryFile(suffix=".xlsx", delete=False) as plain:
        shutil.copyfile(path, plain.name)
    strings = []

    def share(match):
        text = match.group(3)
        if text not in strings:
            strings.append(text)
        return '<c r="%s"%s t="s"><v>%d</v></c>' % (match.group(1), match.group(2) or "", strings.index(text))

    inline = re.compile(r'<c r="(\w+)"( s="\d+")? t="inlineStr"><is><t>([^<]*)</t></is></c>')
    parts = {}
    with zipfile.ZipFile(plain.name) as source:
        infos = source.infolist()
        for item in infos:
            data = source.read(item.filename).decode("utf-8")
            if item.filename.startswith("xl/worksheets/"):
                data = inline.sub(share, data)
            parts[item.filename] = data
    rich = '<si><r><rPr><b/></rPr><t>Fresh</t></r><r><t xml:space="preserve"> pears</t></r></si>'
    items = "".join(rich if text == "Fresh pears" else "<si><t>%s</t></si>" % text for text in strings)
    parts["xl/sharedStrings.xml"] = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                                     'count="%d" uniqueCount="%d">%s</sst>' % (len(strings), len(strings), items))
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        "</Relationships>", '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/sharedStrings" Target="sharedStrings.xml" Id="rId9"/></Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for item in infos:
            target.writestr(item, parts.pop(item.filename))
        target.writestr("xl/sharedStrings.xml", parts.pop("xl/sharedStrings.xml"))
    os.unlink(plain.name)


def make_formats(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Formats"
    sheet["A1"] = datetime.datetime(2024, 5, 6)
    sheet["A1"].number_format = "yyyy-mm-dd"
    sheet["A2"] = 0.12
    sheet["A2"].number_format = "0%"
    sheet["A3"] = "=SUM(B1:B2)"  # openpyxl keeps no value for it
    sheet["B1"] = 3
    sheet["B2"] = 4
    book.save(path)
    # A formula with its last value and a text of digits, as spreadsheet
    # programs write them.
    with zipfile.ZipFile(path) as source:
        infos = source.infolist()
        parts = {item.filename: source.read(item.filename) for item in infos}
    name = "xl/worksheets/sheet1.xml"
    data = parts[name].decode("utf-8")
    data = data.replace('<v>3</v></c></row>', '<v>3</v></c><c r="C1"><f>B1*2</f><v>6</v></c></row>')
    data = data.replace('<v>4</v></c></row>', '<v>4</v></c><c r="C2" t="inlineStr"><is><t>007</t></is></c></row>')
    parts[name] = data.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for item in infos:
            target.writestr(item, parts[item.filename])


if __name__ == "__main__":
    {"read": read, "make": make, "make-formats": make_formats}[sys.argv[1]](sys.argv[2])
