/*
 * Plays presentation files as slide shows over the window set by SetScreenWnd, from a dialog with
 * a list of files. Office and PDF work runs on a worker thread that owns Engine: the dialog posts
 * tasks through OnWorker, and answers return as queued calls on its own thread, so no locks are
 * needed. StartShow has the file exported to a PDF, from which slides are rendered as Turn asks
 * for them. m_show numbers the shows; EndShow raises it, and an answer that carries an older
 * number is dropped.
 */
#include "ltapp/editor/office/PlayPPT.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

#include "itempaint/OfficePages.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {

namespace {

// The show task's answer when the start of the private LibreOffice failed
// after Play had been pressed.
constexpr HRESULT kNotStarted = lt::office::E_NOTINSTALLED;

void NotInitialized() {
    lt::ui::ShellMessage m;
    m.text = QStringLiteral("PPT application was not initialized.");
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
}

}  // namespace

// Enlarges one side of the page until it has the window's proportions; neither side shrinks. A 720
// x 540 slide has ratio 0.75; for a 1920 x 1080 window (0.5625) the width becomes 540 / 0.5625 =
// 960. For a square window the height becomes 720 instead. If any size is zero or negative, the
// slide's own size comes back.
QSizeF FitSlidePage(QSizeF slidePt, QSize window) {
    // Single precision, as the presentation's page setup keeps it.
    float w = float(slidePt.width()), h = float(slidePt.height());
    if (window.width() <= 0 || window.height() <= 0 || w <= 0 || h <= 0) return slidePt;
    const float slideRatio = h / w;
    const float windowRatio = float(window.height()) / float(window.width());
    // Keeps the division below from giving a huge width: a window flatter than 1:1000 leaves the
    // page as it is.
    if (windowRatio > 0.001f) {
        if (windowRatio < slideRatio)
            w = h / windowRatio;
        else if (windowRatio > slideRatio)
            h = w * windowRatio;
    }
    return {double(w), double(h)};
}

// The frameless window the slides show in: black, the slide centred at its
// drawn size on white paper (slides without a background are white).
class CSlideShowWnd final : public QWidget {
public:
    explicit CSlideShowWnd(QWidget* owner)
        : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        // paintEvent fills the whole widget, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    // A null image leaves the window black. repaint draws before it returns, so the slide has been
    // painted by the time ShowCurrent emits SlideShown.
    void SetSlide(const QImage& slide, QSize drawSize) {
        m_slide = slide;
        m_drawSize = drawSize;
        repaint();
    }
    // Gets 1 for Page Down and -1 for Page Up. The mode is not consulted, so the keys turn pages
    // during an automatic show too. While unset, the keys go on to QWidget.
    std::function<void(int step)> onTurn;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_slide.isNull()) return;
        // Centres the slide: one drawn 1440 wide in a 1920 wide window starts at x = 240.
        const QRect target(QPoint((width() - m_drawSize.width()) / 2, (height() - m_drawSize.height()) / 2),
                           m_drawSize);
        p.fillRect(target, Qt::white);
        p.drawImage(target, m_slide);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (onTurn && e->key() == Qt::Key_PageDown)
            onTurn(1);
        else if (onTurn && e->key() == Qt::Key_PageUp)
            onTurn(-1);
        else
            QWidget::keyPressEvent(e);
    }

private:
    QImage m_slide;
    QSize m_drawSize;
};

// What the worker thread owns: the session's program and pipes belong to
// that thread, from creation to destruction.
struct CPlayPPT::Engine {
    // Receiver of the queued tasks. The constructor moves it to the worker thread, which is what
    // makes the tasks run there.
    QObject context;
    std::unique_ptr<lt::office::Session> session;
    QString pdf;   // the open show's slides; empty without one
    int show = 0;  // whose slides pdf holds
};

