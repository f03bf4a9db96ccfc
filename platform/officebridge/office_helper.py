# Drives one private, headless LibreOffice over UNO for the Office bridge.
# argv: soffice program, profile folder. Requests arrive one JSON object a
# line on stdin; each gets one JSON line back on stdout. Nothing of a request
# reaches a shell: paths travel as values only.
import json
import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ET
import zipfile

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.table import BorderLine2, CellRangeAddress
except Exception:  # no UNO bindings: LibreOffice is not installed
    sys.stdout.write(json.dumps({"error": "nouno"}) + "\n")
    sys.exit(3)

NEVER_EXECUTE = 0  # com.sun.star.document.MacroExecMode
NO_UPDATE = 0      # com.sun.star.document.UpdateDocMode
CM = 2540.0        # hundredths of a millimetre per inch
XLSX = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
# com.sun.star.util.NumberFormat bits whose values Excel hands over as dates,
# times or Booleans rather than numbers.
NOT_A_NUMBER = 2 | 4 | 1024
THIN = 26          # Excel's thin line, 0.75 pt in hundredths of a millimetre


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def props(**kw):
    out = []
    for k, v in kw.items():
        p = PropertyValue()
        p.Name = k
        p.Value = v
        out.append(p)
    return tuple(out)


class Office:
    def __init__(self, program, profile):
        self.pipe = "lt_office_%d_%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        self.proc = subprocess.Popen(
            [program, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             "--nolockcheck", "--nofirststartwizard",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 90
        while True:
            try:
                self.ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                if self.proc.poll() is not None or time.time() > deadline:
                    raise RuntimeError("start")
                time.sleep(0.1)
        self.desktop = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.ctx)
        self.doc = None
        self.path = None
        self.widths = None
        self.scratch = os.path.dirname(os.path.abspath(profile))

    def quit(self):
        try:
            if self.doc is not None:
                self.doc.close(True)
        except Exception:
            pass
        self.doc = None
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(30)
        except Exception:
            self.proc.kill()

    def kind(self):
        d = self.doc
        if d.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
            return "sheet"
        if d.supportsService("com.sun.star.presentation.PresentationDocument"):
            return "presentation"
        if d.supportsService("com.sun.star.text.TextDocument"):
            return "text"
        return "other"

    def open(self, path):
        self.close()
        self.path = path
        url = uno.systemPathToFileUrl(os.path.abspath(path))
        # Loaded as a viewed document (headless: nothing is shown), so that
        # the macro mode alone keeps its event macros from running.
        self.doc = self.desktop.loadComponentFromURL(
            url, "_blank", 0,
            props(ReadOnly=True, MacroExecutionMode=NEVER_EXECUTE,
                  UpdateDocMode=NO_UPDATE, Silent=True))
        if self.doc is None:
            raise RuntimeError("refused")
        return {"kind": self.kind()}

    def new_sheet(self):
        self.close()
        self.doc = self.desktop.loadComponentFromURL(
            "private:factory/scalc", "_blank", 0, props(Hidden=True))
        sheets = self.doc.getSheets()
        names = sheets.getElementNames()
        return {"kind": "sheet", "sheets": list(names)}

    def close(self):
        self.widths = None
        if self.doc is not None:
            self.doc.close(True)
            self.doc = None
        return {}

    def new_text(self):
        self.close()
        self.doc = self.desktop.loadComponentFromURL(
            "private:factory/swriter", "_blank", 0, props(Hidden=True))
        return {"kind": "text"}

    def text_pages(self):
        vc = self.doc.getCurrentController().getViewCursor()
        vc.jumpToLastPage()
        count = vc.getPage()
        styles = self.doc.getStyleFamilies().getByName("PageStyles")
        pages = []
        for p in range(1, count + 1):
            vc.jumpToPage(p)
            style = styles.getByName(vc.PageStyleName)
            pages.append([style.LeftMargin / 100.0, style.RightMargin / 100.0,
                          style.TopMargin / 100.0, style.BottomMargin / 100.0])
        return {"pages": pages}

    def plain_text(self):
        if not self.doc.supportsService("com.sun.star.text.TextDocument"):
            raise RuntimeError("kind")
        # Paragraphs come out ended by line feeds whatever the platform.
        return {"text": self.doc.getText().getString().replace("\r\n", "\n")}

    def slides(self):
        count = self.doc.getDrawPages().getCount()
        if count == 1 and self.declares_no_slides():
            count = 0  # Impress always holds a page; the file itself has none
        return {"slides": count}

    def declares_no_slides(self):
        try:
            with zipfile.ZipFile(self.path) as z:
                listing = z.read("ppt/presentation.xml")
        except Exception:
            return False
        return re.search(rb"<(\w+:)?sldId[\s/>]", listing) is None

    def sheet(self):
        return self.doc.getCurrentController().getActiveSheet()

    def sheet_info(self):
        sheet = self.sheet()
        cur = sheet.createCursor()
        cur.gotoEndOfUsedArea(False)
        addr = cur.getRangeAddress()
        rows, cols = addr.EndRow + 1, addr.EndColumn + 1
        if rows == 1 and cols == 1 and sheet.getCellByPosition(0, 0).getType().value == "EMPTY":
            rows, cols = 0, 0
        rowset = sheet.getRows()
        heights = [rowset.getByIndex(i).Height / CM * 72.0 for i in range(rows)]
        return {"rows": rows, "cols": cols, "heights": heights}

    def used_block(self):
        # Where the content starts and how far it reaches, as Excel's
        # UsedRange: an empty sheet is A1 alone.
        sheet = self.sheet()
        cur = sheet.createCursor()
        cur.gotoStartOfUsedArea(False)
        cur.gotoEndOfUsedArea(True)
        a = cur.getRangeAddress()
        return {"row": a.StartRow + 1, "col": a.StartColumn + 1,
                "rows": a.EndRow - a.StartRow + 1, "cols": a.EndColumn - a.StartColumn + 1}

    def value_of(self, cell, formats):
        kind = cell.getType().value
        if kind == "EMPTY":
            return None
        if kind == "FORMULA":
            result = cell.FormulaResultType2  # com.sun.star.sheet.FormulaResult
            if result == 2:
                return cell.getString()
            if result != 1:
                return None
        elif kind == "TEXT":
            return cell.getString()
        try:
            if formats.getByKey(cell.NumberFormat).Type & NOT_A_NUMBER:
                return None
        except Exception:
            pass
        return cell.getValue()

    def cells(self, block):
        r1, c1, r2, c2 = block
        sheet = self.sheet()
        formats = self.doc.getNumberFormats()
        rows = []
        for r in range(r1, r2 + 1):
            rows.append([self.value_of(sheet.getCellByPosition(c, r), formats)
                         for c in range(c1, c2 + 1)])
        return {"cells": rows}

    def xlsx_widths(self):
        # Excel's character unit as LibreOffice's own xlsx filter writes it:
        # the sheet is stored as xlsx once and its column list read back.
        if self.widths is not None:
            return self.widths
        out = os.path.join(self.scratch, "widths.xlsx")
        sheet = self.sheet()
        index = sheet.getRangeAddress().Sheet
        self.doc.storeToURL(uno.systemPathToFileUrl(out),
                            props(FilterName="Calc MS Excel 2007 XML", Overwrite=True))
        with zipfile.ZipFile(out) as z:
            book = ET.fromstring(z.read("xl/workbook.xml"))
            rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
            rid = book.find(XLSX + "sheets")[index].get(
                "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id")
            target = [r.get("Target") for r in rels if r.get("Id") == rid][0]
            ws = ET.fromstring(z.read("xl/" + target.lstrip("/").replace("xl/", "", 1)))
        os.remove(out)
        fmt = ws.find(XLSX + "sheetFormatPr")
        default = float(fmt.get("defaultColWidth", "8.43")) if fmt is not None else 8.43
        spans = []
        cols = ws.find(XLSX + "cols")
        for col in (cols if cols is not None else []):
            spans.append((int(col.get("min")), int(col.get("max")), float(col.get("width", default))))
        self.widths = (default, spans)
        return self.widths

    def column_widths(self, columns):
        default, spans = self.xlsx_widths()
        out = []
        for c in columns:
            w = default
            for lo, hi, width in spans:
                if lo <= c + 1 <= hi:
                    w = width
                    break
            out.append(w)
        return {"widths": out, "last": self.sheet().getColumns().getCount()}

    def row_heights(self, rows):
        rowset = self.sheet().getRows()
        return {"heights": [rowset.getByIndex(r).Height / CM * 72.0 for r in rows]}

    def frame(self, addresses):
        sheet = self.sheet()
        line = BorderLine2()
        line.LineStyle = 0  # com.sun.star.table.BorderLineStyle.SOLID
        line.OuterLineWidth = THIN
        line.Color = 0
        for a in addresses:
            cell = sheet.getCellRangeByName(a)
            cell.HoriJustify = uno.Enum("com.sun.star.table.CellHoriJustify", "CENTER")
            cell.VertJustify = 2  # com.sun.star.table.CellVertJustify2.CENTER
            cell.TopBorder = line
            cell.BottomBorder = line
            cell.LeftBorder = line
            cell.RightBorder = line
        return {}

    def page_setup(self, width_pt=None, height_pt=None):
        style = self.doc.getStyleFamilies().getByName("PageStyles").getByName(
            self.doc.getText().createTextCursor().PageStyleName)
        if width_pt is not None:
            style.LeftMargin = 0
            style.RightMargin = 0
            style.Width = int(round(width_pt / 72.0 * CM))
        if height_pt is not None:
            style.TopMargin = 0
            style.BottomMargin = 0
            style.Height = int(round(height_pt / 72.0 * CM))
        return {}

    def save_template(self, out):
        name = {"sheet": "calc8_template", "text": "writer8_template"}.get(self.kind())
        if name is None:
            raise RuntimeError("kind")
        self.doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(out)),
                            props(FilterName=name, Overwrite=True))
        return {}

    def export_pdf(self, out, cells=None):
        url = uno.systemPathToFileUrl(os.path.abspath(out))
        kind = self.kind()
        if kind == "sheet" and cells is not None:
            self.fit_page_to(cells)
        name = {"sheet": "calc_pdf_Export", "presentation": "impress_pdf_Export",
                "text": "writer_pdf_Export"}.get(kind, "writer_pdf_Export")
        self.doc.storeToURL(url, props(FilterName=name, Overwrite=True))
        return {}

    def fit_page_to(self, cells):
        # One PDF page holding exactly the cells at their own size, grid shown
        # as on screen.
        r1, c1, r2, c2 = cells
        sheet = self.sheet()
        width = sum(sheet.getColumns().getByIndex(c).Width for c in range(c1, c2 + 1))
        height = sum(sheet.getRows().getByIndex(r).Height for r in range(r1, r2 + 1))
        styles = self.doc.getStyleFamilies().getByName("PageStyles")
        style = styles.getByName(sheet.PageStyle)
        for k in ("LeftMargin", "RightMargin", "TopMargin", "BottomMargin"):
            setattr(style, k, 0)
        style.HeaderIsOn = False
        style.FooterIsOn = False
        style.PrintGrid = True
        style.PrintHeaders = False
        style.CenterHorizontally = False
        style.CenterVertically = False
        style.IsLandscape = False
        style.Width = max(width, 100)
        style.Height = max(height, 100)
        style.ScaleToPagesX = 1
        style.ScaleToPagesY = 1
        area = CellRangeAddress()
        area.Sheet = sheet.getRangeAddress().Sheet
        area.StartColumn, area.StartRow, area.EndColumn, area.EndRow = c1, r1, c2, r2
        sheet.setPrintAreas((area,))
        for i in range(self.doc.getSheets().getCount()):
            other = self.doc.getSheets().getByIndex(i)
            if other.getName() != sheet.getName():
                other.setPrintAreas(())


