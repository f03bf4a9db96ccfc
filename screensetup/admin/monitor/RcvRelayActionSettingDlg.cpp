/*
 * Turns four rows of relay settings into a flash image for the receiving cards and turns a read
 * image back into rows. Edits flow from the widgets through StoreFields into m_rows; a send
 * encodes the enabled rows into m_records, and Image puts m_header before them for
 * WriteRelayImage. A read goes the other way: Read splits the bytes into m_header and m_records,
 * and ShowRecords moves these into m_rows and the widgets. m_header outlives both, so a send after
 * a read returns the header bytes it found. Relay names skip this path and are stored when a name
 * field loses focus.
 */
#include "RcvRelayActionSettingDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "CardWork.h"
#include "LibraryState.h"
#include "MonitorDrawing.h"
#include "MonitoringDlg.h"
#include "Zk4ScreenSetup.h"
#include "controls/Backdrop.h"
#include "controls/SmallControls.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

constexpr int kFlashPageHigh = 8;  // page 0x0800, erase sector 8
constexpr int kSector = 8;
constexpr int kFillerPackets = 50;
constexpr int kFillerBytes = 64;
constexpr int kFillerPauseMs = 200;
constexpr int kPagePauseMs = 100;
constexpr int kAllCardsOfAdapter = 0xFFFF;
constexpr int kAllCardsOfSendingCard = 255;
constexpr size_t kReadBuffer = 2048;

// The lengths passed in are nominal, since ScaledWait decides how long the sleep lasts. The call
// blocks the thread it runs on.
void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledWait(ms)));
}

// May be null; the code here tests the result before using it.
CZk4Config* Config() {
    return Entry().Config();
}

// Erases the sector, gives the cards ten seconds of filler traffic while it
// erases, then writes the image page by page. The engine's exclusive modes
// keep its own traffic off the link meanwhile and are cleared on every path.
HRESULT WriteRelayImage(const std::vector<uint8_t>& image, int card) {
    Zk4SetBlockFlags(-1);
    HRESULT hr = Zk4ClearFlashSector(0, card, kSector);
    // 50 packets at 200 ms make the ten seconds, before scaling. A failed packet ends this loop
    // and, because hr carries over, also keeps the page loop from starting.
    for (int i = 0; LT_SUCCEEDED(hr) && i < kFillerPackets; ++i) {
        Pause(kFillerPauseMs);
        hr = Zk4SendDelayPacket(kFillerBytes, 0);
    }
    for (size_t at = 0, page = 0; LT_SUCCEEDED(hr) && at < image.size(); at += 256, ++page) {
        // Zeroed for each page, so whatever lies past the end of the image is written as zeros.
        // Four records make 8 + 4 * 8 = 40 bytes: one page, of which the last 216 bytes are zero.
        uint8_t bytes[256] = {};
        std::copy(image.begin() + long(at), image.begin() + long(std::min(image.size(), at + 256)), bytes);
        hr = Zk4Write256BytesToFlash(0, card, kFlashPageHigh, int(page), bytes);
        Pause(kPagePauseMs);
    }
    Zk4SetBlockFlags(0);
    return hr;
}

// Reads the table's header from the first card, then the header with its
// records; got is the number of bytes of the second read.
HRESULT ReadRelayImage(std::array<uint8_t, kReadBuffer>& buffer, int& got) {
    got = 0;
    Pause(10);
    Zk4SetBlockFlags(-1);
    // The table's length is unknown until its count, byte 2, has been read, hence a first read of
    // one page.
    HRESULT hr = Zk4ReadFlashToBuffer(0, kFlashPageHigh, 0, 256, buffer.data(), 0, 0);
    if (LT_SUCCEEDED(hr)) {
        const int n = buffer[2];
        Pause(100);
        // n <= 255: at most 2048 bytes, the buffer's size.
        const int length = 8 * n + 8;
        // Starts again at the page's beginning, so header and records lie together in the buffer.
        // Three records give 8 * 3 + 8 = 32 bytes. If this read fails, got stays 0.
        hr = Zk4ReadFlashToBuffer(0, kFlashPageHigh, 0, length, buffer.data(), 0, 0);
        if (LT_SUCCEEDED(hr)) got = length;
    }
    Zk4SetBlockFlags(0);
    return hr;
}

