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
import zipfile

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.table import CellRangeAddress
except Exception:  # no UNO bindings: LibreOffice is not installed
    sys.stdout.write(json.dumps({"error": "nouno"}) + "\n")
    sys.exit(3)

NEVER_EXECUTE = 0  # com.sun.star.document.MacroExecMode
NO_UPDATE = 0      # com.sun.star.document.UpdateDocMode
CM = 2540.0        # hundredths of a millimetre per inch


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
        if self.doc is not None:
            self.doc.close(True)
            self.doc = None
        return {}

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
                elif op == "slides":
                    res = office.slides()
                elif op == "sheet_info":
                    res = office.sheet_info()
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
