/*
 * Edits a notice that lives in its own file and plays over the programs. The constructor loads or
 * creates the notice, fits it to its screen, hands its text to the embedded page and only then
 * starts to listen for changes. Text changes arrive as a bus message and typed rectangle values
 * directly, and both end in SaveAndNotify. The disabled Play button is the only record that the
 * notice is playing. m_current refers to the caller's own pointer, so replacing or clearing it
 * here does so for the caller as well.
 */
#include "NotifyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Numbered.h"
#include "OverlayLayout.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/ui/LangText.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvCardsInfo.h"

namespace lt::editor {

namespace {

// Goes with the show, change and remove messages alike; they must agree on it to mean the same
// overlay.
constexpr int32_t kOverlayNotice = 100;
// The text page's change (wParam: property name or 0) to the notice editor.
constexpr uint32_t kMsgNoticeTextChanged = 1292;
// A notice plays until it is stopped: these play-time controls of the text
// page never show.
constexpr int kPlayTimeControls[] = {CSingleTxtDlg::kPlayGroup,   CSingleTxtDlg::kByTime,
                                     CSingleTxtDlg::kByCount,     CSingleTxtDlg::kPlayLength,
                                     CSingleTxtDlg::kRepeatCount, CSingleTxtDlg::kPlayLengthUnit,
                                     CSingleTxtDlg::kRepeatUnit};

// Searches the whole tree below parent and answers the first match, or null, which callers have to
// test.
QWidget* ChildById(QWidget* parent, int id) {
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (lt::ui::ControlId(w) == id) return w;
    return nullptr;
}

bool IsFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

}  // namespace

CNotifySingleTxt::CNotifySingleTxt(QObject* receiver, QWidget* parent)
    : CSingleTxtDlg(parent), m_receiver(receiver) {
    // After the page's own handler, which shows the scroll controls again.
    if (auto* scroll = qobject_cast<QCheckBox*>(ChildById(this, kScroll)))
        connect(scroll, &QCheckBox::clicked, this, [this] { HidePlayTime(); });
}

// Inside this destructor the call still resolves to this class's CommitChange, so the receiver
// must be alive and listening. CNotifyDlg sees to that by deleting the page first.
CNotifySingleTxt::~CNotifySingleTxt() {
    // The page's own destructor would report a pending change to the main
    // window: it goes to the editor while this part still lives.
    if (ChangePending()) CommitChange(QString());
}

// The default text is set before SetNode so that the page shows it. The play-time controls are
// hidden after SetNode, which may have shown them again. A null text gives the page a null node.
void CNotifySingleTxt::SetNotice(ISingleLineText* text) {
    lt::ComPtr<IPrjNode> node;
    if (text) {
        if (text->GetText().isEmpty())
            text->SetText(lt::ui::LoadLangString(QStringLiteral("LedZk4_Notify_Msg")));
        text->QueryInterface(IID_IPrjNode, node.PutVoid());
    }
    SetNode(node.Get());
    HidePlayTime();
}

// The base class version is not called, which keeps the change away from the main window. The
// result is the receiver's answer; CNotifyDlg's listener returns 0, which is S_OK.
HRESULT CNotifySingleTxt::CommitChange(const QString& name) {
    SettleChange();
    if (!m_receiver) return S_OK;
    return HRESULT(lt::MessageBus::Send(m_receiver, kMsgNoticeTextChanged, uintptr_t(NameParam(name)), 0));
}

// Answers S_FALSE when there is nothing to open, be it typed text, a missing file or a folder, and
// E_FAIL only when opening an existing file did not work.
HRESULT CNotifySingleTxt::OpenContentEditor() {
    lt::ComPtr<ISingleLineText> text;
    lt::ComPtr<IFileItem> file;
    lt::ComPtr<IFileSource> source;
    IPrjNode* node = Node();
    if (!node || LT_FAILED(node->QueryInterface(IID_ISingleLineText, text.PutVoid())) || !text ||
        !text->GetIsFromFile())
        return S_FALSE;
    if (LT_FAILED(node->QueryInterface(IID_IFileItem, file.PutVoid())) || !file ||
        LT_FAILED(file->GetFileSource(source.Put())) || !source)
        return S_FALSE;
    const QString path = source->GetFilePath();
    if (!IsFile(path)) return S_FALSE;
    const QUrl url = QUrl::fromLocalFile(path);
    return (m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url)) ? S_OK : E_FAIL;
}

