#include "FilePropertyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Numbered.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

// Clocks, timers, weather and sensor readings play no files and no
// sequence of their own.
bool HasNoPlayList(int32_t regionType) {
    return regionType == 5 || regionType == 6 || regionType == 9 || regionType == 11;
}

}  // namespace

CFilePropertyDlg::CFilePropertyDlg(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    const int rectIds[4] = {kX, kY, kWidth, kHeight};
    for (int i = 0; i < 4; ++i) m_rect[i] = Numbered(DigitsEdit(this), rectIds[i]);
    m_maximise = Numbered(new QPushButton(this), kMaximise);
    m_layer = Numbered(new QComboBox(this), kLayer);
    m_borderWidth = Numbered(new QComboBox(this), kBorderWidth);
    m_borderWidth->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("4")});
    m_borderColour = Numbered(new CButtonColor(this), kBorderColour);
    m_shareEffects = Numbered(new QCheckBox(this), kShareEffects);
    m_totalTime = Numbered(new CTimeEdit(1, kMsgTotalTimeChanged, this), kTotalTime);
    m_totalTime->setReadOnly(true);
    m_fileCount = ReadOnlyEdit(this, kFileCount);
    m_totalTimeLabel = Numbered(new QLabel(this), kTotalTimeLabel);
    m_fileCountLabel = Numbered(new QLabel(this), kFileCountLabel);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(m_rect[0], row, 0);
    grid->addWidget(m_rect[1], row, 1);
    grid->addWidget(m_maximise, row++, 2);
    grid->addWidget(m_rect[2], row, 0);
    grid->addWidget(m_rect[3], row++, 1);
    grid->addWidget(m_layer, row++, 0, 1, 3);
    grid->addWidget(m_borderWidth, row, 0);
    grid->addWidget(m_borderColour, row++, 1);
    grid->addWidget(m_shareEffects, row++, 0, 1, 3);
    grid->addWidget(m_totalTimeLabel, row, 0);
    grid->addWidget(m_totalTime, row++, 1, 1, 2);
    grid->addWidget(m_fileCountLabel, row, 0);
    grid->addWidget(m_fileCount, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Only the user's own edits reach the handlers: writing the fields back
    // never re-enters them.
    for (QLineEdit* field : m_rect)
        connect(field, &QLineEdit::textEdited, this, &CFilePropertyDlg::OnRectEdited);
    connect(m_maximise, &QPushButton::clicked, this, &CFilePropertyDlg::OnMaximise);
    connect(m_layer, &QComboBox::activated, this, &CFilePropertyDlg::OnLayer);
    connect(m_borderWidth, &QComboBox::activated, this, &CFilePropertyDlg::OnBorderWidth);
    connect(m_borderColour, &QPushButton::clicked, this, &CFilePropertyDlg::OnBorderColour);
    connect(m_shareEffects, &QCheckBox::clicked, this, &CFilePropertyDlg::OnShareEffects);
}

CFilePropertyDlg::~CFilePropertyDlg() = default;

void CFilePropertyDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_region = nullptr;
    if (node) node->QueryInterface(IID_IRegion, m_region.PutVoid());
    if (!m_region) return;

    m_borderColour->SetColor(ColorRefOf(m_region->GetBorderColor()));
    const int32_t border = m_region->GetBorderWidth();
    m_borderWidth->setCurrentIndex(border >= 0 && border < m_borderWidth->count() ? border : -1);
    m_shareEffects->setChecked(m_region->IsEffectShared() != 0);
    ShowRect();
    FillLayers();
    m_fileCount->setText(QString::number(m_region->GetFileCount()));
    m_totalTime->SetTotalInMS(m_region->GetDuration());

    const bool playList = !HasNoPlayList(m_region->GetRegionType());
    for (QWidget* w : std::initializer_list<QWidget*>{m_totalTime, m_fileCount, m_totalTimeLabel,
                                                      m_fileCountLabel, m_shareEffects})
        w->setVisible(playList);
}