CPlayPPT::CPlayPPT(QWidget* parent)
    : QDialog(parent), m_thread(new QThread(this)), m_engine(std::make_unique<Engine>()) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_list = new QListWidget(this);
    lt::ui::SetControlId(m_list, kList);
    auto button = [this](const char* text, int id, void (CPlayPPT::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        // Otherwise Enter in the interval field would press one of these buttons, as push buttons
        // in a dialog are auto-default.
        b->setAutoDefault(false);
        lt::ui::SetControlId(b, id);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton* add = button("Add", kAdd, &CPlayPPT::OnAdd);
    QPushButton* remove = button("Delete", kDelete, &CPlayPPT::OnDelete);
    QPushButton* play = button("Play", kPlay, &CPlayPPT::OnPlay);
    QPushButton* stop = button("Stop", kStop, &CPlayPPT::OnStop);
    auto* automatic = new QRadioButton(QStringLiteral("Turn pages automatically"), this);
    auto* manual = new QRadioButton(QStringLiteral("Turn pages by hand"), this);
    lt::ui::SetControlId(automatic, kAutomatic);
    lt::ui::SetControlId(manual, kManual);
    m_mode = new QButtonGroup(this);
    // The group ids carry meaning: ShowCurrent starts the timer only while id 0 is checked.
    m_mode->addButton(automatic, 0);
    m_mode->addButton(manual, 1);
    automatic->setChecked(true);
    auto* intervalLabel = new QLabel(QStringLiteral("Seconds between pages"), this);
    lt::ui::SetControlId(intervalLabel, kIntervalLabel);
    m_intervalEdit = new QLineEdit(QStringLiteral("2"), this);
    lt::ui::SetControlId(m_intervalEdit, kInterval);
    m_fit = new QCheckBox(QStringLiteral("Fit the slides to the window"), this);
    lt::ui::SetControlId(m_fit, kFit);
    auto* hint = new QLabel(QStringLiteral("By hand, Page Down and Page Up turn the pages."), this);
    lt::ui::SetControlId(hint, kHint);
    hint->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 5, 2);
    grid->addWidget(add, 0, 2);
    grid->addWidget(remove, 1, 2);
    grid->addWidget(play, 2, 2);
    grid->addWidget(stop, 3, 2);
    grid->addWidget(automatic, 5, 0);
    grid->addWidget(intervalLabel, 5, 1);
    grid->addWidget(m_intervalEdit, 5, 2);
    grid->addWidget(manual, 6, 0);
    grid->addWidget(m_fit, 6, 1, 1, 2);
    grid->addWidget(hint, 7, 0, 1, 3);
    // Looks the buttons up by id and uses them untested, so the four of them must exist by now.
    SetPlaying(false);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Single shot, so a slide that is slow to render is not skipped: the timer starts again only
    // when ShowCurrent has put a slide up.
    m_advance.setSingleShot(true);
    connect(&m_advance, &QTimer::timeout, this, [this] { Turn(m_current + 1); });
    // moveToThread works only on an object without a parent, so context must not be given one.
    m_engine->context.moveToThread(m_thread);
    m_thread->start();
}

CPlayPPT::~CPlayPPT() {
    EndShow();
    OnWorker([e = m_engine.get()] {
        e->pdf.clear();
        e->session.reset();  // quits the program
    });
    m_thread->quit();
    // The tasks hold pointers to this dialog and its engine, so neither may go away before the
    // thread has ended.
    m_thread->wait();
}

// Returns at once. Tasks run one at a time in the order posted, so each may build on the engine
// state left by those before it. A task must not touch widgets or dialog members; it posts its
// result back to this instead.
template <class F>
void CPlayPPT::OnWorker(F&& task) {
    QMetaObject::invokeMethod(&m_engine->context, std::forward<F>(task), Qt::QueuedConnection);
}

void CPlayPPT::SetScreenWnd(QWindow* screenWnd) {
    m_screenWnd = screenWnd;
}

// Returns null for an unknown id. SetPlaying does not test for that, so it may only pass ids of
// buttons made in the constructor.
QPushButton* CPlayPPT::Button(int id) const {
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (lt::ui::ControlId(b) == id) return b;
    return nullptr;
}

