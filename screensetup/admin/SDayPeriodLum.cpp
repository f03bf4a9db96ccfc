/*
 * Builds the dialog that edits a sending card's day-period table and checks the table before
 * closing. The dialog works on its own copy: the constructor fills the controls from it, and from
 * then on edits are written straight back into it, so accept() tests the table and not the
 * controls. The end picker of one row sets the start of the next, so a boundary between two
 * segments is stored once. The caller takes the result from Table() once exec() has returned
 * Accepted.
 */
#include "SDayPeriodLum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "CardWork.h"
#include "Zk4ScreenSetup.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {

namespace {

// Stored bytes that are no time of day (flash may hold any) show 00:00.
QTime StartTime(const SDayPeriodEntry& e) {
    return e.hour <= 23 && e.minute <= 59 ? QTime(e.hour, e.minute) : QTime(0, 0);
}

constexpr int kRowTop = 50, kRowStep = 33;

}  // namespace

CSDayPeriodLum::CSDayPeriodLum(const SDayPeriodTable& table, QWidget* parent)
    : QDialog(parent), m_table(table) {
    setWindowTitle(QStringLiteral(u"分时段亮度调节设置"));
    m_enable = WithId(new QCheckBox(QStringLiteral(u"启用分时段亮度调节"), this), kEnable);
    m_enable->setGeometry(15, 12, 200, 22);
    m_countCombo = WithId(new QComboBox(this), kCount);
    m_countCombo->setGeometry(230, 12, 60, 22);
    for (int k = 0; k < 8; ++k) {
        const int y = kRowTop + kRowStep * k;
        m_from[k] = WithId(new QLabel(QStringLiteral(u"从"), this), kFromLabel + k);
        m_from[k]->setGeometry(15, y, 20, 22);
        m_start[k] = WithId(new QTimeEdit(this), kStart + k);
        m_start[k]->setGeometry(40, y, 80, 22);
        m_start[k]->setEnabled(false);
        m_to[k] = WithId(new QLabel(QStringLiteral(u"到"), this), kToLabel + k);
        m_to[k]->setGeometry(130, y, 20, 22);
        m_end[k] = WithId(new QTimeEdit(this), kEnd + k);
        m_end[k]->setGeometry(155, y, 80, 22);
        m_brightLabel[k] = WithId(new QLabel(QStringLiteral(u"亮度为"), this), kBrightLabel + k);
        m_brightLabel[k]->setGeometry(250, y, 50, 22);
        m_bright[k] = WithId(new QLineEdit(this), kBright + k);
        m_bright[k]->setGeometry(305, y, 60, 22);
        // Percent only: beyond 100 the byte would wrap.
        m_bright[k]->setValidator(new QIntValidator(0, 100, m_bright[k]));
        m_percent[k] = WithId(new QLabel(QStringLiteral("%"), this), kPercentLabel + k);
        m_percent[k]->setGeometry(370, y, 20, 22);
    }
    m_endOfDay = WithId(new QLineEdit(this), kEndOfDay);
    m_ok = WithId(new QPushButton(QStringLiteral(u"保存到接收卡"), this), 1);
    m_cancel = WithId(new QPushButton(tr("Cancel"), this), 2);
    m_ok->setGeometry(120, 0, 100, 26);
    m_cancel->setGeometry(240, 0, 80, 26);
    LocalizeDialog(this, kDayPeriodDialogId);

    for (int n = 1; n <= 8; ++n) m_countCombo->addItem(QString::number(n));
    // Row k ends where entry k + 1 starts, so row 7 has no end time to load. Rows beyond the count
    // get their times but no brightness text.
    for (int k = 0; k < 8; ++k) {
        m_start[k]->setDisplayFormat(QStringLiteral("HH:mm"));
        m_end[k]->setDisplayFormat(QStringLiteral("HH:mm"));
        m_start[k]->setTime(StartTime(m_table.entries[size_t(k)]));
        if (k < 7) m_end[k]->setTime(StartTime(m_table.entries[size_t(k + 1)]));
        if (k < m_table.count)
            m_bright[k]->setText(QString::number(PercentOfBrightness(m_table.entries[size_t(k)].brightness)));
    }
    // Layout() and SetCount() index m_end[count - 1], so the count must be at least 1 from here
    // on.
    if (m_table.count == 0) {
        m_table.count = 1;
        m_table.enabled = 0;
    }
    m_enable->setChecked(m_table.enabled != 0);
    m_countCombo->setCurrentIndex(m_table.count - 1);
    m_endOfDay->setText(QStringLiteral("24:00"));
    m_endOfDay->setEnabled(false);
    Layout();

    // Connected only after the filling above, so showing the table does not change it: a stored
    // start with hour 255 shows as 00:00 but keeps its bytes until the user sets that time.
    connect(m_countCombo, &QComboBox::activated, this, [this](int i) { SetCount(i + 1); });
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) { m_table.enabled = on ? 1 : 0; });
    for (int k = 0; k < 8; ++k) {
        connect(m_bright[k], &QLineEdit::textChanged, this, [this, k](const QString& text) {
            m_table.entries[size_t(k)].brightness = BrightnessOfPercent(text.toInt());
        });
        if (k < 7)
            connect(m_end[k], &QTimeEdit::timeChanged, this, [this, k](QTime t) {
                // The start pickers are disabled, so a start changes only through the end of the
                // row before it. Entry 0 therefore keeps the start it was opened with.
                SDayPeriodEntry& next = m_table.entries[size_t(k + 1)];
                next.hour = uint8_t(t.isValid() ? t.hour() : 255);
                next.minute = uint8_t(t.isValid() ? t.minute() : 255);
                m_start[k + 1]->setTime(StartTime(next));
            });
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Takes 1 to 8, the combo index plus one. Entries beyond the new count are kept, so going from 5
// to 3 and back brings the earlier times up again.
void CSDayPeriodLum::SetCount(int count) {
    m_end[m_table.count - 1]->show();
    m_table.count = uint8_t(count);
    Layout();
}

// With 3 segments the dialog is 33 * 3 + 196 = 295 high, the last row is at 50 + 33 * 2 = 116 and
// the buttons go to 116 + 22 + 20 = 158.
void CSDayPeriodLum::Layout() {
    const int n = m_table.count;
    resize(440, 33 * n + 196);
    for (int k = 0; k < 8; ++k) {
        const bool shown = k < n;
        for (QWidget* w : std::initializer_list<QWidget*>{m_from[k], m_start[k], m_to[k], m_end[k],
                                                          m_brightLabel[k], m_bright[k], m_percent[k]})
            w->setVisible(shown);
    }
    // The last segment has no end to choose: the fixed 24:00 edit takes the place of its picker.
    m_end[n - 1]->hide();
    m_endOfDay->setGeometry(m_end[n - 1]->geometry());
    const int top = m_endOfDay->geometry().bottom() + 1 + 20;
    m_ok->move(m_ok->x(), top);
    m_cancel->move(m_cancel->x(), top);
}

void CSDayPeriodLum::accept() {
    const auto minutes = [this](int i) {
        return m_table.entries[size_t(i)].hour * 60 + m_table.entries[size_t(i)].minute;
    };
    // Starts must rise strictly: 08:00 then 18:30 gives 480 < 1110 and passes, while two equal
    // starts are refused. Both checks run even when the table is switched off.
    for (int i = 1; i < m_table.count; ++i)
        if (minutes(i - 1) >= minutes(i)) {
            Tell(QStringLiteral(u"时间输入错误，请重新输入"));
            return;
        }
    for (int i = 0; i < m_table.count; ++i)
        if (m_table.entries[size_t(i)].brightness == 0) {
            Tell(QStringLiteral(u"请确认是否输入了亮度"));
            return;
        }
    QDialog::accept();
}

}  // namespace lt::screensetup