void CFilePropertyDlg::ShowRect() {
    const SRegionRect r = m_region->GetRect();
    const int32_t values[4] = {r.X, r.Y, r.Width, r.Height};
    for (int i = 0; i < 4; ++i) m_rect[i]->setText(QString::number(values[i]));
}

void CFilePropertyDlg::FillLayers() {
    m_layer->clear();
    lt::ComPtr<IPage> page;
    if (LT_FAILED(m_region->GetParent(IID_IPage, page.PutVoid())) || !page) return;
    const int32_t n = page->GetRegionCount();
    for (int32_t i = 0; i < n; ++i) {
        if (i == 0)
            m_layer->addItem(QStringLiteral("1:") + lt::ui::LoadLangString(QStringLiteral("IDS_WNDTop")));
        else if (i == n - 1)
            m_layer->addItem(QStringLiteral("%1:").arg(n) +
                             lt::ui::LoadLangString(QStringLiteral("IDS_WNDBottom")));
        else
            m_layer->addItem(QString::number(i + 1));
    }
    m_layer->setCurrentIndex(m_region->GetLayer() - 1);
}

bool CFilePropertyDlg::RefusedWhenLocked() {
    if (!m_region->GetLocked()) return false;
    lt::ui::MessageByKey(QStringLiteral("IDS_SIZE_HASBEEN_LOCKED"), QMessageBox::Warning, QMessageBox::Ok);
    return true;
}

void CFilePropertyDlg::OnRectEdited() {
    if (!m_region) return;
    if (RefusedWhenLocked()) {
        ShowRect();
        return;
    }
    int32_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = m_rect[i]->text().toInt();
    m_region->SetRect(v[0], v[1], v[2], v[3]);
    CommitChange(QStringLiteral("Rect"));
}

void CFilePropertyDlg::OnMaximise() {
    if (!m_region || RefusedWhenLocked()) return;
    lt::ComPtr<IProgram> program;
    if (LT_FAILED(Node_GetProgram(m_region.Get(), program.Put())) || !program) return;
    m_region->SetRect(0, 0, program->GetWidth(), program->GetHeight());
    ShowRect();
    CommitChange(QStringLiteral("Rect"));
}

void CFilePropertyDlg::OnLayer(int entry) {
    if (!m_region || entry < 0) return;
    const int32_t wanted = entry + 1;
    const int32_t old = m_region->GetLayer();
    lt::ComPtr<IPage> page;
    if (LT_SUCCEEDED(m_region->GetParent(IID_IPage, page.PutVoid())) && page) {
        // The region on the chosen layer takes this one's: the two swap.
        for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
            lt::ComPtr<IRegion> other;
            if (LT_SUCCEEDED(page->GetRegion(other.Put(), i)) && other && other->GetLayer() == wanted) {
                other->SetLayer(old);
                break;
            }
        }
    }
    m_region->SetLayer(wanted);
    CommitChange(QStringLiteral("Layer"));
}

void CFilePropertyDlg::OnBorderWidth(int entry) {
    if (!m_region || entry < 0) return;
    m_region->SetBorderWidth(entry);
    CommitChange(QStringLiteral("BorderWidth"));
}

void CFilePropertyDlg::OnBorderColour() {
    uint32_t argb = 0;
    if (!m_region || !ChooseButtonColour(m_borderColour, argb)) return;
    m_region->SetBorderColor(argb);
    CommitChange(QStringLiteral("BorderColor"));
}

void CFilePropertyDlg::OnShareEffects() {
    // The flag lives in memory only: there is nothing to save or render.
    if (m_region) m_region->SetEffectShared(m_shareEffects->isChecked() ? 1 : 0);
}

intptr_t CFilePropertyDlg::OnContainerMessage(uint32_t message, uintptr_t, intptr_t) {
    if ((message == kMsgRegionResized || message == kMsgRegionDragEnd) && m_region) ShowRect();
    return 0;
}

}  // namespace lt::editor
