/*
 * Once a second the timer asks the card for its status, and the answer comes back later as a
 * message, so the request and the display are separate steps. The constructor makes this dialog
 * the receiver of those messages and starts the timer; OnAnswer then passes the news on to the
 * main window, takes a copy of the payload and lets Read turn it into the texts shown. The
 * destructor undoes this and hands the answers back to the main window.
 */
#include "ltapp/editor/tools/TempHumidity.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>

#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::editor {

namespace {

// Payload bytes of the card's status answer.
constexpr int kHumidityByte = 539;
constexpr int kSmokeByte = 540;
constexpr int kVersionMajor = 768;
constexpr int kVersionMinor = 769;
constexpr int kTemperatureByte = 773;

QLineEdit* ReadOnly(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    lt::ui::SetControlId(edit, id);
    return edit;
}

}  // namespace

// Uses nothing of the dialog, so a payload can be turned into texts without opening one. The
// array's fixed size of 1024 keeps the highest index read, 773, in range.
CTempHumidity::SReadout CTempHumidity::Read(const std::array<uint8_t, 1024>& payload) {
    SReadout out;
    out.title = QStringLiteral("%1:%2.%3")
                    .arg(lt::ui::LoadLangString(QStringLiteral("IDS_FUNC_VER")))
                    .arg(payload[kVersionMajor])
                    .arg(payload[kVersionMinor]);
    // Scales the byte's 0 to 255 onto 0 to 100 percent without decimals: 255 gives 100%, 128 gives
    // 50.2, shown as 50%.
    out.humidity = QString::asprintf("%.0f%%", payload[kHumidityByte] / 2.55);
    // The byte is signed: 0xF6 shows as -10, where without the cast it would show as 246.
    out.temperature = QString::number(int8_t(payload[kTemperatureByte]));
    // Only 0x31 reads as exceeded; every other value, 0 included, reads as not exceeded.
    out.smoke =
        lt::ui::LoadLangString(payload[kSmokeByte] == 0x31 ? QStringLiteral("IDS_SMOKE_EXCEEDED")
                                                           : QStringLiteral("IDS_SMOKE_NOT_EXCEEDED"));
    return out;
}

CTempHumidity::CTempHumidity(QWidget* parent) : QDialog(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_humidity = ReadOnly(this, kHumidity);
    m_temperature = ReadOnly(this, kTemperature);
    m_smoke = ReadOnly(this, kSmoke);
    auto* form = new QFormLayout(this);
    form->addRow(lt::ui::LoadLangString(QStringLiteral("IDS_HUMIDY")), m_humidity);
    form->addRow(lt::ui::LoadLangString(QStringLiteral("IDS_TEMPERATURE")), m_temperature);
    form->addRow(lt::ui::LoadLangString(QStringLiteral("IDS_SMOKE")), m_smoke);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // The card's answers come here while the readout lives.
    lt::output::SetSenderNotifyWindow(this);
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == lt::output::kMsgFunCardAnswer) OnAnswer();
        return 0;
    });
    // The first request goes out one second after opening, not at once, so the fields start empty.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [] { Zk4Ctrl_DetectFunCard(0, 255); });
    m_timer->start();
}

CTempHumidity::~CTempHumidity() {
    m_timer->stop();
    MessageBus::Forget(this);
    lt::output::SetSenderNotifyWindow(MessageBus::MainWindow());
}

void CTempHumidity::OnAnswer() {
    // The main program's sensor reader takes the values as when no readout is open.
    if (QObject* main = MessageBus::MainWindow()) MessageBus::Post(main, lt::output::kMsgFunCardAnswer, 0, 0);
    lt::output::SetAnswerSeen();
    // FunCardAnswer copies the payload under the answer lock.
    const SReadout r = Read(lt::output::FunCardAnswer());
    setWindowTitle(r.title);
    m_humidity->setText(r.humidity);
    m_temperature->setText(r.temperature);
    m_smoke->setText(r.smoke);
}

}  // namespace lt::editor