// The monitoring window's relay page.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().relayPage = [](QWidget* parent) -> IRelayPage* {
        return new CRcvRelayActionSettingDlg(parent);
    },
    true);

}  // namespace

// The result is later cut into four bytes by RelayRecord. RelayTemperatureText and RelayVoltage
// are the decoders, so a change of scale here needs the same change there.
int32_t EncodeRelayThreshold(int condition, const QString& typed, float value, int action) {
    switch (condition) {
        case kRelayTemperature: {
            // Both start at 0, so "45" leaves the second part 0 and empty text encodes as 0. The
            // digits after the point count as a whole number of their own: "45.25" gives 45 * 256
            // + 25 = 11545, which puts 45 and 25 into the record's bytes 4 and 5.
            int whole = 0, after = 0;
            std::sscanf(typed.toLatin1().constData(), "%d.%d", &whole, &after);
            return whole * 256 + after;
        }
        case kRelayFirstVoltage:
        case kRelaySecondVoltage:
            // Half the voltage in millivolts is scaled so that 3300 mV equals 4096 steps. 3.3 V
            // becomes 1650 mV and 1650 * 4096 / 3300 = 2048.
            return RoundHalfAway(double(value) * 1000 * 0.5 * 4096 / 3300);
        case kRelaySmoke:
            return action;
        default:
            return 0;
    }
}

// Byte 0 is the condition, byte 1 the constant 2, bytes 2 to 5 the threshold with its high byte
// first, byte 6 the relay bit and byte 7 the action. A voltage of 3.3 V, encoded as 2048, fills
// bytes 2 to 5 with 0, 0, 8, 0.
std::array<uint8_t, 8> RelayRecord(const SRelayRow& row, const QString& typed, int relayBit) {
    const uint32_t t = uint32_t(EncodeRelayThreshold(row.condition, typed, row.threshold, row.action));
    return {uint8_t(row.condition), 2,          uint8_t(t >> 24),  uint8_t(t >> 16),
            uint8_t(t >> 8),        uint8_t(t), uint8_t(relayBit), uint8_t(row.action)};
}

// ShowRecords chops two characters off this text before parsing it, so the unit has to stay
// exactly two characters long.
QString RelayTemperatureText(const uint8_t* record) {
    return QString::asprintf("%d.%1d", record[4], record[5]) + QString::fromUtf16(u"°C");
}

// Takes the threshold from bytes 2 to 5, high byte first, and reverses the scaling of
// EncodeRelayThreshold.
float RelayVoltage(const uint8_t* record) {
    const uint32_t raw =
        uint32_t(record[2]) << 24 | uint32_t(record[3]) << 16 | uint32_t(record[4]) << 8 | record[5];
    // 64 bits are needed because raw comes from the card and raw * 3300 passes 32 bits once raw
    // exceeds about 1.3 million. 5.0 V is stored as 3103; here that gives 2499 after the integer
    // division, then 2499 * 2 + 5 = 5003, which the next line rounds to 50 tenths, or 5.0.
    const uint64_t millivolts = uint64_t(raw) * 3300 / 4096 * 2 + 5;
    return float(RoundHalfAway(double(millivolts) / 100) / 10.0);
}