void CNotifySingleTxt::HidePlayTime() {
    for (int id : kPlayTimeControls)
        if (QWidget* w = ChildById(this, id)) w->hide();
}

CNotifyDlg::CNotifyDlg(const CRcvCardsInfo& screens, lt::ComPtr<INotifyData>& current, QWidget* parent)
    : QDialog(parent), m_screens(screens), m_current(current) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_play = Numbered(new QPushButton(this), kPlay);
    m_stop = Numbered(new QPushButton(this), kStop);
    m_stop->setEnabled(false);
    m_screenLabel = Numbered(new QLabel(this), kScreenLabel);
    m_screenList = Numbered(new QComboBox(this), kScreenList);
    static constexpr int kRectIds[] = {kX, kY, kWidth, kHeight};
    static constexpr int kRectLabels[] = {1553, 1554, 1555, 1556};
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_screenLabel, 0, 0);
    grid->addWidget(m_screenList, 0, 1);
    grid->addWidget(m_play, 0, 6);
    grid->addWidget(m_stop, 0, 7);
    // Each field takes a label and an edit column: i = 2, the width, lands in columns 4 and 5.
    // Four pairs make the eight columns the text page spans below.
    for (int i = 0; i < 4; ++i) {
        m_rect[i] = Numbered(DigitsEdit(this), kRectIds[i]);
        grid->addWidget(Numbered(new QLabel(this), kRectLabels[i]), 1, 2 * i);
        grid->addWidget(m_rect[i], 1, 2 * i + 1);
    }
    // The place the text page fills; the page itself lies in its cell.
    m_pagePlace = Numbered(new QFrame(this), kPagePlace);
    m_pagePlace->hide();
    m_page = new CNotifySingleTxt(this, this);
    grid->addWidget(m_page, 2, 0, 1, 8);

    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // Entry 0 stands before the numbered screens, so LED1 has index 1 and the combo's index equals
    // the notice's screen number.
    m_screenList->addItem(lt::ui::LoadLangString(QStringLiteral("LedZk4_Commen_ScrnNum")));
    for (int n = 1; n <= m_screens.GetScrnInfoCount(); ++n)
        m_screenList->addItem(QStringLiteral("LED%1").arg(n));

    // LayOutNotice needs the region that LoadOrCreate obtains, so the two cannot change places.
    LoadOrCreate();
    LayOutNotice();
    const int32_t screenNum = m_current ? m_current->GetScreenNum() : 0;
    // With two screens the list has three entries, so a stored number of 3 fails the test and
    // entry 0 is shown.
    m_screenList->setCurrentIndex(screenNum >= 0 && screenNum < m_screenList->count() ? screenNum : 0);
    lt::ComPtr<ISingleLineText> text;
    if (m_current) m_current->GetText(text.Put());
    m_page->SetNotice(text.Get());
    m_page->show();

    // Registered after SetNotice, so a message sent while the page was being filled finds no
    // handler here and writes no file.
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
        if (message == kMsgNoticeTextChanged) SaveAndNotify(NameOfParam(intptr_t(wParam)));
        return 0;
    });
    connect(m_play, &QPushButton::clicked, this, &CNotifyDlg::OnPlay);
    connect(m_stop, &QPushButton::clicked, this, &CNotifyDlg::OnStop);
    connect(m_screenList, &QComboBox::activated, this, [this](int index) {
        if (m_current && index >= 0) m_current->SetScreenNum(index);
    });
    for (int i = 0; i < 4; ++i)
        connect(m_rect[i], &QLineEdit::textEdited, this, [this, i] { OnRectEdited(i); });
}

// The order matters. The page goes first, while the listener and m_current still exist, so a
// pending change is saved. The overlay is removed before the pointers are cleared, because the
// main window plays the notice that m_current holds.
CNotifyDlg::~CNotifyDlg() {
    // The page reports a pending change to this editor as it goes.
    delete m_page;
    m_page = nullptr;
    lt::MessageBus::Forget(this);
    SendToMainWindow(kMsgRemoveOverlay, kOverlayNotice, 0);
    m_region = nullptr;
    m_current = nullptr;
}