QWidget* CPlayPPT::ShowWindow() const {
    return m_showWnd.get();
}

int CPlayPPT::ShownSlide() const {
    return m_shown;
}

void CPlayPPT::SetPlaying(bool playing) {
    for (int id : {kPlay, kAdd, kDelete}) Button(id)->setEnabled(!playing);
    Button(kStop)->setEnabled(playing);
}

// Takes the first chosen file and makes it current, so Play works without a selected row. Office
// is started along with the first file; a running or starting session is left alone, and a failed
// one is tried again at the next Add.
void CPlayPPT::OnAdd() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.title = lt::ui::LoadLangString(QStringLiteral("IDS_ADDPPT"));
    request.filter = QStringLiteral(
        "PowerPoint Files (*.ppt;*.pptx;*.pps;*.ppsx)|*.ppt;*.pptx;*.pps;*.ppsx|All File(*.*)|*.*||");
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    m_list->addItem(chosen.first());
    m_currentPath = chosen.first();
    if (m_office == Office::None || m_office == Office::Failed) StartOffice();
}

void CPlayPPT::StartOffice() {
    // Set before the task is posted, so that another Add in the meantime does not start a second
    // session.
    m_office = Office::Starting;
    OnWorker([this, e = m_engine.get()] {
        e->session = std::make_unique<lt::office::Session>();
        const HRESULT hr = e->session->Start(E_FAIL);
        // A null session is how the task in StartShow sees that the start failed.
        if (LT_FAILED(hr)) e->session.reset();
        QMetaObject::invokeMethod(
            this,
            [this, hr] {
                m_office = LT_SUCCEEDED(hr) ? Office::Running : Office::Failed;
                if (LT_FAILED(hr)) lt::ui::MessageByKey(QStringLiteral("IDS_CANNOT_START_PPT"));
            },
            Qt::QueuedConnection);
    });
}

void CPlayPPT::OnPlay() {
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_list->count()) m_currentPath = m_list->item(row)->text();
    if (m_currentPath.isEmpty()) return;
    // Office::Starting is let through: the task of StartShow queues behind the start, finds no
    // session if that failed and reports kNotStarted.
    if (m_office == Office::None || m_office == Office::Failed) {
        NotInitialized();
        return;
    }
    StartShow();
    SetPlaying(true);
}

