/*
 * Edits an item that runs a program: its path, its parameters, the title of the window to show and
 * the four cuts. SetNode loads the stored values, but the window titles wait for kMsgAfterSelect,
 * when FillTitles asks the main window for handles and reads each title through XWin. Title and
 * cut edits are written at once, the parameters only on their button, and the path after a file
 * has been chosen.
 */
#include "ExeItemPropertyDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "Numbered.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltplatform/xwin/XWin.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {

namespace {

// In the order of the cut fields: left, top, right, bottom.
constexpr int kCutIds[4] = {CExeItemPropertyDlg::kLeftCut, CExeItemPropertyDlg::kTopCut,
                            CExeItemPropertyDlg::kRightCut, CExeItemPropertyDlg::kBottomCut};
// Index for index with kCutIds, m_cut and the cases in OnCut; reordering one means reordering all
// of them.
const char* const kCutNames[4] = {"LeftCut", "TopCut", "RightCut", "BottomCut"};

}  // namespace

CExeItemPropertyDlg::CExeItemPropertyDlg(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    m_path = ReadOnlyEdit(this, kPath);
    m_choose = Numbered(new QPushButton(this), kChoose);
    m_param = Numbered(new QLineEdit(this), kParam);
    m_applyParam = Numbered(new QPushButton(this), kApplyParam);
    m_title = Numbered(new QComboBox(this), kTitle);
    m_title->setEditable(true);
    // Keeps typed text out of the list, which holds only titles of windows found running.
    m_title->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < 4; ++i) m_cut[i] = Numbered(DigitsEdit(this), kCutIds[i]);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_path, 0, 0, 1, 3);
    grid->addWidget(m_choose, 0, 3);
    grid->addWidget(m_param, 1, 0, 1, 3);
    grid->addWidget(m_applyParam, 1, 3);
    grid->addWidget(m_title, 2, 0, 1, 4);
    for (int i = 0; i < 4; ++i) grid->addWidget(m_cut[i], 3, i);
    grid->setRowStretch(4, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    connect(m_choose, &QPushButton::clicked, this, &CExeItemPropertyDlg::OnChoose);
    connect(m_applyParam, &QPushButton::clicked, this, [this] {
        if (!m_exe) return;
        m_exe->SetExeParam(m_param->text());
        Commit();
    });
    // Picking an entry and typing one come by separate signals. Neither fires when code changes
    // the box, so FillTitles can rebuild the list without storing a title.
    connect(m_title, &QComboBox::activated, this, [this](int entry) { OnTitle(m_title->itemText(entry)); });
    connect(m_title->lineEdit(), &QLineEdit::textEdited, this, &CExeItemPropertyDlg::OnTitle);
    for (int i = 0; i < 4; ++i) connect(m_cut[i], &QLineEdit::textEdited, this, [this, i] { OnCut(i); });
}

CExeItemPropertyDlg::~CExeItemPropertyDlg() = default;

void CExeItemPropertyDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_exe = nullptr;
    if (node) node->QueryInterface(IID_IExeItem, m_exe.PutVoid());
    if (m_exe) ShowItem();
}

void CExeItemPropertyDlg::ShowItem() {
    m_path->setText(m_exe->GetExePath());
    m_param->setText(m_exe->GetExeParam());
    const int32_t cuts[4] = {m_exe->GetLeftCut(), m_exe->GetTopCut(), m_exe->GetRightCut(),
                             m_exe->GetBottomCut()};
    for (int i = 0; i < 4; ++i) m_cut[i]->setText(QString::number(cuts[i]));
}

intptr_t CExeItemPropertyDlg::OnContainerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != kMsgAfterSelect) return CPropertiesBase::OnContainerMessage(message, wParam, lParam);
    FillTitles();
    return 0;
}

void CExeItemPropertyDlg::FillTitles() {
    // Zeroed at the start because a zero handle ends the list: if nobody answers the query, the
    // loop below adds no titles.
    std::array<uint32_t, kHandleBytes / 4> handles{};
    // The query and its buffer are on this stack, so the answer has to be written before
    // SendToMainWindow returns.
    SRuntimeQuery query{u"windowHandles", handles.data(), kHandleBytes};
    SendToMainWindow(kMsgRuntimeValue, reinterpret_cast<uintptr_t>(Node()),
                     reinterpret_cast<intptr_t>(&query));

    m_title->clear();
    if (!m_x) {
        // Opened on the first fill and kept for the later ones.
        m_x = std::make_unique<lt::xwin::Windows>();
        m_x->Open();
    }
    for (int i = 0; i < kMaxTitles && handles[size_t(i)] != 0; ++i) {
        QString title;
        // A window closed since the renderer listed it gives no entry.
        if (m_x->Title(lt::xwin::WindowId(handles[size_t(i)]), &title)) m_title->addItem(title);
    }
    const QString stored = m_exe ? m_exe->GetSelWndTitle() : QString();
    // The stored title is shown even when no running window bears it. Without one the first entry
    // is only displayed, not written to the item.
    if (!stored.isEmpty())
        m_title->setEditText(stored);
    else
        m_title->setCurrentIndex(0);
}

void CExeItemPropertyDlg::OnChoose() {
    if (!m_exe) return;
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.executablesOnly = true;
    const QStringList chosen = prompter->ChooseFile(request);
    // A cancelled dialog leaves the item and the page as they were.
    if (chosen.isEmpty() || chosen.first().isEmpty()) return;
    m_exe->SetExePath(chosen.first());
    Commit();
    m_path->setText(chosen.first());
}

void CExeItemPropertyDlg::OnTitle(const QString& title) {
    if (!m_exe) return;
    m_exe->SetSelWndTitle(title);
    CommitChange(QStringLiteral("SelWndTitle"));
}

void CExeItemPropertyDlg::OnCut(int field) {
    if (!m_exe) return;
    // An empty edit, or a number too large for an int, counts as 0, so clearing a field removes
    // that cut at once.
    const int32_t value = m_cut[field]->text().toInt();
    switch (field) {
        case 0:
            m_exe->SetLeftCut(value);
            break;
        case 1:
            m_exe->SetTopCut(value);
            break;
        case 2:
            m_exe->SetRightCut(value);
            break;
        default:
            m_exe->SetBottomCut(value);
            break;
    }
    CommitChange(QString::fromLatin1(kCutNames[field]));
}

}  // namespace lt::editor
