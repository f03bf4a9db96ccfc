/*
 * Shows the red, green and blue correction bytes as percentages and can calculate them from
 * measured colours. The adjustment dialog writes a byte when a slider moves; its button opens the
 * calculation dialog, whose Apply writes all three bytes to the same parameters. While that dialog
 * runs, slider writes are switched off, and afterwards the sliders are loaded afresh.
 * WhiteBalanceGains does the colour mathematics and keeps no state.
 */
#include "WhiteBalance.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "Controls.h"
#include "DialogKit.h"
#include "RcvParamRules.h"
#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

using rare::RoundHalfUp;

namespace {

// Channels are 0 red, 1 green and, for other numbers, blue; SetCorrection uses the same order.
uint8_t Correction(const CHWParamRcvGeneral& g, int channel) {
    return channel == 0   ? g.GetRedCorrection()
           : channel == 1 ? g.GetGreenCorrection()
                          : g.GetBlueCorrection();
}

void SetCorrection(CHWParamRcvGeneral& g, int channel, uint8_t v) {
    if (channel == 0)
        g.SetRedCorrection(v);
    else if (channel == 1)
        g.SetGreenCorrection(v);
    else
        g.SetBlueCorrection(v);
}

QString Percent(int value) {
    return QStringLiteral("%1%").arg(value);
}

}  // namespace

CWhiteBalanceAdjDlg::CWhiteBalanceAdjDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("白平衡调整"));
    const QString labels[3] = {QStringLiteral("红色调整为"), QStringLiteral("绿色调整为"),
                               QStringLiteral("蓝色调整为")};
    for (int c = 0; c < 3; ++c) {
        const int y = 10 + c * 32;
        (new QLabel(labels[c], this))->move(10, y + 2);
        m_sliders[c] = MakeControl<QSlider>(this, 1000 + c, Qt::Horizontal);
        m_sliders[c]->setRange(0, 100);
        m_sliders[c]->setGeometry(90, y, 200, 22);
        m_percent[c] = MakeControl<QLineEdit>(this, 1015 + c);
        m_percent[c]->setReadOnly(true);
        m_percent[c]->setGeometry(300, y, 60, 22);
    }
    auto* auxiliary = MakeControl<QPushButton>(this, 1007, QStringLiteral("辅助计算"));
    auxiliary->setGeometry(280, 110, 80, 24);
    resize(370, 144);
    LocalizeDialog(this, 8192);
    // Must run before the sliders are connected below.
    Load();
    // Only the operator's moves write: opening and reloading show the bytes
    // as they are.
    for (int c = 0; c < 3; ++c)
        connect(m_sliders[c], &QSlider::valueChanged, this, [this, c](int p) { OnSlider(c, p); });
    connect(auxiliary, &QPushButton::clicked, this, &CWhiteBalanceAdjDlg::OnAuxiliary);
}

void CWhiteBalanceAdjDlg::Load() {
    for (int c = 0; c < 3; ++c) {
        m_fractions[c] = float(Correction(*m_general, c)) / 255.0f;
        // Truncates, so a percentage does not always lead back to its byte: 127 shows as 49, while
        // a slider at 49 writes 125.
        const int p = int(m_fractions[c] * 100);
        // setValue would emit valueChanged, and OnSlider would then replace the byte with one
        // derived from the truncated percentage. m_mayWrite does not prevent this, since
        // OnAuxiliary sets it to true before it reloads.
        const QSignalBlocker quiet(m_sliders[c]);
        m_sliders[c]->setValue(p);
        m_percent[c]->setText(Percent(p));
    }
}

void CWhiteBalanceAdjDlg::OnSlider(int channel, int position) {
    if (!m_mayWrite) return;
    m_fractions[channel] = float(position) / 100.0f;
    // Position 50 gives 127.5, which rounds up to 128.
    SetCorrection(*m_general, channel, uint8_t(RoundHalfUp(position / 100.0 * 255)));
    m_general->SetModified(1);
    m_percent[channel]->setText(Percent(position));
}

void CWhiteBalanceAdjDlg::OnAuxiliary() {
    m_mayWrite = false;
    CAuxiliaryCalculationDlg calculation(m_general, this);
    calculation.exec();
    m_mayWrite = true;
    // The calculation may have applied new bytes, so the sliders and percentages are read again.
    Load();
}

std::array<float, 3> WhiteBalanceGains(const std::array<SPrimary, 3>& p, double xW, double yW, double gamma) {
    double X[3], Z[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        Y[i] = p[i].luminance;
        // Converts luminance and the x, y coordinates to the tristimulus values X and Z, with Y
        // the luminance itself. A y of 0 divides by zero and makes the results not finite.
        X[i] = p[i].x / p[i].y * Y[i];
        Z[i] = (1 - p[i].x - p[i].y) / p[i].y * Y[i];
    }
    // The mix must have the target's ratios X/Y = a and Z/Y = c. With red fixed at 1, each ratio
    // gives a line for green in terms of blue: kG = t + d * kB from Z and kG = pp + q * kB from X.
    // Blue is where the two lines meet.
    const double a = xW / yW, c = (1 - xW - yW) / yW;
    const double t = (c * Y[0] - Z[0]) / (Z[1] - c * Y[1]);
    const double d = (c * Y[2] - Z[2]) / (Z[1] - c * Y[1]);
    const double pp = (a * Y[0] - X[0]) / (X[1] - a * Y[1]);
    const double q = (a * Y[2] - X[2]) / (X[1] - a * Y[1]);
    const double kB = (pp - t) / (d - q);
    const double kG = t + d * kB;
    double w = 1;
    int largest = 0;
    // Comparisons with NaN are false, so w then stays 1 and the NaN passes on into the gains.
    if (kG > 1) w = kG, largest = 1;
    if (kB > w) w = kB, largest = 2;
    std::array<float, 3> gains{float(1 / w), float(kG / w), float(kB / w)};
    // Turns the light ratios into drive levels through the inverse gamma; the largest is already
    // 1. With kG = 2, kB = 0.5 and gamma 2, the gains 0.5, 1 and 0.25 become about 0.71, 1 and
    // 0.5.
    for (int i = 0; i < 3; ++i)
        if (i != largest) gains[i] = float(std::pow(double(gains[i]), 1 / gamma));
    return gains;
}

