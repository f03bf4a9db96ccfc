#include "ltapp/remote/RemoteServerSettings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "DialogParts.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

namespace {

constexpr int kDialogId = 381;
constexpr int kLedName = 1942;
constexpr int kAddress = 1943;
constexpr int kPort = 1944;
constexpr int kScreens = 1945;
constexpr int kUser = 1946;
constexpr int kPassword = 1947;
constexpr int kQualityLabel = 1998;
constexpr int kQuality[3] = {1999, 2000, 2001};
constexpr int kFieldChars = 16;
constexpr int kLastPort = 65535;

bool IsFolderName(const QString& name) {
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name)
        if (kRefused.contains(c)) return false;
    return true;
}

}  // namespace

QString QualityText(int quality) {
    switch (quality) {
        case 1:
            return LangText("IDD263_RCTRL_QUALITY_MIDDLE");
        case 2:
            return LangText("IDD263_RCTRL_QUALITY_HIGH");
        default:
            return LangText("IDD263_RCTRL_QUALITY_LOW");
    }
}

CRemoteServerSettings::CRemoteServerSettings(CZk4Config& config, Mode mode, CRemoteConfig* entry,
                                             QWidget* parent)
    : QDialog(parent), m_mode(mode), m_entry(entry) {
    setWindowTitle(QStringLiteral("Player Settings"));
    auto* grid = new QGridLayout(this);
    auto field = [&](int row, const char* label, int id) {
        auto* edit = Numbered(new QLineEdit(this), id);
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_ledName = field(0, "LED name:", kLedName);
    m_address = field(1, "Address:", kAddress);
    m_port = field(2, "Port:", kPort);
    m_screens = field(3, "Screens:", kScreens);
    m_user = field(4, "User:", kUser);
    m_password = field(5, "Password:", kPassword);
    for (QLineEdit* e : {m_ledName, m_address, m_user, m_password}) e->setMaxLength(kFieldChars);
    m_password->setEchoMode(QLineEdit::Password);
    m_port->setValidator(new CWholeNumberValidator(1, kLastPort, m_port));

    auto* qualityLabel = Numbered(new QLabel(QStringLiteral("Remote desktop quality:"), this), kQualityLabel);
    auto* qualities = new QHBoxLayout;
    for (int q = 0; q < 3; ++q) {
        m_quality[size_t(q)] = Numbered(new QRadioButton(QualityText(q), this), kQuality[q]);
        qualities->addWidget(m_quality[size_t(q)]);
    }
    grid->addWidget(qualityLabel, 6, 0);
    grid->addLayout(qualities, 6, 1);
    QDialogButtonBox* buttons = OkCancel(this, QStringLiteral("OK"));
    grid->addWidget(buttons, 7, 0, 1, 2);
    ui::Translator().TranslateWindow(this, kDialogId);
    ui::Translator().TranslateWindow(buttons, kDialogId);

    if (!m_entry) {
        m_owned = std::make_unique<CRemoteConfig>();
        m_entry = m_owned.get();
    }
    if (m_mode == kFtpSite && m_owned) {
        m_ledName->setText(config.GetFtpLedName());
        m_address->setText(config.GetFtpServer());
        m_port->setText(QString::number(config.GetFtpPort()));
        m_user->setText(config.GetFtpUserName());
        m_password->setText(config.GetFtpPsw());
    } else {
        m_ledName->setText(m_entry->GetLedName());
        m_address->setText(m_entry->GetIP());
        m_port->setText(QString::number(m_entry->GetPort()));
        m_user->setText(m_entry->GetUserNameW());
        m_password->setText(m_entry->GetPassword());
    }
    const int quality = m_entry->GetVncQuality();
    if (quality >= 0 && quality < 3) m_quality[size_t(quality)]->setChecked(true);
    if (m_mode == kFtpSite) {
        qualityLabel->setEnabled(false);
        qualityLabel->hide();
        for (QRadioButton* b : m_quality) {
            b->setEnabled(false);
            b->hide();
        }
    }
    m_previousName = m_ledName->text();
    connect(m_ledName, &QLineEdit::textEdited, this, &CRemoteServerSettings::LedNameEdited);
}

CRemoteServerSettings::~CRemoteServerSettings() = default;

QWidget* CRemoteServerSettings::FindControl(int id) const {
    return remote::FindControl(this, id);
}

void CRemoteServerSettings::LedNameEdited(const QString& text) {
    if (IsFolderName(text)) {
        m_previousName = text;
        return;
    }
    const int cursor = m_ledName->cursorPosition() - (text.size() - m_previousName.size());
    m_ledName->setText(m_previousName);
    m_ledName->setCursorPosition(std::max(0, cursor));
    MessageByKey("IDS_FILENAME_FORMAT");
}

void CRemoteServerSettings::accept() {
    const QString name = m_ledName->text();
    // "." and ".." would name the server's own folders, not the player's.
    if (!IsFolderName(name) || name == QLatin1String(".") || name == QLatin1String("..")) {
        MessageByKey("IDS_FILENAME_FORMAT");
        m_ledName->setFocus();
        return;
    }
    if (m_address->text().isEmpty()) {
        MessageByKey("IDS_IP_NONE");
        m_address->setFocus();
        return;
    }
    QString portText = m_port->text();
    int unused = 0;
    if (m_port->validator()->validate(portText, unused) != QValidator::Acceptable) {
        MessageByKey("IDS_PORT_RANGE");
        m_port->setFocus();
        return;
    }
    m_entry->SetIP(m_address->text());
    m_entry->SetLedName(name);
    m_entry->SetUserName(m_user->text());
    m_entry->SetPassword(m_password->text());
    m_entry->SetPort(portText.toInt());
    for (int q = 0; q < 3; ++q)
        if (m_quality[size_t(q)]->isChecked()) m_entry->SetVncQuality(q);
    QDialog::accept();
}

}  // namespace lt::remote