def main():
    if len(sys.argv) != 3:
        reply({"error": "usage"})
        return 2
    try:
        office = Office(sys.argv[1], sys.argv[2])
    except Exception:
        reply({"error": "start"})
        return 4
    reply({})
    try:
        for line in sys.stdin:
            try:
                req = json.loads(line)
                op = req.get("op")
                if op == "quit":
                    break
                if op == "open":
                    res = office.open(req["path"])
                elif op == "new_sheet":
                    res = office.new_sheet()
                elif op == "close":
                    res = office.close()
                elif op == "text_pages":
                    res = office.text_pages()
                elif op == "plain_text":
                    res = office.plain_text()
                elif op == "slides":
                    res = office.slides()
                elif op == "sheet_info":
                    res = office.sheet_info()
                elif op == "new_text":
                    res = office.new_text()
                elif op == "used_block":
                    res = office.used_block()
                elif op == "cells":
                    res = office.cells(req["block"])
                elif op == "column_widths":
                    res = office.column_widths(req["columns"])
                elif op == "row_heights":
                    res = office.row_heights(req["rows"])
                elif op == "frame":
                    res = office.frame(req["cells"])
                elif op == "page_setup":
                    res = office.page_setup(req.get("width"), req.get("height"))
                elif op == "save_template":
                    res = office.save_template(req["out"])
                elif op == "export_pdf":
                    res = office.export_pdf(req["out"], req.get("cells"))
                else:
                    res = {"error": "op"}
            except RuntimeError as e:
                res = {"error": str(e)}
            except Exception as e:
                res = {"error": "failed", "detail": type(e).__name__}
            reply(res)
    finally:
        office.quit()
    reply({"bye": True})
    return 0


if __name__ == "__main__":
    sys.exit(main())
