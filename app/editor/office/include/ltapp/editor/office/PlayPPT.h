// The presentation player: a list of presentation files played one at a time
// as a slide show exactly over the first screen window. A private headless
// LibreOffice (started at the first Add, quit when the dialog closes) opens
// each file read-only and exports it to PDF; Poppler renders the slides at
// the window's size. Both run on the dialog's own worker thread, so the
// dialog's loop keeps turning. Transitions and animations are not played.
// Interface thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "lt/hresult.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;
class QWindow;

namespace lt::editor {

// The page in points each slide is stretched into when the show fits the
// window: the slide's page widened or heightened to the window's
// proportions. Unchanged on equal proportions, for a window no higher than
// a thousandth of its width, and for an empty window.
QSizeF FitSlidePage(QSizeF slidePt, QSize window);

class CSlideShowWnd;

// Dialog 267.
class CPlayPPT final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 267;
    static constexpr int kList = 1061;
    static constexpr int kAdd = 1374;
    static constexpr int kDelete = 1375;
    static constexpr int kPlay = 1070;
    static constexpr int kStop = 1060;
    static constexpr int kAutomatic = 1029;
    static constexpr int kManual = 1030;
    static constexpr int kIntervalLabel = 1946;
    static constexpr int kInterval = 1947;
    static constexpr int kFit = 1812;
    static constexpr int kHint = 1486;

    explicit CPlayPPT(QWidget* parent = nullptr);
    // Ends a running show and quits the private LibreOffice.
    ~CPlayPPT() override;

    // The window whose screen rectangle the show covers; not owned.
    void SetScreenWnd(QWindow* screenWnd);

    void OnAdd();
    void OnPlay();
    void OnStop();
    void OnDelete();

    QListWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    // The show's window while a show runs, else null.
    QWidget* ShowWindow() const;
    // The slide the show window shows, from 0; the slide count once the
    // window is black after the last; -1 before the first slide shows.
    int ShownSlide() const;
    int SlideCount() const { return m_slideCount; }
    // Whether the private LibreOffice is up (its start runs on the worker).
    bool IsOfficeStarted() const { return m_office == Office::Running; }
    bool IsOfficeStarting() const { return m_office == Office::Starting; }

signals:
    // A slide (or, at the count, the black end) became visible.
    void SlideShown(int index);

private:
    enum class Office { None, Starting, Running, Failed };
    struct Engine;

    // Runs task on the worker thread, in order with the ones before.
    template <class F>
    void OnWorker(F&& task);
    void StartOffice();
    void StartShow();
    void EndShow();
    void ShowOpened(int show, HRESULT hr, int count, QSize drawSize);
    void SlideRendered(int show, int index, const QImage& image);
    void Turn(int index);
    void RequestSlide(int index);
    void ShowCurrent();
    void SetPlaying(bool playing);

    QWindow* m_screenWnd = nullptr;
    QListWidget* m_list;
    QButtonGroup* m_mode;
    QLineEdit* m_intervalEdit;
    QCheckBox* m_fit;
    int32_t m_interval = 2;
    QString m_currentPath;

    QThread* m_thread;
    std::unique_ptr<Engine> m_engine;  // the worker's alone
    Office m_office = Office::None;

    // The running show; a new number makes late answers of an ended one stale.
    int m_show = 0;
    std::unique_ptr<CSlideShowWnd> m_showWnd;
    int m_slideCount = 0;
    QSize m_drawSize;
    int m_current = -1;
    int m_shown = -1;
    std::map<int, QImage> m_slides;
    std::set<int> m_pending;
    QTimer m_advance;
};

// The main window's presentation command: the dialog over screenWnd, modal.
void PlayPresentations(QWidget* parent, QWindow* screenWnd);

}  // namespace lt::editor
