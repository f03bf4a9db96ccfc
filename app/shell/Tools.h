// The outside programs of the Tools menu, the help file and the program's
// own restart.
#pragma once

#include <QString>
#include <QStringList>

namespace lt::shell {

// The program and its arguments of a tool ("Paint", "WordPad", "Calculator",
// "PowerPoint") from section "Tools" of data/defaults.ini: words split as a
// command line is (double quotes group, a quote inside them is written
// three times), never handed to a shell. Empty when the entry is.
QStringList ToolArguments(const QString& tool);
// Starts the tool detached; false when it has no entry or cannot start.
bool StartTool(const QString& tool);

// The help file of a language index: Chinese for 1, else English.
QString HelpFilePath(int32_t languageIndex);

// Starts the running executable anew and ends this process with 0 once its
// event loop turns; tests put another in its place.
using RestartEntry = void (*)();
RestartEntry& RestartEntryPoint();

}  // namespace lt::shell
