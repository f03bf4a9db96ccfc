/*
 * Builds the dialog in code, detects cards into a list and sends the entered date and time to the
 * checked ones. OnDetect gathers the answers in the work passed to RunCardWork, moves them into
 * m_cards and lets Refill rebuild the rows. OnSet reads the card numbers back from the rows, sends
 * one packet per card and on success runs OnDetect again, so the list then shows what the cards
 * report.
 */
#include "RTCTimeDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include "CardWork.h"
#include "RcvClock.h"
#include "SubDialogs.h"
#include "Zk4ScreenSetup.h"
#include "zk4controls/Localize.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {
// The engine writes the whole 114-byte record.
constexpr int kAnswerBytes = 114;
}  // namespace

CRTCTimeDlg::CRTCTimeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("RTC时间"));
    auto* grid = new QGridLayout(this);
    m_list = WithId(new QTreeWidget(this), kList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setMouseTracking(true);
    m_list->setHeaderLabels({Text("IDS_RTC_RCVINDEX"), Text("IDS_RTC_TIME")});
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    grid->addWidget(m_list, 0, 0, 1, 4);
    m_all = WithId(new QCheckBox(QStringLiteral("所有卡"), this), kAll);
    grid->addWidget(m_all, 1, 0);
    const QDateTime now = QDateTime::currentDateTime();
    m_date = WithId(new QDateEdit(now.date(), this), kDate);
    // The packet carries years 2000 to 2099 only.
    m_date->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_time = WithId(new QTimeEdit(now.time(), this), kTime);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(m_time, 1, 2);
    m_detect = WithId(new QPushButton(QStringLiteral("检测"), this), kDetect);
    m_set = WithId(new QPushButton(QStringLiteral("设置"), this), kSet);
    // Otherwise QDialog could make one of them the default button, and Enter in a date or time
    // field would press it.
    for (QPushButton* b : {m_detect, m_set}) b->setAutoDefault(false);
    grid->addWidget(m_detect, 2, 1);
    grid->addWidget(m_set, 2, 2);
    LocalizeDialog(this, kRTCTimeDialogId);
    connect(m_detect, &QPushButton::clicked, this, [this] { OnDetect(); });
    connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
    // Uses clicked, not toggled: Refill unchecks this box in code, which must not run OnAll.
    connect(m_all, &QCheckBox::clicked, this, [this] { OnAll(); });
}

void CRTCTimeDlg::OnDetect() {
    m_detect->setEnabled(false);
    // Gathered in a local, so m_cards keeps the previous result until the work is over.
    std::vector<SCardTime> cards;
    RunCardWork([&] {
        int count = 0;
        Zk4Ctrl_DetectRcvCardEx(&count, 0);
        for (int i = 0; i < count; ++i) {
            uint8_t answer[kAnswerBytes] = {};
            // A card that fails to answer is left out, so row and card numbers can differ: with
            // card 1 silent, row 1 shows card 2.
            if (Zk4Ctrl_DetectRcvCardEx2(i, answer, 0) != 0) continue;
            cards.push_back({i, DecodeCardClock(answer)});
        }
        return S_OK;
    });
    m_cards = std::move(cards);
    Refill();
    m_detect->setEnabled(true);
}

void CRTCTimeDlg::Refill() {
    m_list->clear();
    m_all->setChecked(false);
    for (const SCardTime& c : m_cards) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::number(c.card));
        item->setText(1,
                      c.time.isValid() ? c.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void CRTCTimeDlg::OnAll() {
    const Qt::CheckState state = m_all->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) m_list->topLevelItem(i)->setCheckState(0, state);
}

void CRTCTimeDlg::OnSet() {
    // Collected before the work starts, since widgets may only be touched on the GUI thread.
    std::vector<int> checked;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.push_back(m_list->topLevelItem(i)->text(0).toInt());
    if (checked.empty()) return;
    // Built once, so the checked cards all get the same time; SetClockPacketCard overwrites card
    // number 0 before each send.
    ClockPacket packet = BuildClockPacket(QDateTime(m_date->date(), m_time->time(), Qt::LocalTime), 0);
    m_set->setEnabled(false);
    int failed = -1;
    RunCardWork([&] {
        for (size_t k = 0; k < checked.size(); ++k) {
            SetClockPacketCard(packet, checked[k]);
            if (Zk4SendRTCSetting(packet.data(), kClockPacketSize, 0) != 0) {
                // This is the position in checked, not the card number: with cards 3, 7 and 9
                // checked and 7 failing, it is 1, and card 3 has been set already.
                failed = int(k);
                break;
            }
        }
        return S_OK;
    });
    if (failed >= 0) {
        Tell(Entry().Language().Format(QStringLiteral("IDS_RTC_SENDERROR"), {failed}));
        m_set->setEnabled(true);
        return;
    }
    Tell(Text("IDS_RTC_SENDSUCCEED"));
    // Also clears the check marks, because Refill makes new unchecked rows. After a failure this
    // is not reached, so the marks stay for another try.
    OnDetect();
    m_detect->setEnabled(true);
    m_set->setEnabled(true);
}

namespace {
void OpenRTCTimeDlg(QWidget* parent, CHWParamRcvGeneral*) {
    CRTCTimeDlg dialog(parent);
    dialog.exec();
}
// Adds the opener to SubDialogs() during static initialisation; the comma expression supplies the
// bool's value.
[[maybe_unused]] const bool g_registered = (SubDialogs().push_back({2163, -1, &OpenRTCTimeDlg}), true);
}  // namespace

}  // namespace lt::screensetup
