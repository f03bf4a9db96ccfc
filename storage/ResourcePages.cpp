#include "ResourcePages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "LibraryState.h"
#include "Messages.h"
#include "showmodel/ItemKinds.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"
#include "zk4controls/TimeEdit.h"

namespace lt::storage {

namespace {

template <class T>
T* Numbered(T* control, int id) {
    control->setProperty(kControlIdProperty, id);
    return control;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, int id) {
    auto* edit = Numbered(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

QString PathOf(IFileItem* item) {
    lt::ComPtr<IFileSource> source;
    if (!item || LT_FAILED(item->GetFileSource(source.Put())) || !source) return {};
    return source->GetFilePath();
}

}  // namespace

CConfigPageBase::CConfigPageBase(int dialogId, QWidget* parent) : QWidget(parent) {
    setProperty(kControlIdProperty, dialogId);
}

void CConfigPageBase::NotifyOnce() {
    if (m_notified) return;
    MessageBus::Send(parentWidget(), kMsgResourceSettingChanged, 0, 0);
    m_notified = true;
}

void CConfigPageBase::NotifyAlways() {
    m_notified = false;
    NotifyOnce();
}

CConfigCommenDlg::CConfigCommenDlg(QWidget* parent) : CConfigPageBase(5005, parent) {
    auto* grid = new QGridLayout(this);
    m_capacity = ReadOnlyEdit(this, 5022);
    m_frames = ReadOnlyEdit(this, 5017);
    m_total = Numbered(new CTimeEdit(1, 0, this), 5018);
    m_total->setReadOnly(true);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Pictures the cards hold"), this), 5034), 0, 0);
    grid->addWidget(m_capacity, 0, 1);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Pictures of the list"), this), 5035), 1, 0);
    grid->addWidget(m_frames, 1, 1);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Total time"), this), 5032), 2, 0);
    grid->addWidget(m_total, 2, 1);
    grid->setRowStretch(3, 1);
    LocalizeDialog(this, 5005, Language(), QStringLiteral("ScreenSetup_"));
}

void CConfigCommenDlg::Fill(uint32_t capacity, int32_t frameCount, int64_t totalMs) {
    m_capacity->setText(QString::number(capacity));
    m_frames->setText(QString::number(frameCount));
    m_total->SetTotalInMS(totalMs);
}

CConfigPicDlg::CConfigPicDlg(QWidget* parent) : CConfigPageBase(5006, parent) {
    auto* grid = new QGridLayout(this);
    m_path = ReadOnlyEdit(this, 5023);
    m_time = Numbered(new CTimeEdit(0, kMsgPicTimeChanged, this), 5016);
    m_keepAspect = Numbered(new QCheckBox(QStringLiteral("Keep the aspect ratio"), this), 5017);
    m_applyAll = Numbered(new QPushButton(QStringLiteral("Apply to all pictures"), this), 5030);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("File"), this), 5036), 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Play time"), this), 5037), 1, 0);
    grid->addWidget(m_time, 1, 1);
    grid->addWidget(m_keepAspect, 2, 0, 1, 2);
    grid->addWidget(m_applyAll, 3, 1);
    grid->setRowStretch(4, 1);
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) {
        if (message == kMsgPicTimeChanged) OnTimeChanged();
        return intptr_t(0);
    });
    connect(m_keepAspect, &QCheckBox::clicked, this, [this] { OnKeepAspect(); });
    connect(m_applyAll, &QPushButton::clicked, this, [this] { OnApplyToAll(); });
    LocalizeDialog(this, 5006, Language(), QStringLiteral("ScreenSetup_"));
}

CConfigPicDlg::~CConfigPicDlg() {
    MessageBus::Forget(this);
}

void CConfigPicDlg::ShowPic(IPic* pic) {
    m_pic = lt::ComPtr<IPic>(pic);
    if (!pic) return;
    m_path->setText(PathOf(pic));
    m_time->SetTotalInS(m_pic.As<IItem>()->GetDuration() / 1000);
    m_keepAspect->setChecked(pic->GetReserveAS() != 0);
}

