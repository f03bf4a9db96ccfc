# Reads back what a handed-over Office template holds, through LibreOffice's
# own UNO, for the Excel and Word tool tests. argv: template, profile folder,
# then cell names for a spreadsheet. Prints one JSON object.
import json
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def line(b):
    return {"style": b.LineStyle, "width": b.OuterLineWidth, "inner": b.InnerLineWidth, "color": b.Color}


path, profile = sys.argv[1], sys.argv[2]
pipe = "lt_read_%d" % os.getpid()
proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nolockcheck",
                         "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
                         "--accept=pipe,name=%s;urp;" % pipe],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
deadline = time.time() + 120
while True:
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except NoConnectException:
        if time.time() > deadline:
            raise
        time.sleep(0.2)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                   (prop("Hidden", True), prop("AsTemplate", False)))
out = {}
if doc.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
    sheet = doc.getSheets().getByIndex(0)
    for name in sys.argv[3:]:
        c = sheet.getCellRangeByName(name)
        out[name] = {"hori": c.HoriJustify.value, "vert": c.VertJustify,
                     "top": line(c.TopBorder), "bottom": line(c.BottomBorder),
                     "left": line(c.LeftBorder), "right": line(c.RightBorder)}
else:
    style = doc.getStyleFamilies().getByName("PageStyles").getByName(
        doc.getText().createTextCursor().PageStyleName)
    out = {"width": style.Width, "height": style.Height, "left": style.LeftMargin,
           "right": style.RightMargin, "top": style.TopMargin, "bottom": style.BottomMargin}
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
proc.wait(60)
print(json.dumps(out))