CRcvRelayActionSettingDlg::CRcvRelayActionSettingDlg(QWidget* parent) : QWidget(parent) {
    WithId(this, kRelayPageId);
    // Without tracking, moves would arrive only with a button held down, and mouseMoveEvent could
    // not reset a finished button as the pointer passes.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    const int top = 40, rowHeight = 44;
    for (size_t r = 0; r < 4; ++r) {
        const int y = top + rowHeight * int(r);
        m_enable[r] = WithId(new CCheckBoxEx(QString::fromUtf16(u"启用"), this), kEnableIds[r]);
        m_enable[r]->setGeometry(30, y, 70, 24);
        m_condition[r] = WithId(new QComboBox(this), kConditionIds[r]);
        m_condition[r]->setGeometry(110, y, 150, 24);
        m_compare[r] = WithId(new QLabel(this), kLabelIds[r]);
        m_compare[r]->setGeometry(270, y, 80, 24);
        m_threshold[r] = WithId(new COwnerEdit(this), kThresholdIds[r]);
        m_threshold[r]->setGeometry(360, y, 80, 24);
        m_threshold[r]->SignedRealMode = true;
        m_threshold[r]->DecimalPlaces = 1;
        m_threshold[r]->TextColour = Qt::black;
        m_action[r] = WithId(new QComboBox(this), kActionIds[r]);
        m_action[r]->setGeometry(450, y, 100, 24);
        m_name[r] = WithId(new CQQEdit(this), kNameIds[r]);
        m_name[r]->setGeometry(570, y, 160, 24);
        // Lets eventFilter see the field lose focus, the moment an edited name is stored.
        m_name[r]->installEventFilter(this);
    }
    const auto button = [this](int id, const QString& text, int icon, int x) {
        auto* b = WithId(new CButtonST(this), id);
        b->setText(text);
        b->setFlat(true);
        b->setGeometry(x, top + rowHeight * 4 + 20, 110, 30);
        const QIcon i(QPixmap::fromImage(PngResource(icon)));
        b->SetIcon(i, i);
        return b;
    };
    m_send = button(kSend, QString::fromUtf16(u"发送"), kSendIcon, 450);
    m_read = button(kRead, QString::fromUtf16(u"读取"), kReadIcon, 580);
    m_cardSend = button(kCardSend, QString::fromUtf16(u"发送"), kSendIcon, 450);
    m_cardRead = button(kCardRead, QString::fromUtf16(u"读取"), kReadIcon, 580);

    LocalizeDialog(this, kRelayPageId);
    SetRoundWindowRegion(this);

    for (size_t r = 0; r < 4; ++r) {
        for (const char* key :
             {"IDS_ExternTemp", "IDS_FirstExternVoltage", "IDS_SecondExternVoltage", "IDS_Smoke"})
            m_condition[r]->addItem(Text(key));
        m_action[r]->addItem(Text("IDS_Shut"));
        m_action[r]->addItem(Text("IDS_Open"));
    }
    // The widgets get their first values before the signals are connected below, so filling them
    // does not run the handlers.
    ShowFields();
    UpdateRowStates();
    for (size_t r = 0; r < 4; ++r) {
        const QString name = Config() ? Config()->GetRelayName(int(r)) : QString();
        m_name[r]->setText(name.isEmpty()
                               ? Text(QStringLiteral("IDS_RelayDefault%1").arg(r + 1).toLatin1().constData())
                               : name);
        m_name[r]->setModified(false);
        // Enter moves the focus to the page; the FocusOut this causes makes eventFilter store the
        // name.
        connect(m_name[r], &QLineEdit::returnPressed, this, [this] { setFocus(); });
        // clicked is not emitted by setChecked, so this reacts to the user and not to ShowFields.
        // The combo box and threshold signals below also fire on programmatic changes and rely on
        // m_showing instead.
        connect(m_enable[r], &QCheckBox::clicked, this, [this] {
            StoreFields();
            UpdateRowStates();
        });
        connect(m_condition[r], &QComboBox::currentIndexChanged, this, [this] {
            StoreFields();
            UpdateRowStates();
        });
        connect(m_threshold[r], &QLineEdit::textChanged, this, [this] { StoreFields(); });
        connect(m_action[r], &QComboBox::currentIndexChanged, this, [this] { StoreFields(); });
    }
    connect(m_send, &QPushButton::clicked, this, [this] { Send(false); });
    connect(m_cardSend, &QPushButton::clicked, this, [this] { Send(true); });
    connect(m_read, &QPushButton::clicked, this, [this] { Read(); });
    connect(m_cardRead, &QPushButton::clicked, this, [this] { Read(); });
    RefreshButtons();
    m_initialised = true;
}

CRcvRelayActionSettingDlg::~CRcvRelayActionSettingDlg() = default;

// The two button pairs occupy the same places, so exactly one pair is shown: the card pair when
// the settings say a sending card is in use, the other pair when they do not or when there are no
// settings.
void CRcvRelayActionSettingDlg::RefreshButtons() {
    const bool card = Config() && Config()->IsUseSendCard() != 0;
    m_cardSend->setVisible(card);
    m_cardRead->setVisible(card);
    m_send->setVisible(!card);
    m_read->setVisible(!card);
}

// isVisibleTo asks whether the button would show if the page did, so the answer also holds while
// the page itself is hidden.
CButtonST* CRcvRelayActionSettingDlg::VisibleSend() const {
    return m_cardSend->isVisibleTo(this) ? m_cardSend : m_send;
}

