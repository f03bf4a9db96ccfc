/*
 * Builds the weather page's proxy and country dialogs, with a shared button row and a sorted list
 * filler. The proxy dialog loads its fields from the weather item and writes each accepted edit
 * straight back, so its OK and Cancel buttons only close it. The country dialog writes to no item:
 * it keeps the picked name in m_chosen for the caller to read.
 */
#include "WeatherDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "Numbered.h"
#include "ltapp/editor/weather/CityData.h"
#include "ltapp/ui/LangText.h"

namespace lt::editor {

// Takes its own copy of the texts, so the caller's order stays. Clearing the list drops the
// current selection; callers select an entry after the call.
void FillSorted(QComboBox* list, QStringList texts) {
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    list->clear();
    list->addItems(texts);
}

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CWeatherSettingsDlg::CWeatherSettingsDlg(IWeather* weather, QWidget* parent)
    : QDialog(parent), m_weather(weather) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_useProxy = Numbered(new QCheckBox(this), kUseProxy);
    m_server = Numbered(new QLineEdit(this), kServer);
    m_port = Numbered(new QLineEdit(this), kPort);
    // The validator still lets unfinished text such as an empty field through while typing, so the
    // edit handler checks the range again.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_user = Numbered(new QLineEdit(this), kUser);
    m_password = Numbered(new QLineEdit(this), kPassword);
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(m_useProxy);
    form->addRow(m_server);
    form->addRow(m_port);
    form->addRow(m_user);
    form->addRow(m_password);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Port 80 is shown only when there is no weather item to read from.
    int32_t port = 80;
    if (m_weather) {
        m_useProxy->setChecked(m_weather->GetUseproxy() != 0);
        m_server->setText(m_weather->GetProxyServer());
        port = m_weather->GetProxyPort();
        m_user->setText(m_weather->GetProxyUser());
        m_password->setText(m_weather->GetProxyPsw());
    }
    m_port->setText(QString::number(port));
    // Brings the fields in line with the check box at the start; it also writes the flag just read
    // back to the item, as 0 or 1.
    OnUseProxy();

    connect(m_useProxy, &QCheckBox::clicked, this, [this] { OnUseProxy(); });
    connect(m_server, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_weather) m_weather->SetProxyServer(text);
    });
    connect(m_port, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A port must fit the 16 bits a connection takes; other text writes nothing.
        bool ok = false;
        const int value = text.toInt(&ok);
        if (m_weather && ok && value >= 1 && value <= 65535) m_weather->SetProxyPort(value);
    });
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_weather) m_weather->SetProxyUser(text);
    });
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_weather) m_weather->SetProxyPsw(text);
    });
}

void CWeatherSettingsDlg::OnUseProxy() {
    const bool on = m_useProxy->isChecked();
    if (m_weather) m_weather->SetUseproxy(on ? 1 : 0);
    // Switching the proxy off only disables the fields; their texts and the stored values stay for
    // the next time.
    for (QLineEdit* edit : {m_server, m_port, m_user, m_password}) edit->setEnabled(on);
}

CWeatherUpdateDlg::CWeatherUpdateDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_list = Numbered(new QComboBox(this), kCountries);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_list);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Each pair holds the country code first and the name shown in the list second.
    const weather::TextPairs& countries = weather::Lists().countryTable;
    QStringList names;
    for (const auto& pair : countries) names << pair.second;
    FillSorted(m_list, names);
    // Filling an empty combo box selects its first entry, so this clears it: with no match below,
    // no country counts as chosen until the user picks one.
    m_list->setCurrentIndex(-1);
    const QString system = weather::SystemCountryCode();
    for (const auto& pair : countries)
        if (!system.isEmpty() && pair.first == system) {
            // The entry is found by name because the list is sorted and its indices differ from
            // the table's.
            m_list->setCurrentIndex(m_list->findText(pair.second, Qt::MatchExactly));
            // Set by hand, since activated does not fire for a selection made in code.
            m_chosen = {pair.second};
            break;
        }
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        m_chosen.clear();
        if (index >= 0) m_chosen << m_list->itemText(index);
    });
}

}  // namespace lt::editor