void CConfigPicDlg::OnTimeChanged() {
    if (!m_pic) return;
    m_pic.As<IItem>()->SetDuration(m_time->GetTotalInS() * 1000);
    NotifyOnce();
}

void CConfigPicDlg::OnKeepAspect() {
    if (!m_pic) return;
    m_pic->SetReserveAS(m_keepAspect->isChecked() ? 1 : 0);
    NotifyAlways();
}

void CConfigPicDlg::OnApplyToAll() {
    if (!m_pic) return;
    lt::ComPtr<IItem> self = m_pic.As<IItem>();
    lt::ComPtr<IRegion> region;
    if (LT_FAILED(self->GetParent(IID_IRegion, reinterpret_cast<void**>(region.Put()))) || !region) return;
    const int32_t duration = self->GetDuration();
    const int32_t keepAspect = m_pic->GetReserveAS();
    for (int32_t i = 0; i < region->GetItemCount(); ++i) {
        lt::ComPtr<IItem> item;
        if (LT_FAILED(region->GetItem(item.Put(), i)) || !item || item->GetKind() != ITEM_PICTURE) continue;
        item->SetDuration(duration);
        if (lt::ComPtr<IPic> pic = item.As<IPic>()) pic->SetReserveAS(keepAspect);
    }
}

CConfigVideoDlg::CConfigVideoDlg(QWidget* parent) : CConfigPageBase(5007, parent) {
    auto* grid = new QGridLayout(this);
    m_path = ReadOnlyEdit(this, 5023);
    m_frames = ReadOnlyEdit(this, 5026);
    m_length = Numbered(new CTimeEdit(0, 0, this), 5022);
    m_length->setReadOnly(true);
    m_start = Numbered(new CTimeEdit(0, kMsgVideoStartChanged, this), 5020);
    m_startSlider = Numbered(new QSlider(Qt::Horizontal, this), 5024);
    m_end = Numbered(new CTimeEdit(0, kMsgVideoEndChanged, this), 5021);
    m_endSlider = Numbered(new QSlider(Qt::Horizontal, this), 5025);
    m_keepAspect = Numbered(new QCheckBox(QStringLiteral("Keep the aspect ratio"), this), 5017);
    for (QSlider* slider : {m_startSlider, m_endSlider}) slider->setTickPosition(QSlider::TicksBelow);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("File"), this), 5036), 0, 0);
    grid->addWidget(m_path, 0, 1, 1, 2);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Pictures"), this), 5033), 1, 0);
    grid->addWidget(m_frames, 1, 1, 1, 2);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Length"), this), 5037), 2, 0);
    grid->addWidget(m_length, 2, 1, 1, 2);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Start"), this), 5038), 3, 0);
    grid->addWidget(m_start, 3, 1);
    grid->addWidget(m_startSlider, 3, 2);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("End"), this), 5040), 4, 0);
    grid->addWidget(m_end, 4, 1);
    grid->addWidget(m_endSlider, 4, 2);
    grid->addWidget(m_keepAspect, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) {
        if (message == kMsgVideoStartChanged)
            OnStartTyped();
        else if (message == kMsgVideoEndChanged)
            OnEndTyped();
        return intptr_t(0);
    });
    connect(m_startSlider, &QSlider::valueChanged, this, [this](int position) { OnStartSlider(position); });
    connect(m_endSlider, &QSlider::valueChanged, this, [this](int position) { OnEndSlider(position); });
    connect(m_keepAspect, &QCheckBox::clicked, this, [this] { OnKeepAspect(); });
    LocalizeDialog(this, 5007, Language(), QStringLiteral("ScreenSetup_"));
}

CConfigVideoDlg::~CConfigVideoDlg() {
    MessageBus::Forget(this);
}

void CConfigVideoDlg::SetSlider(QSlider* slider, int seconds) {
    const QSignalBlocker quiet(slider);
    slider->setValue(seconds / m_unit);
}