namespace {
// Edits of the inputs: luminance, x, y of red, green and blue, then the white.
constexpr int kInputs[3][3] = {{1004, 1005, 1006}, {1007, 1008, 1009}, {1010, 1011, 1012}};
// Some of these ids also occur in the adjustment dialog, so lookups have to start from this
// dialog.
constexpr int kWhite[2] = {1015, 1016};
constexpr int kResults[3] = {1019, 1017, 1018};
}  // namespace

CAuxiliaryCalculationDlg::CAuxiliaryCalculationDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("辅助计算"));
    const QString names[3] = {QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝")};
    for (int i = 0; i < 3; ++i) {
        const int y = 10 + i * 30;
        (new QLabel(names[i] + QStringLiteral(" 亮度"), this))->move(10, y + 2);
        (new QLabel(QStringLiteral("色坐标"), this))->move(160, y + 2);
        for (int k = 0; k < 3; ++k) {
            auto* e = MakeControl<QLineEdit>(this, kInputs[i][k], QStringLiteral("0"));
            e->setGeometry(k == 0 ? 80 : 210 + (k - 1) * 75, y, 70, 22);
        }
    }
    (new QLabel(QStringLiteral("期望白色坐标"), this))->move(10, 104);
    for (int k = 0; k < 2; ++k)
        MakeControl<QLineEdit>(this, kWhite[k], QStringLiteral("0"))->setGeometry(210 + k * 75, 102, 70, 22);
    auto* d65 = MakeControl<QPushButton>(this, 1013, QStringLiteral("D65"));
    d65->setGeometry(120, 102, 70, 24);
    (new QLabel(QStringLiteral("计算得到的辅助值"), this))->move(10, 140);
    for (int i = 0; i < 3; ++i) {
        auto* r = MakeControl<QLineEdit>(this, kResults[i]);
        r->setReadOnly(true);
        r->setGeometry(130 + i * 75, 138, 70, 22);
    }
    auto* apply = MakeControl<QPushButton>(this, 1, QStringLiteral("应用"));
    apply->setGeometry(280, 172, 80, 24);
    // Keeps Enter in an input from pressing Apply.
    apply->setAutoDefault(false);
    resize(370, 206);
    LocalizeDialog(this, 8194);

    // The result fields are left out because Calculate writes them itself, and textChanged also
    // fires for setText.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!e->isReadOnly()) connect(e, &QLineEdit::textChanged, this, &CAuxiliaryCalculationDlg::Calculate);
    connect(d65, &QPushButton::clicked, this, [this] {
        FindControl<QLineEdit>(this, kWhite[0])->setText(QStringLiteral("0.3127"));
        FindControl<QLineEdit>(this, kWhite[1])->setText(QStringLiteral("0.3291"));
        Calculate();
    });
    connect(apply, &QPushButton::clicked, this, &CAuxiliaryCalculationDlg::Apply);
    Calculate();
}

void CAuxiliaryCalculationDlg::Calculate() {
    const auto value = [this](int id) {
        return FindControl<QLineEdit>(this, id)->text().trimmed().toDouble();
    };
    std::array<SPrimary, 3> primaries{};
    // The luminance is cut to a whole number, so 12.7 counts as 12; the coordinates keep their
    // fractions.
    for (int i = 0; i < 3; ++i)
        primaries[i] = {double(int(value(kInputs[i][0]))), value(kInputs[i][1]), value(kInputs[i][2])};
    m_gains = WhiteBalanceGains(primaries, value(kWhite[0]), value(kWhite[1]), m_general->GetGamma());
    for (int i = 0; i < 3; ++i) {
        const float g = m_gains[i];
        // A gain without a value shows nothing rather than a converted NaN.
        FindControl<QLineEdit>(this, kResults[i])
            ->setText(std::isfinite(g) ? Percent(int(RoundHalfUp(g * 255.0) / 255.0 * 100)) : QString());
    }
}

void CAuxiliaryCalculationDlg::Apply() {
    // Checks the three gains before writing, so a refused result leaves the parameters untouched.
    // A gain of -0.02 is refused; -0.005 truncates to 0 here and is clamped to byte 0 below.
    for (float g : m_gains)
        if (!std::isfinite(g) || int(g * 100) < 0) {
            if (IHostPrompter* p = GetHostPrompter())
                p->ShowMessage(
                    GetLangString(QStringLiteral("SCREENSETUP_CAuxiliaryCalculationDlg_InputError")));
            return;
        }
    for (int c = 0; c < 3; ++c)
        SetCorrection(*m_general, c, uint8_t(std::clamp(RoundHalfUp(m_gains[c] * 255.0), 0, 255)));
    m_general->SetModified(1);
}

}  // namespace lt::screensetup
