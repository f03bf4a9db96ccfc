/*
 * Keeps one small number in step between a slider, a line edit and a pair of arrows. m_value is
 * the shared state: each handler brings it up to date first, then stores it and refreshes the
 * other controls. Store is the one place that writes to the set, and it does so under the lock.
 */
#include "GrayCompensionSet.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <functional>

#include "Controls.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

namespace {

constexpr int kMax = 15;

// An up-down beside its buddy edit: it shows no value of its own and hands
// each step to its owner.
class CUpDown final : public QAbstractSpinBox {
public:
    CUpDown(std::function<void(int)> step, QWidget* parent)
        : QAbstractSpinBox(parent), m_step(std::move(step)) {
        // Read-only and without its line edit, the box is left with its arrows alone.
        setReadOnly(true);
        lineEdit()->hide();
    }
    void stepBy(int steps) override { m_step(steps); }

protected:
    // The base class offers no steps for a read-only box, so both directions are opened here;
    // OnStep keeps the range.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_step;
};

}  // namespace

CGrayCompensionSet::CGrayCompensionSet(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general), m_value(general->GetGrayCompensation(0)) {
    setWindowTitle(QStringLiteral("灰度补偿设置"));
    MakeControl<QLabel>(this, 8170, QStringLiteral("灰度补偿"))->move(10, 14);
    m_slider = MakeControl<QSlider>(this, 8169, Qt::Horizontal);
    m_slider->setGeometry(80, 10, 160, 24);
    m_edit = MakeControl<QLineEdit>(this, 8049);
    m_edit->setGeometry(250, 10, 40, 22);
    m_spin = MakeControl<CUpDown>(this, 8283, [this](int steps) { OnStep(steps); });
    m_spin->setGeometry(290, 10, 18, 22);
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    ok->setGeometry(120, 46, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(320, 80);
    LocalizeDialog(this, 8054);

    // Range and value are set before the signals are connected, so opening the dialog stores
    // nothing.
    m_slider->setRange(0, kMax);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setValue(m_value);
    m_edit->setText(QString::number(m_value));
    connect(m_slider, &QSlider::valueChanged, this, &CGrayCompensionSet::OnSlider);
    connect(m_edit, &QLineEdit::textEdited, this, &CGrayCompensionSet::OnEdited);
}

// Every store goes under the set's lock: the engine reads the block. The
// setter writes one entry; entry 1 is cleared with it.
void CGrayCompensionSet::Store() {
    // The guard holds the lock until the function returns, so both entries change under one lock.
    CZk4LockGuard hold(m_general);
    m_general->SetGrayCompensation(0, m_value);
    m_general->SetGrayCompensation(1, 0);
}

void CGrayCompensionSet::OnSlider(int position) {
    if (position == m_value) return;
    m_value = position;
    Store();
    m_edit->setText(QString::number(m_value));
}

void CGrayCompensionSet::OnStep(int steps) {
    // Only the sign of the step counts: a page step of 10 moves the value by 1. At 15 a step up
    // returns before anything is stored.
    const int next = m_value + (steps > 0 ? 1 : -1);
    if (next < 0 || next > kMax) return;
    m_value = next;
    m_edit->setText(QString::number(m_value));
    Store();
    // The slider only follows here; its signal is held back so that OnSlider is not entered for a
    // value already stored.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(m_value);
}

// textEdited comes from typing only, so the setText calls below do not lead back here.
void CGrayCompensionSet::OnEdited() {
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty() || text == u"-" || text == u"+") return;  // still being typed
    bool number = false;
    const int typed = text.toInt(&number);
    // Text such as "3x", or a number too large for an int, brings back the last accepted value.
    if (!number) {
        if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(QStringLiteral("Please enter an integer."));
        m_edit->setText(QString::number(m_value));
        return;
    }
    m_value = std::clamp(typed, 0, kMax);
    // Typing 20 gives 15 and rewrites the edit; "07" is 7 and stays as typed, so the cursor is not
    // disturbed.
    if (m_value != typed) m_edit->setText(QString::number(m_value));
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(m_value);
    Store();
}

namespace {

void OpenGrayCompensionSet(QWidget* parent, CHWParamRcvGeneral* general) {
    CGrayCompensionSet dialog(general, parent);
    dialog.exec();
}

// The advanced dialog's grey compensation button.
[[maybe_unused]] const bool g_registered = (SubDialogs().push_back({8058, -1, &OpenGrayCompensionSet}), true);

}  // namespace
}  // namespace lt::screensetup