void CPlayPPT::StartShow() {
    // Ends a show still running and gives the new one its number, so it must come before m_show is
    // copied below.
    EndShow();
    // "%d": leading digits count, anything else keeps the last interval.
    std::sscanf(m_intervalEdit->text().toLatin1().constData(), "%d", &m_interval);
    // Global coordinates, because the show window is a top-level window and not a child of the
    // screen window.
    const QRect target =
        m_screenWnd ? QRect(m_screenWnd->mapToGlobal(QPoint(0, 0)), m_screenWnd->size()) : QRect();
    m_showWnd = std::make_unique<CSlideShowWnd>(this);
    m_showWnd->onTurn = [this](int step) { Turn(std::max(0, m_current + step)); };
    m_showWnd->setGeometry(target);
    m_showWnd->show();
    m_showWnd->raise();
    m_showWnd->activateWindow();

    // Copied here on the dialog's thread, since the task may not read members or widgets from the
    // worker.
    const int show = m_show;
    const QString path = m_currentPath;
    const QSize window = target.size();
    const bool fit = m_fit->isChecked();
    OnWorker([this, e = m_engine.get(), show, path, window, fit] {
        HRESULT hr = kNotStarted;
        int count = 0;
        QSize draw;
        if (e->session) {
            // Read-only (the bridge opens every document so): the file is
            // never written back, and its macros never run.
            lt::office::DocKind kind = lt::office::DocKind::Other;
            hr = e->session->Open(path, &kind);
            if (LT_SUCCEEDED(hr)) {
                // Setting hr skips the count and the export, while CloseDocument still runs for
                // the opened file.
                if (kind != lt::office::DocKind::Presentation) hr = E_FAIL;
                const QString pdf = QDir(e->session->ScratchDir()).filePath(QStringLiteral("show.pdf"));
                // The export always uses the same file name, so the old slides are given up first.
                // After a failure pdf stays empty and no slide is rendered from it.
                e->pdf.clear();
                if (LT_SUCCEEDED(hr)) hr = e->session->SlideCount(&count);
                if (LT_SUCCEEDED(hr)) hr = e->session->ExportPdf(pdf);
                e->session->CloseDocument();
                // At 72 dpi a slide's pixels are its points.
                const QSizeF slide = LT_SUCCEEDED(hr) ? QSizeF(RenderPdfPage(pdf, 0, 72).size()) : QSizeF();
                // A presentation without slides, or one whose first page does not render, counts
                // as a failed open.
                if (count < 1 || slide.isEmpty()) hr = E_FAIL;
                if (LT_SUCCEEDED(hr)) {
                    e->pdf = pdf;
                    e->show = show;
                    // A 720 x 540 slide in a 1920 x 1080 window is drawn at 1440 x 1080 with black
                    // at the sides. With fit its page becomes 960 x 540, which scales to the full
                    // 1920 x 1080.
                    const QSizeF page = fit ? FitSlidePage(slide, window) : slide;
                    draw = page.scaled(QSizeF(window), Qt::KeepAspectRatio).toSize();
                }
            }
        }
        QMetaObject::invokeMethod(
            this, [this, show, hr, count, draw] { ShowOpened(show, hr, count, draw); }, Qt::QueuedConnection);
    });
}

void CPlayPPT::ShowOpened(int show, HRESULT hr, int count, QSize drawSize) {
    // The show was stopped or replaced while its file was being opened, so this answer no longer
    // concerns the dialog.
    if (show != m_show) return;
    if (LT_FAILED(hr)) {
        EndShow();
        SetPlaying(false);
        if (hr == kNotStarted)
            NotInitialized();
        else
            lt::ui::MessageByKey(QStringLiteral("IDS_PPT_OPENFAIL"));
        return;
    }
    // Until this is set Turn returns at once, so page keys pressed while the file opens have no
    // effect.
    m_slideCount = count;
    m_drawSize = drawSize;
    Turn(0);
}

void CPlayPPT::Turn(int index) {
    if (!m_showWnd || m_slideCount < 1) return;
    // m_slideCount itself is a valid position, the black end: with 10 slides, index 9 is the last
    // slide and 10 is black. Page Down there stays at 10, and Page Up returns to 9.
    m_current = std::clamp(index, 0, m_slideCount);
    // Only the slide shown and its neighbours are kept: a long presentation
    // at a wall's size would not fit in memory.
    for (auto it = m_slides.begin(); it != m_slides.end();)
        it = std::abs(it->first - m_current) > 1 ? m_slides.erase(it) : std::next(it);
    // Requested first, so the worker renders the slide to be shown before its neighbours; the next
    // one comes ahead of the previous.
    RequestSlide(m_current);
    RequestSlide(m_current + 1);
    RequestSlide(m_current - 1);
    ShowCurrent();
}

