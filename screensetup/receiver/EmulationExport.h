// The developer export of the settings dialog: the parameter set as the
// frames a receiving card's logic receives, written as the assignment lines
// of a simulation bench into the template "data_emu.txt" at its markers,
// giving "data_emu.vhd" (both in the program folder).
#pragma once

#include <QByteArray>
#include <QString>

class CHWParamReceiver;

namespace lt::screensetup {

// The output's text for a template's lines; status the first failing pack
// builder's code (then the text is empty), else 0.
QString BuildEmulationText(CHWParamReceiver& param, const QStringList& templateLines, int& status);
// 0, E_FAIL without a set, -2 no template, -3 the output not written (the
// old output is then kept), or a pack builder's code.
int ExportEmulationFile(CHWParamReceiver* param, const QString& folder);

}  // namespace lt::screensetup