void CConfigVideoDlg::ShowVideo(IVideo* video) {
    m_video = lt::ComPtr<IVideo>(video);
    if (!video) return;
    const int32_t length = video->GetLength();
    m_path->setText(PathOf(video));
    m_length->SetTotalInS(length / 1000);
    m_start->SetTotalInS(video->GetInOffset() / 1000);
    m_end->SetTotalInS((video->GetInOffset() + video->GetPlayLength()) / 1000);
    m_keepAspect->setChecked(video->GetReserveAS() != 0);
    // A slider of a hundred steps at most; longer videos step by whole
    // multiples of a second and the edits reach the rest.
    m_unit = length / 100000;
    int top = 100;
    if (m_unit == 0) {
        m_unit = 1;
        top = std::max(length / 1000, 1);
    }
    for (QSlider* slider : {m_startSlider, m_endSlider}) {
        const QSignalBlocker quiet(slider);
        slider->setRange(0, top);
        slider->setTickInterval(m_unit);
    }
    SetSlider(m_startSlider, m_start->GetTotalInS());
    SetSlider(m_endSlider, m_end->GetTotalInS());
    m_frames->setText(QString::number(m_video.As<IItem>()->GetFrameCount(FrameInterval())));
}

void CConfigVideoDlg::KeepEnd() {
    const int32_t end = std::min(m_end->GetTotalInS() * 1000, m_video->GetLength());
    m_video->SetPlayLength(std::max(end - m_video->GetInOffset(), 0));
}

void CConfigVideoDlg::OnStartTyped() {
    if (!m_video) return;
    const int start = m_start->GetTotalInS();
    if (start >= m_end->GetTotalInS()) {
        m_start->SetTotalInS(m_video->GetInOffset() / 1000);
        return;
    }
    m_video->SetInOffset(start * 1000);
    // A later start keeps the end shown rather than running past the file.
    KeepEnd();
    SetSlider(m_startSlider, start);
    NotifyOnce();
}

void CConfigVideoDlg::OnEndTyped() {
    if (!m_video) return;
    if (m_start->GetTotalInS() >= m_end->GetTotalInS()) {
        m_end->SetTotalInS((m_video->GetInOffset() + m_video->GetPlayLength()) / 1000);
        return;
    }
    const int32_t end = std::min(m_end->GetTotalInS() * 1000, m_video->GetLength());
    m_end->SetTotalInS(end / 1000);
    m_video->SetPlayLength(end - m_video->GetInOffset());
    SetSlider(m_endSlider, m_end->GetTotalInS());
    NotifyOnce();
}

void CConfigVideoDlg::OnStartSlider(int position) {
    if (!m_video) return;
    int s = position * m_unit;
    const int current = m_video->GetInOffset() / 1000;
    if (s >= current && m_start->GetTotalInS() >= m_end->GetTotalInS()) {
        SetSlider(m_startSlider, current);
        return;
    }
    s = std::min(s, m_end->GetTotalInS());
    m_start->SetTotalInS(s);
    m_video->SetInOffset(s * 1000);
    KeepEnd();
    NotifyOnce();
}

void CConfigVideoDlg::OnEndSlider(int position) {
    if (!m_video) return;
    int e = position * m_unit;
    const int current = (m_video->GetInOffset() + m_video->GetPlayLength()) / 1000;
    if (e <= current && m_start->GetTotalInS() >= m_end->GetTotalInS()) {
        SetSlider(m_endSlider, current);
        return;
    }
    e = std::max(e, m_start->GetTotalInS());
    m_end->SetTotalInS(e);
    m_video->SetPlayLength(e * 1000 - m_video->GetInOffset());
    NotifyOnce();
}

void CConfigVideoDlg::OnKeepAspect() {
    if (!m_video) return;
    m_video->SetReserveAS(m_keepAspect->isChecked() ? 1 : 0);
    NotifyAlways();
}

}  // namespace lt::storage
