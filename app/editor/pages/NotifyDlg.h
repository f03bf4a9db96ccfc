// The notice editor: a line of text laid over the playing programs without
// touching the project, kept in "notify.cnt" in the program folder so that
// the last notice comes back. The text has every setting of a single-line
// text item; the editor plays and stops it through the main window.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

#include "SingleTxtDlg.h"
#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

class CRcvCardsInfo;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lt::editor {

// The single-line text page inside the notice editor: its changes go to
// the editor (1292) instead of the main window, and a notice plays until it
// is stopped, so the play-time controls never show.
class CNotifySingleTxt : public CSingleTxtDlg {
    Q_OBJECT
public:
    // receiver: the notice editor, told of every change.
    CNotifySingleTxt(QObject* receiver, QWidget* parent);
    ~CNotifySingleTxt() override;

    // The desktop's open verb for the text's file; empty: QDesktopServices.
    void SetOpenUrl(std::function<bool(const QUrl&)> open) { m_openUrl = std::move(open); }

    // Takes the notice's text item; an empty text becomes the default notice.
    void SetNotice(ISingleLineText* text);
    HRESULT CommitChange(const QString& name) override;
    // Opens the text's file with the desktop, when it comes from one that exists.
    HRESULT OpenContentEditor() override;

private:
    void HidePlayTime();

    QObject* m_receiver;
    std::function<bool(const QUrl&)> m_openUrl;
};

class CNotifyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kDialogId = 342;
    enum : int {
        kPlay = 1760,
        kStop = 1761,
        kScreenLabel = 1762,
        kScreenList = 1763,
        kX = 1549,
        kY = 1550,
        kWidth = 1551,
        kHeight = 1552,
        kPagePlace = 1809,
    };

    // screens: the screen windows' screens; current: the process-wide notice
    // that the main window plays, set while the editor lives.
    CNotifyDlg(const CRcvCardsInfo& screens, lt::ComPtr<INotifyData>& current, QWidget* parent = nullptr);
    // Stops the notice on the programs and lets go of it.
    ~CNotifyDlg() override;

    // Writes the notice; while it plays the main window takes the change
    // (1286, name; a null name restarts it).
    virtual void SaveAndNotify(const QString& name);

    CNotifySingleTxt* TextPage() const { return m_page; }
    static QString FilePath();

private:
    void LoadOrCreate();
    void LayOutNotice();
    void ShowRect();
    void OnPlay();
    void OnStop();
    void OnRectEdited(int which);

    const CRcvCardsInfo& m_screens;
    lt::ComPtr<INotifyData>& m_current;
    lt::ComPtr<IRegion> m_region;
    QPushButton* m_play;
    QPushButton* m_stop;
    QLabel* m_screenLabel;
    QComboBox* m_screenList;
    QLineEdit* m_rect[4];
    QFrame* m_pagePlace;
    CNotifySingleTxt* m_page = nullptr;
};

}  // namespace lt::editor
