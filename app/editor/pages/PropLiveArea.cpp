#include "PropLiveArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Numbered.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

CLiveAreaPage::CLiveAreaPage(int32_t pageNumber, int32_t dialogId, int noScalingId, int durationId,
                             QWidget* parent)
    : CPropertiesBase(pageNumber, dialogId, parent) {
    m_body = new QWidget(this);
    const int ids[4] = {kX, kY, kWidth, kHeight};
    for (int i = 0; i < 4; ++i) m_rect[i] = Numbered(DigitsEdit(m_body), ids[i]);
    m_sameSize = Numbered(new QCheckBox(m_body), noScalingId);
    m_duration = Numbered(new CTimeEdit(0, kMsgDurationChanged, this), durationId);
    m_duration->SetCtrlId(uintptr_t(durationId));

    auto* grid = new QGridLayout(m_body);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) grid->addWidget(m_rect[i], 0, i);
    grid->addWidget(m_sameSize, 1, 0, 1, 4);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_body);
    column->addWidget(m_duration);
    column->addStretch();

    for (int i = 0; i < 4; ++i)
        connect(m_rect[i], &QLineEdit::textEdited, this, [this, i] { OnRectEdited(i); });
    connect(m_sameSize, &QCheckBox::clicked, this, &CLiveAreaPage::OnSameSize);
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgDurationChanged) OnDuration();
        return 0;
    });
}

CLiveAreaPage::~CLiveAreaPage() = default;

void CLiveAreaPage::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    DropSource();
    lt::ComPtr<IItem> item;
    if (node) node->QueryInterface(IID_IItem, item.PutVoid());
    if (!item || !TakeSource(item.Get())) return;
    m_item = item;
    const SRegionRect r = Rect();
    const int32_t values[4] = {r.X, r.Y, r.Width, r.Height};
    for (int i = 0; i < 4; ++i) m_rect[i]->setText(QString::number(values[i]));
    m_sameSize->setChecked(SameSize());
    m_rect[2]->setReadOnly(m_sameSize->isChecked());
    m_rect[3]->setReadOnly(m_sameSize->isChecked());
    m_duration->SetTotalInS(m_item->GetDuration() / 1000);
    ShowOwn();
}

void CLiveAreaPage::OnRectEdited(int field) {
    if (!m_item) return;
    bool ok = false;
    const int32_t value = m_rect[field]->text().toInt(&ok);
    if (!ok) return;
    SRegionRect r = Rect();
    int32_t* const fields[4] = {&r.X, &r.Y, &r.Width, &r.Height};
    *fields[field] = value;
    SetRect(r);
    static const char* const names[4] = {"X", "Y", "Width", "Height"};
    CommitChange(QString::fromLatin1(names[field]));
}

void CLiveAreaPage::OnSameSize(bool checked) {
    if (!m_item) return;
    m_rect[2]->setReadOnly(checked);
    m_rect[3]->setReadOnly(checked);
    SetSameSize(checked);
    CommitChange(QStringLiteral("SameSizeAsDest"));
}

void CLiveAreaPage::OnDuration() {
    if (!m_item) return;
    m_item->SetDuration(m_duration->GetTotalInMS());
    // Nothing to render again, but the project must count as changed, or
    // closing the program would drop the new duration without asking.
    NotifyProjectChanged();
}

CPropDesktopArea::CPropDesktopArea(QWidget* parent)
    : CLiveAreaPage(kPage, kDialogId, kSameSize, kDuration, parent) {
    m_capFreq = Numbered(new QSlider(Qt::Horizontal, Body()), kCapFreq);
    m_capFreq->setRange(1, 30);
    static_cast<QGridLayout*>(Body()->layout())->addWidget(m_capFreq, 2, 0, 1, 4);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    connect(m_capFreq, &QSlider::valueChanged, this, [this](int position) {
        if (!m_area) return;
        m_area->SetCapFreq(position);
        CommitChange(QStringLiteral("CapFreq"));
    });
}

bool CPropDesktopArea::TakeSource(IItem* item) {
    return LT_SUCCEEDED(item->QueryInterface(IID_IDesktopArea, m_area.PutVoid())) && m_area;
}

void CPropDesktopArea::ShowOwn() {
    const QSignalBlocker quiet(m_capFreq);
    m_capFreq->setValue(m_area->GetCapFreq());
}

CPropWebpage::CPropWebpage(QWidget* parent) : CLiveAreaPage(kPage, kDialogId, kSameSize, kDuration, parent) {
    m_url = Numbered(new QLineEdit(Body()), kUrl);
    m_load = Numbered(new QPushButton(Body()), kLoad);
    auto* grid = static_cast<QGridLayout*>(Body()->layout());
    grid->addWidget(m_url, 2, 0, 1, 3);
    grid->addWidget(m_load, 2, 3);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // Typing only stores the address; the button loads it into the preview.
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_web) return;
        m_web->SetUrl(text);
        NotifyProjectChanged();
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (m_web) CommitChange(QStringLiteral("Url"));
    });
}

bool CPropWebpage::TakeSource(IItem* item) {
    return LT_SUCCEEDED(item->QueryInterface(IID_IWebpage, m_web.PutVoid())) && m_web;
}

void CPropWebpage::ShowOwn() {
    m_url->setText(m_web->GetUrl());
}

}  // namespace lt::editor