CButtonST* CRcvRelayActionSettingDlg::VisibleRead() const {
    return m_cardRead->isVisibleTo(this) ? m_cardRead : m_read;
}

void CRcvRelayActionSettingDlg::SetButton(CButtonST* button, int icon, const char* key) {
    const QIcon i(QPixmap::fromImage(PngResource(icon)));
    button->SetIcon(i, i);
    button->setText(Text(key));
}

// Copies all four rows from the widgets, whichever one changed. A threshold that does not parse is
// stored as 0.
void CRcvRelayActionSettingDlg::StoreFields() {
    // ShowFields changes the widgets one by one, and their signals lead back here. Storing halfway
    // through would overwrite rows not yet shown with the old contents of their widgets.
    if (m_showing) return;
    for (size_t r = 0; r < 4; ++r) {
        m_rows[r].enabled = m_enable[r]->isChecked();
        // A combo box without a selection reports -1, which is taken as the first entry.
        m_rows[r].condition = std::max(0, m_condition[r]->currentIndex());
        m_rows[r].threshold = m_threshold[r]->text().toFloat();
        m_rows[r].action = std::max(0, m_action[r]->currentIndex());
    }
}

void CRcvRelayActionSettingDlg::ShowFields() {
    m_showing = true;
    for (size_t r = 0; r < 4; ++r) {
        m_enable[r]->setChecked(m_rows[r].enabled);
        m_condition[r]->setCurrentIndex(m_rows[r].condition);
        // The default format keeps six significant digits, so the float nearest to 3.3 appears as
        // "3.3" without its binary tail.
        m_threshold[r]->SetText(QString::number(double(m_rows[r].threshold)));
        m_action[r]->setCurrentIndex(m_rows[r].action);
    }
    m_showing = false;
}

// Works from m_rows, not from the widgets, so StoreFields has to run first after a user's change.
void CRcvRelayActionSettingDlg::UpdateRowStates() {
    for (size_t r = 0; r < 4; ++r) {
        const bool on = m_rows[r].enabled;
        const bool smoke = m_rows[r].condition == kRelaySmoke;
        m_condition[r]->setEnabled(on);
        m_action[r]->setEnabled(on);
        // A smoke record carries the action index in its threshold field, so there is nothing to
        // type for it.
        m_threshold[r]->setEnabled(on && !smoke);
        m_compare[r]->setText(Text(smoke ? "IDS_Overproof" : "IDS_GreaterThan"));
    }
}

// Disabled rows produce no record. With rows 0 and 2 enabled, two records result, with relay bits
// 1 and 4. The threshold text is passed along because temperatures are encoded from the text, not
// from the float.
void CRcvRelayActionSettingDlg::BuildRecords() {
    m_records.clear();
    for (size_t r = 0; r < 4; ++r)
        if (m_rows[r].enabled) m_records.push_back(RelayRecord(m_rows[r], m_threshold[r]->text(), 1 << r));
}

// Uses m_records as the last send or read left them; edits made since then are missing until
// BuildRecords runs.
std::vector<uint8_t> CRcvRelayActionSettingDlg::Image() const {
    std::vector<uint8_t> image(m_header.begin(), m_header.end());
    // Only the count is replaced. The other header bytes are those of the last read that brought
    // records, or zeros if there was none.
    image[2] = uint8_t(m_records.size());
    for (const auto& record : m_records) image.insert(image.end(), record.begin(), record.end());
    return image;
}

// The order matters: StoreFields refreshes m_rows, BuildRecords encodes them, and Image packs the
// result. The outcome stays on the button until the mouse next moves over the page.
void CRcvRelayActionSettingDlg::Send(bool bySendingCard) {
    if (Busy()) return;
    m_sending = true;
    CButtonST* button = bySendingCard ? m_cardSend : m_send;
    SetButton(button, kBusyIcon, "IDS_Send...");
    StoreFields();
    BuildRecords();
    const std::vector<uint8_t> image = Image();
    const int card = bySendingCard ? kAllCardsOfSendingCard : kAllCardsOfAdapter;
    const HRESULT hr = RunCardWork([&image, card] { return WriteRelayImage(image, card); });
    // Presses made meanwhile still find the page busy.
    QCoreApplication::processEvents();
    m_sending = false;
    m_sendFinished = true;
    if (LT_SUCCEEDED(hr))
        SetButton(button, kDoneIcon, "IDS_SendSucceed");
    else
        SetButton(button, kFailedIcon, "IDS_SendFailed");
}

