// The notice and score-board editors as the main window's commands open
// them: modal over parent, on the screens of the screen windows, each
// holding the main window's current notice or board while it runs.
#pragma once

#include "lt/unknown.h"

class CRcvCardsInfo;
class QWidget;
struct INotifyData;
struct IScoreData;

namespace lt::editor {

void RunNoticeEditor(QWidget* parent, const CRcvCardsInfo& screens, lt::ComPtr<INotifyData>& current);
void RunScoreEditor(QWidget* parent, const CRcvCardsInfo& screens, lt::ComPtr<IScoreData>& current);

}  // namespace lt::editor
