// What the calibration library keeps for the life of the process: its text
// table, the settings it was handed, its show source, and the makers of its
// two tools' dialogs.
#pragma once

#include <QString>

#include "ShowSource.h"
#include "zk4common/Language.h"

class CZk4Config;
class IHueTuneCallbacker;

namespace lt::huetune {

constexpr int kChromaDialogId = 2000;
constexpr int kManualDialogId = 9017;
constexpr int kRegionDialogId = 2025;

CLanguage& Language();
CZk4Config* Config();
void SetConfig(CZk4Config* config);
CHueTuneShowSource& ShowSource();

// The text of key in the library's table; formatted for texts used as
// formats (a conversion without its argument stays as written).
QString Text(const QString& key);
QString FormatText(const QString& key, std::initializer_list<CLanguage::Arg> args);

// Builds a tool's dialog over the callback and runs it modally; a tool
// whose window cannot be made just returns.
using ToolRunner = void (*)(IHueTuneCallbacker* callback);
// The runner of template kChromaDialogId or kManualDialogId (null until the
// dialogs set theirs: the export then opens nothing).
ToolRunner& ToolMaker(int templateId);

}  // namespace lt::huetune