void CRcvRelayActionSettingDlg::Read() {
    if (Busy()) return;
    m_reading = true;
    CButtonST* button = VisibleRead();
    SetButton(button, kBusyIcon, button == m_read ? "IDS_Read" : "IDS_Read...");
    std::array<uint8_t, kReadBuffer> buffer{};
    int got = 0;
    const HRESULT hr = RunCardWork([&buffer, &got] { return ReadRelayImage(buffer, got); });
    QCoreApplication::processEvents();
    m_reading = false;
    m_readFinished = true;
    if (LT_FAILED(hr)) {
        SetButton(button, kFailedIcon, "IDS_ReadFailed");
        return;
    }
    SetButton(button, kDoneIcon, "IDS_ReadSucceed");
    const bool erased = std::all_of(buffer.begin(), buffer.begin() + 8, [](uint8_t b) { return b == 0xFF; });
    // A read can succeed without bringing a table: 8 bytes mean a count of zero, and a header of
    // 0xFF bytes means erased flash. The rows on the page then stay as they were.
    if (got < 9 || erased) return;
    std::copy(buffer.begin(), buffer.begin() + 8, m_header.begin());
    m_records.clear();
    // The count is capped by what was really received: 32 bytes hold (32 - 8) / 8 = 3 records.
    const int n = std::min(int(buffer[2]), (got - 8) / 8);
    for (int k = 0; k < n; ++k) {
        std::array<uint8_t, 8> record{};
        std::copy(buffer.begin() + 8 + 8 * k, buffer.begin() + 16 + 8 * k, record.begin());
        m_records.push_back(record);
    }
    ShowRecords();
}

// Finds each record's row by its relay bit, not by its position. If two records carry the same
// bit, the later one wins.
void CRcvRelayActionSettingDlg::ShowRecords() {
    // More records than rows cannot be shown, so the page keeps its rows, while m_records holds
    // what was read.
    if (m_records.size() > 4) return;
    // A relay without a record ends up disabled but keeps its other values.
    for (SRelayRow& row : m_rows) row.enabled = false;
    for (const auto& record : m_records) {
        int r = -1;
        switch (record[6]) {
            case 1:
                r = 0;
                break;
            case 2:
                r = 1;
                break;
            case 4:
                r = 2;
                break;
            case 8:
                r = 3;
                break;
            default:
                break;
        }
        // A byte that is not exactly one of the four relay bits, such as 3 or 0, matches no row
        // and its record is passed over.
        if (r < 0) continue;
        SRelayRow& row = m_rows[size_t(r)];
        row.enabled = true;
        // An unknown condition is shown as temperature, which also decides how its threshold is
        // decoded just below.
        row.condition = record[0] > 3 ? 0 : record[0];
        if (row.condition == kRelayTemperature)
            row.threshold = RelayTemperatureText(record.data()).chopped(2).toFloat();
        else if (row.condition != kRelaySmoke)
            row.threshold = RelayVoltage(record.data());
        row.action = record[7];
    }
    ShowFields();
    UpdateRowStates();
}

bool CRcvRelayActionSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (size_t r = 0; r < 4; ++r)
            // Only an edited name is stored: a shown default stays out of the settings.
            if (watched == m_name[r] && m_name[r]->isModified() && Config()) {
                Config()->SetRelayName(int(r), m_name[r]->text());
                m_name[r]->setModified(false);
            }
    return QWidget::eventFilter(watched, event);
}

void CRcvRelayActionSettingDlg::paintEvent(QPaintEvent*) {
    const QImage under = PictureUnder(this);
    if (!under.isNull()) QPainter(this).drawImage(0, 0, under);
}

void CRcvRelayActionSettingDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

// Puts the normal icon and text back after a finished read or send. The flags make this happen
// once per result and not on every move.
void CRcvRelayActionSettingDlg::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (m_readFinished) {
        m_readFinished = false;
        SetButton(VisibleRead(), kReadIcon, "IDS_Read");
    }
    if (m_sendFinished) {
        m_sendFinished = false;
        SetButton(VisibleSend(), kSendIcon, "IDS_Send");
    }
}

// Escape closes the dialog around the page and goes no further, even when the window is not a
// dialog.
void CRcvRelayActionSettingDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace lt::screensetup