// Indexes outside the show are ignored, so Turn can ask for both neighbours without testing.
// m_pending keeps a slide that is still being rendered from being queued twice.
void CPlayPPT::RequestSlide(int index) {
    if (index < 0 || index >= m_slideCount || m_slides.count(index) || m_pending.count(index)) return;
    m_pending.insert(index);
    const int show = m_show;
    const QSize draw = m_drawSize;
    OnWorker([this, e = m_engine.get(), show, index, draw] {
        QImage image;
        // When the show has ended, or another has replaced its PDF, nothing is rendered. The task
        // still answers, and SlideRendered drops the result by its number.
        if (!e->pdf.isEmpty() && e->show == show && !draw.isEmpty()) {
            // Rendered at the larger scale the page needs, then stretched into
            // the drawn page, whatever the slide's own size.
            const QSize pt = RenderPdfPage(e->pdf, index, 72).size();
            if (!pt.isEmpty()) {
                // For a 720 x 540 slide drawn at 1920 x 1080 the scales are 2.67 and 2, so it
                // renders at 192 dpi as 1920 x 1440 and is then squeezed to 1080 high.
                const double dpi =
                    72.0 * std::max(double(draw.width()) / pt.width(), double(draw.height()) / pt.height());
                image = RenderPdfPage(e->pdf, index, dpi);
                if (!image.isNull() && image.size() != draw)
                    image = image.scaled(draw, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
        QMetaObject::invokeMethod(
            this, [this, show, index, image] { SlideRendered(show, index, image); }, Qt::QueuedConnection);
    });
}

void CPlayPPT::SlideRendered(int show, int index, const QImage& image) {
    // Tested before m_pending is touched: the same index may be pending for the new show, and
    // erasing it would allow a second request.
    if (show != m_show) return;
    m_pending.erase(index);
    // The show has moved on in the meantime. Storing the slide would exceed the three that Turn
    // keeps; it is requested again when needed.
    if (std::abs(index - m_current) > 1) return;
    m_slides[index] = image;
    if (index == m_current) ShowCurrent();
}

// Needs an open show window. Turn tests for it, and a slide that passes the number test in
// SlideRendered belongs to a show that still has one.
void CPlayPPT::ShowCurrent() {
    if (m_current == m_slideCount) {
        // Black after the last slide, until Stop.
        m_advance.stop();
        m_showWnd->SetSlide(QImage(), m_drawSize);
    } else {
        const auto it = m_slides.find(m_current);
        // Until then the window keeps what it showed before, and m_shown stays behind m_current.
        if (it == m_slides.end()) return;  // shown when it arrives
        m_showWnd->SetSlide(it->second, m_drawSize);
        // The last slide is timed as well: its timeout turns to the black end, where no timer is
        // started.
        if (m_mode->checkedId() == 0) {
            // Each slide stays its interval from when it appeared.
            const int64_t ms = int64_t(uint32_t(m_interval)) * 1000;
            // 2 seconds give 2000 ms. The timer takes an int, so 3000000 seconds are cut to
            // INT_MAX, about 24.8 days. A negative interval becomes a large unsigned number and is
            // cut the same way.
            m_advance.start(int(std::min<int64_t>(ms, INT_MAX)));
        }
    }
    m_shown = m_current;
    emit SlideShown(m_current);
}

// May be called with no show running, as StartShow and the destructor do. Raising the number voids
// the answers still on their way, so the slide state can be cleared at once. The PDF name belongs
// to the worker and is cleared there, after the tasks already queued.
void CPlayPPT::EndShow() {
    ++m_show;
    m_advance.stop();
    m_showWnd.reset();
    m_slides.clear();
    m_pending.clear();
    m_slideCount = 0;
    m_current = -1;
    m_shown = -1;
    OnWorker([e = m_engine.get()] { e->pdf.clear(); });
}

void CPlayPPT::OnStop() {
    SetPlaying(false);
    EndShow();
}

void CPlayPPT::OnDelete() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count()) return;
    // takeItem gives up ownership of the item, so it is deleted here; its text is still needed for
    // the comparison below.
    const std::unique_ptr<QListWidgetItem> removed(m_list->takeItem(row));
    // Compared by path and not by row: when a file is listed twice, deleting either entry clears
    // the current path.
    if (!m_currentPath.isEmpty() && m_currentPath == removed->text()) {
        EndShow();
        m_currentPath.clear();
        SetPlaying(false);
    }
}

// Blocks until the dialog closes. Leaving the function then destroys it, which ends the show and
// waits for the worker thread.
void PlayPresentations(QWidget* parent, QWindow* screenWnd) {
    CPlayPPT dialog(parent);
    dialog.SetScreenWnd(screenWnd);
    dialog.exec();
}

}  // namespace lt::editor