QString CNotifyDlg::FilePath() {
    return GetModuleFolder() + QStringLiteral("notify.cnt");
}

// A failed load may leave the object half filled, so a fresh one replaces it. The region is
// queried last because it must belong to the object that was finally kept. If creation fails, both
// pointers stay null and the other methods return early.
void CNotifyDlg::LoadOrCreate() {
    m_current = nullptr;
    Prj_CreateNotifyData(m_current.Put());
    if (m_current && IsFile(FilePath())) {
        // A file without the text item is as broken as an unreadable one.
        lt::ComPtr<ISingleLineText> text;
        if (LT_FAILED(LoadNotify(m_current.Get(), FilePath())) || LT_FAILED(m_current->GetText(text.Put())) ||
            !text) {
            m_current = nullptr;
            Prj_CreateNotifyData(m_current.Put());
        }
    }
    m_region = nullptr;
    if (m_current) m_current->QueryInterface(IID_IRegion, m_region.PutVoid());
}

// With no screen at all the stored rectangle stays unchanged, but it is still shown.
void CNotifyDlg::LayOutNotice() {
    if (!m_region || !m_current) return;
    const CScrnInfo* screen = m_screens.GetScrnInfo(OverlayScreenIndex(m_current->GetScreenNum()));
    // A screen that is gone: the notice goes onto the first one.
    if (!screen) screen = m_screens.GetScrnInfo(0);
    if (screen) {
        const SRegionRect r = NoticeBand(screen->GetWidth(), screen->GetHeight(), m_region->GetRect());
        m_region->SetRect(r.X, r.Y, r.Width, r.Height);
    }
    ShowRect();
}

// Without a region the four fields show 0. The order of the values has to match the ids given to
// m_rect in the constructor.
void CNotifyDlg::ShowRect() {
    const SRegionRect r = m_region ? m_region->GetRect() : SRegionRect{};
    const int32_t values[] = {r.X, r.Y, r.Width, r.Height};
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker quiet(m_rect[i]);
        m_rect[i]->setText(QString::number(values[i]));
    }
}

// The file is written whether or not the notice plays. Only a playing notice, recognised by the
// disabled Play button, is reported to the main window.
void CNotifyDlg::SaveAndNotify(const QString& name) {
    if (!m_current) return;
    SaveNotify(m_current.Get(), FilePath());
    if (!m_play->isEnabled()) PostToMainWindow(kMsgOverlayChanged, kOverlayNotice, name);
}

// An answer of -1 means the overlay was not shown, and the buttons stay as they are. While the
// notice plays the screen list is locked, so its screen can only be changed after a stop.
void CNotifyDlg::OnPlay() {
    if (SendToMainWindow(kMsgShowOverlay, kOverlayNotice, 0) == -1) return;
    m_play->setEnabled(false);
    m_screenLabel->setEnabled(false);
    m_screenList->setEnabled(false);
    m_stop->setEnabled(true);
}

void CNotifyDlg::OnStop() {
    SendToMainWindow(kMsgRemoveOverlay, kOverlayNotice, 0);
    m_play->setEnabled(true);
    m_screenLabel->setEnabled(true);
    m_screenList->setEnabled(true);
    m_stop->setEnabled(false);
}

// Runs at each keystroke: typing 12 saves first 1 and then 12. An emptied field or a lone minus
// sign is no number, so the region keeps its last value.
void CNotifyDlg::OnRectEdited(int which) {
    if (!m_region) return;
    bool ok = false;
    const int32_t value = m_rect[which]->text().toInt(&ok);
    if (!ok) return;
    SRegionRect r = m_region->GetRect();
    // Same order as m_rect, so which = 2 changes the width and leaves the other three as read from
    // the region.
    int32_t* fields[] = {&r.X, &r.Y, &r.Width, &r.Height};
    *fields[which] = value;
    m_region->SetRect(r.X, r.Y, r.Width, r.Height);
    SaveAndNotify(QString());
}

}  // namespace lt::editor
