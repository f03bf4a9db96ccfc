// Which LibreOffice and which Python the Office bridge runs, and whether a
// LibreOffice module is installed. Nothing here starts a program or links
// Poppler, so the editor may ask without loading the bridge.
#pragma once

#include <QtCore/QString>

namespace lt::office {

// The LibreOffice program ("soffice", looked up on PATH unless a path) and
// the Python interpreter that has the UNO bindings. Process-wide; an empty
// text restores the default.
void SetOfficeProgram(const QString& program);
void SetPythonProgram(const QString& program);
QString OfficeProgram();
QString PythonProgram();

// The program's full path, or empty when nothing executable answers to it.
QString ResolveProgram(const QString& program);

// Whether the program of an Office ProgID can open its documents:
// "Excel.Application" needs LibreOffice with Calc, "Word.Application" with
// Writer, "PowerPoint.Application" with Impress. A module counts as
// installed when its configuration layer lies in the installation's
// registry folder, which is how LibreOffice itself tells its modules. Any
// other ProgID is not installed.
bool IsOfficeServerInstalled(const QString& progId);

}  // namespace lt::office
