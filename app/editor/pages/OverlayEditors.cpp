/*
 * Runs each overlay's editor as a modal dialog; the result of exec is dropped, so callers are not
 * told how it was closed.
 */
#include "ltapp/editor/pages/OverlayEditors.h"

#include "NotifyDlg.h"
#include "ScoreDlg.h"

namespace lt::editor {

void RunNoticeEditor(QWidget* parent, const CRcvCardsInfo& screens, lt::ComPtr<INotifyData>& current) {
    CNotifyDlg dialog(screens, current, parent);
    dialog.exec();
}

void RunScoreEditor(QWidget* parent, const CRcvCardsInfo& screens, lt::ComPtr<IScoreData>& current) {
    CScoreDlg dialog(screens, current, parent);
    dialog.exec();
}

}  // namespace lt::editor
