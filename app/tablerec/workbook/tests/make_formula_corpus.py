#!/usr/bin/python3
"""The formula corpus test_workbook_corpus reads, with the values LibreOffice
gives: a sheet of numbers, texts, booleans, a formula's empty text, empty
cells, dates, errors and percents, a second sheet for cross-sheet ranges,
and formulas over every function and operator the evaluator knows, the
hand-picked ones first, then random ones (seeded, nesting 1 to 5). Typed
texts too: what LibreOffice's typing makes of them (value, format, shown).

LibreOffice recalculates the saved file once here; the suite reads the
fixture and needs no LibreOffice. Remake the fixture with

    /usr/bin/python3 app/tablerec/workbook/tests/make_formula_corpus.py

(openpyxl, libreoffice-calc and python3-uno installed; en-US is the locale of
both runs).
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "data", "formula_corpus.tsv")

# The cells formulas read: (sheet, cell, kind, content). Kinds: n number,
# s text, b boolean, f formula, d a date (a number shown as one),
# p a percent (a number shown as one).
DATA = [
    ("Data", "A1", "n", "10"), ("Data", "A2", "n", "20.5"), ("Data", "A3", "n", "-3"),
    ("Data", "A5", "n", "0"), ("Data", "A6", "n", "0.00001"),
    ("Data", "B1", "s", "text"), ("Data", "B2", "s", "3"), ("Data", "B3", "s", "\u00e9t\u00e9"),
    ("Data", "B4", "f", '""'), ("Data", "B5", "s", "2027-03-01"), ("Data", "B6", "s", "50%"),
    ("Data", "C1", "b", "TRUE"), ("Data", "C2", "b", "FALSE"), ("Data", "C3", "s", ""),
    ("Data", "D1", "d", "46447"), ("Data", "D2", "n", "0.3"), ("Data", "D3", "p", "0.25"),
    ("Data", "E1", "f", "1/0"), ("Data", "E2", "f", 'IF(A1>50,"big","")'), ("Data", "E3", "f", "A1*2"),
    ("Q1 costs", "A1", "n", "7"), ("Q1 costs", "A2", "s", "x"), ("Q1 costs", "A3", "b", "TRUE"),
]
# C3 is a text cell left empty: an empty cell, as every reader stores it.

# The formulas go in column H of Data, one a row.
HAND = [
    # Errors inside COUNT and COUNTA.
    "COUNT(1/0,B2)", "COUNTA(1/0,B2)", "COUNT(E1:E3)", "COUNTA(E1:E3)", "COUNT(A1:E3)", "COUNTA(A1:E3)",
    "COUNT(#N/A,1)", "COUNTA(#N/A,\"\")", "SUM(E1:E3)", "COUNT(C1,\"1\",\"x\")", "COUNTA(A4)",
    # A formula's empty text is no empty cell.
    "COUNTA(B4:B5)", "B4=0", "B4=\"\"", "0.05^B4", "B4&\"x\"", "B4+1", "COUNTA(E2)", "E2=0", "E2=\"\"",
    "A4=0", "A4=\"\"", "A4+1", "C3=0", "C3=\"\"", "COUNTA(C3)", "ISBLANK_NOT_KNOWN", "LEN_NOT_KNOWN",
    "IF(A1>50,\"big\",\"\")", "IF(A1>5,\"big\",\"\")", "IF(B4=\"\",1,2)", "SUM(B4,1)", "AVERAGE(A1,B4)",
    # Fifteen significant digits.
    "0.1*3=0.3", "0.1+0.2=0.3", "0.1+0.2", "1-0.9=0.1", "(0.1*3)-0.3", "0.1*3<>0.3", "0.1*3>0.3", "0.1*3<=0.3",
    "1/3*3=1", "D2=0.1*3", "2^0.5*2^0.5=2", "100000000000000000=100000000000000001", "1E+15+0.3=1E+15",
    # Number-like text.
    "\"2027-03-01\"+0", "\"50%\"*1", "\"$5\"+0", "\"1,000\"+0", "\"3\"+1", "\" 3 \"+1", "\"1e3\"+0", "\"-2\"*2",
    "\"2027-03-01 12:00\"+0", "\"12:30\"*1", "\"1/4/2027\"+0", "\"x\"+1", "\"1,0\"+0", "B5+0", "B6*2",
    "\"\"+1", "-\"2\"", "\"TRUE\"+0", "SUM(\"3\",\"50%\")", "ABS(\"-$5\")", "\"(5)\"+0", "\"1 000\"+0",
    "\"$1,000.50\"+0", "\"5$\"+0", "\"10%%\"+0",
    # Numbers joined to text.
    "\"x\"&0.00001", "\"x\"&0.1", "\"x\"&1E-20", "\"x\"&1E+15", "\"x\"&1E+16", "\"x\"&123456789012345678",
    "\"x\"&(0.1+0.2)", "\"x\"&1/3", "\"x\"&-0.5", "\"x\"&2^70", "\"x\"&0.000123456", "\"x\"&1E-5*3",
    "\"x\"&1E-14", "\"x\"&1E-15", "\"x\"&1E-16", "\"x\"&1.5E-19", "\"x\"&9.99E+15", "\"x\"&1234567890123456",
    "\"x\"&123456789012345.6", "\"x\"&0.000000123456789", "\"x\"&-1E+16", "\"x\"&1E-300",
    "\"x\"&D1", "\"x\"&D3", "\"x\"&A6", "\"x\"&TRUE", "1&2", "0.5&\"\"", "\"x\"&1E+100", "\"x\"&-1E-7",
    # Collation.
    "\"\u00e9t\u00e9\"<\"f\"", "\"{\"<\"a\"", "\"a\"<\"B\"", "\"B\"<\"a\"", "\"abc\"=\"ABC\"", "\"a\"<\"\u00e1\"",
    "\"Z\"<\"a\"", "\"10\"<\"9\"", "\"a b\"<\"ab\"", "\"-\"<\"a\"", "\"\u00e9\"=\"e\"", "B3>\"e\"", "\"_\"<\"a\"",
    "\"a1\"<\"a10\"", "\"\"<\"a\"", "\"1\"<\"a\"", "\"\u00df\"=\"ss\"",
    # Precedence of ^, unary minus and percent.
    "-2^2", "2^-1", "-2^-2", "2^3^2", "-A1^2", "10%^2", "-10%", "2*-3", "1--1", "+\"a\"", "--\"3\"",
    "(1+2)%", "A1%%", "2^0.5", "(-8)^(1/3)", "0^0", "0^-1", "-0", "1=1=TRUE", "1<2=TRUE", "\"a\"&1+2",
    "1+2&3", "2*3&4", "1&2*3",
    # Functions over mixed types.
    "SUM(A1:A6)", "SUM(A:A)", "SUM(A1:D3)", "SUM(C1:C2)", "SUM(C1,C2,1)", "SUM(B2)", "SUM(\"x\")",
    "AVERAGE(A1:A6)", "AVERAGE(B1:B3)", "AVERAGE(C1,1)", "MIN(A1:A6)", "MAX(A1:D3)", "MIN(B1:B3)", "MAX()",
    "PRODUCT(A1:A3)", "PRODUCT(B1)", "PRODUCT(C1,5)", "COUNT(A:A)", "COUNTA(A:A)", "COUNT(C1,\"3\")",
    "IF(C1,1,2)", "IF(A5,1,2)", "IF(\"TRUE\",1,2)", "IF(B1,1,2)", "IF(A1>5,,1)", "IF(A1,\"y\")", "IF(0,1)",
    "AND(C1:C2)", "AND(A1:A3)", "OR(B1:B3)", "AND(\"TRUE\")", "OR(A5,C2)", "AND()", "NOT(\"x\")", "NOT(0)",
    "ROUND(2.675,2)", "ROUND(-2.5,0)", "ROUND(1234.5,-2)", "ROUND(\"2.5\",0)", "ROUNDUP(1.21,1)",
    "ROUNDUP(-1.21,1)", "ROUNDDOWN(-1.29,1)", "ROUNDDOWN(1.99,0)", "ROUND(1E+300,-310)", "ROUND(0.5,0)",
    "ROUND(1.005,2)", "ROUNDUP(0.1+0.2,15)", "ABS(-3)", "ABS(B1)", "ABS(C1)", "ABS(\"-2\")",
    "'Q1 costs'!A1*2", "SUM('Q1 costs'!A1:A3)", "COUNTA('Q1 costs'!A1:A3)", "'q1 COSTS'!A2&\"y\"",
    "Missing!A1", "SUM(Data!A1:A3)", "D1+30", "D1-D1", "D3*4", "A1*D3", "E3+1", "E1+1", "E2&\"z\"",
    "#N/A+1", "#DIV/0!&\"x\"", "1/0=1", "IF(E1,1,2)", "IF(C1,1,E1)", "AND(C1,E1)", "OR(C1,#N/A)",
]

NUMBERS = ["0", "1", "2", "3", "0.5", "0.1", "0.3", "10", "100", "1E-5", "2.5", "1234.5678", "1E+15", "7"]
TEXTS = ['"a"', '"B"', '"3"', '""', '"x y"', '"2027-03-01"', '"50%"', '"$5"', '"1,000"', '"TRUE"', '"\u00e9t\u00e9"',
         '"{"', '"-1"', '" 4 "']
CELLS = ["A1", "A2", "A3", "A4", "A5", "A6", "B1", "B2", "B3", "B4", "B5", "B6", "C1", "C2", "C3", "D1", "D2",
         "D3", "E1", "E2", "E3", "$A$1", "A$2", "'Q1 costs'!A1", "'Q1 costs'!A2", "'Q1 costs'!A3", "Data!D2"]
RANGES = ["A1:A6", "A:A", "B1:B6", "C1:C3", "A1:E3", "D1:D3", "E1:E3", "'Q1 costs'!A1:A3", "Data!A1:B2",
          "$A$1:$B$6"]
ERRORS = ["#DIV/0!", "#N/A", "#VALUE!"]
AGGREGATES = ["SUM", "AVERAGE", "MIN", "MAX", "COUNT", "COUNTA", "PRODUCT"]
BINARY = ["+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">="]


def atom(rng):
    pick = rng.random()
    if pick < 0.30:
        return rng.choice(NUMBERS)
    if pick < 0.45:
        return rng.choice(TEXTS)
    if pick < 0.52:
        return rng.choice(["TRUE", "FALSE"])
    if pick < 0.96:
        return rng.choice(CELLS)
    return rng.choice(ERRORS)


def expression(rng, depth):
    if depth <= 0 or rng.random() < 0.2:
        return atom(rng)
    pick = rng.random()
    sub = lambda: expression(rng, depth - 1)
    if pick < 0.40:
        return sub() + rng.choice(BINARY) + sub()
    if pick < 0.47:
        return "-" + sub()
    if pick < 0.51:
        return sub() + "%"
    if pick < 0.58:
        return "(" + sub() + ")"
    if pick < 0.75:
        arguments = [rng.choice(RANGES) if rng.random() < 0.5 else sub() for _ in range(rng.randint(1, 3))]
        return rng.choice(AGGREGATES) + "(" + ",".join(arguments) + ")"
    if pick < 0.83:
        arguments = [sub() for _ in range(rng.randint(2, 3))]
        return "IF(" + ",".join(arguments) + ")"
    if pick < 0.89:
        arguments = [rng.choice(RANGES) if rng.random() < 0.3 else sub() for _ in range(rng.randint(1, 3))]
        return rng.choice(["AND", "OR"]) + "(" + ",".join(arguments) + ")"
    if pick < 0.92:
        return "NOT(" + sub() + ")"
    if pick < 0.97:
        return rng.choice(["ROUND", "ROUNDUP", "ROUNDDOWN"]) + "(" + sub() + "," + rng.choice(
            ["0", "1", "2", "-1", "A5", "B2"]) + ")"
    return "ABS(" + sub() + ")"


def corpus():
    rng = random.Random(138)
    formulas = [f for f in HAND if not f.endswith("_NOT_KNOWN")]
    seen = set(formulas)
    while len(formulas) < len(HAND) + 420:
        formula = expression(rng, rng.randint(1, 5))
        if formula not in seen and len(formula) < 400:
            seen.add(formula)
            formulas.append(formula)
    return formulas


# Texts typed into General cells, as a user types them in en-US.
TYPED = ["2027-03-01", "1/4/2027", "3/1/2027", "$5", "$1,234.50", "-$5", "50%", "12.5%", "-3%", "1,000",
         "1,234,567.5", "1,00", "12:30", "12:30:15", "2027-03-01 12:30", "1e3", "007", "0.5", "-7", "TRUE",
         "x", "$", "5$", "(5)", "1 000", "2027-13-01", "31/12/2027", "Mar 1, 2027", "1.5E-3"]


def write_workbook(path, formulas):
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    costs = book.create_sheet("Q1 costs")
    for sheet, cell, kind, content in DATA:
        target = data if sheet == "Data" else costs
        if kind in ("n", "d", "p"):
            target[cell] = float(content)
            if kind == "d":
                target[cell].number_format = "yyyy-mm-dd"
            if kind == "p":
                target[cell].number_format = "0%"
        elif kind == "b":
            target[cell] = content == "TRUE"
        elif kind == "f":
            target[cell] = "=" + content
        elif content:
            target[cell] = content
            target[cell].data_type = "s"
    for row, formula in enumerate(formulas, start=1):
        data.cell(row=row, column=8).value = "=" + formula
    book.save(path)


def libreoffice(arguments, folder):
    profile = os.path.join(folder, "profile")
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    # Recalculate on load, always: openpyxl writes no values.
    with open(os.path.join(user, "registrymodifications.xcu"), "w") as settings:
        settings.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                       '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                       'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                       'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                       '<item oor:path="/org.openoffice.Office.Calc/Formula/Load">'
                       '<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>\n'
                       '<item oor:path="/org.openoffice.Office.Calc/Formula/Load">'
                       '<prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>\n'
                       '<item oor:path="/org.openoffice.Setup/L10N">'
                       '<prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>\n'
                       '</oor:items>\n')
    environment = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore"] + arguments,
                   cwd=folder, check=True, env=environment, stdout=subprocess.DEVNULL)


def typed_in_libreoffice(folder):
    """Each text typed into a General cell of a new sheet (the input
    line's road: the text entered into the selected cell), with the value,
    the format and the text the cell shows."""
    import time
    import uno
    from com.sun.star.connection import NoConnectException
    profile = os.path.join(folder, "profile")
    pipe = "formula_corpus_%d" % os.getpid()
    environment = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                               "--accept=pipe,name=%s;urp;" % pipe], env=environment, stdout=subprocess.DEVNULL)
    try:
        resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
        for _ in range(600):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                time.sleep(0.1)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        hidden = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        hidden.Name = "Hidden"
        hidden.Value = True
        document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
        sheet = document.Sheets.getByIndex(0)
        formats = document.NumberFormats
        results = []
        controller = document.CurrentController
        dispatcher = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)
        entered = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        entered.Name = "StringName"
        for row, text in enumerate(TYPED):
            cell = sheet.getCellByPosition(0, row)
            controller.select(cell)
            entered.Value = text
            dispatcher.executeDispatch(controller.Frame, ".uno:EnterString", "", 0, (entered,))
            code = formats.getByKey(cell.NumberFormat).FormatString
            if cell.Type.value == "TEXT":
                results.append(("s", cell.getString(), code, cell.getString()))
            elif code.startswith("BOOLEAN") or code == "\"TRUE\";\"TRUE\";\"FALSE\"":
                results.append(("b", "TRUE" if cell.getValue() else "FALSE", code, cell.getString()))
            else:
                results.append(("n", repr(cell.getValue()), code, cell.getString()))
        document.close(True)
        return results
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


def cell_value(cell):
    value = cell.value
    if value is None:
        return "s", ""
    if isinstance(value, bool):
        return "b", "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        return "n", repr(float(value))
    if hasattr(value, "hour") and not hasattr(value, "toordinal"):
        # A time openpyxl made of a time-formatted number.
        return "n", repr((value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6) / 86400)
    if hasattr(value, "toordinal"):
        # A date openpyxl made of a date-formatted number.
        from openpyxl.utils.datetime import to_excel
        return "n", repr(float(to_excel(value)))
    text = str(value)
    if text in ("#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#N/A", "#NUM!", "#NULL!"):
        return "e", text
    return "s", text


def main():
    formulas = corpus()
    folder = tempfile.mkdtemp(prefix="formula_corpus_")
    try:
        source = os.path.join(folder, "corpus.xlsx")
        write_workbook(source, formulas)
        os.makedirs(os.path.join(folder, "out"))
        libreoffice(["--convert-to", "xlsx", "--outdir", "out", "corpus.xlsx"], folder)
        values = openpyxl.load_workbook(os.path.join(folder, "out", "corpus.xlsx"), data_only=True)["Data"]

        typed = typed_in_libreoffice(folder)
        with open(FIXTURE, "w", newline="") as out:
            out.write("# Made by make_formula_corpus.py (LibreOffice %s recalculating the saved file); "
                      "do not edit.\n" % libreoffice_version())
            out.write("# data<TAB>sheet<TAB>cell<TAB>kind<TAB>content | formula<TAB>cell<TAB>formula<TAB>kind"
                      "<TAB>value | typed<TAB>text<TAB>kind<TAB>value<TAB>format<TAB>shown\n")
            for sheet, cell, kind, content in DATA:
                out.write("data\t%s\t%s\t%s\t%s\n" % (sheet, cell, kind, content))
            for row, formula in enumerate(formulas, start=1):
                kind, value = cell_value(values.cell(row=row, column=8))
                out.write("formula\tH%d\t%s\t%s\t%s\n" % (row, formula, kind, value))
            for text, (kind, value, code, shown) in zip(TYPED, typed):
                out.write("typed\t%s\t%s\t%s\t%s\t%s\n" % (text, kind, value, code, shown))
    finally:
        shutil.rmtree(folder)
    print("%d formulas, %d typed texts: %s" % (len(formulas), len(TYPED), FIXTURE))


def libreoffice_version():
    try:
        return subprocess.run(["soffice", "--version"], capture_output=True, text=True).stdout.split()[1]
    except (OSError, IndexError):
        return "?"


if __name__ == "__main__":
    sys.exit(main())
