#include "ShowWeather.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "Numbered.h"
#include "TextPageParts.h"
#include "WeatherDialogs.h"
#include "ltapp/editor/weather/CityData.h"
#include "ltapp/editor/weather/CityListUpdate.h"
#include "ltapp/editor/weather/UpdateDBThread.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/ACEdit.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/ProgressDlg.h"

namespace lt::editor {

namespace {

using weather::CSqlite3Connection;
using weather::CSqlite3Query;

const QString kAnyParam = QStringLiteral("AnyParam");

struct SPrefix {
    int id;
    QString (IWeather::*get)();
    void (IWeather::*set)(const QString&);
    bool needsItem;  // the handler does nothing further without an item
};
const std::array<SPrefix, 9> kPrefixes = {{
    {1004, &IWeather::GetWeatherPrefix, &IWeather::SetWeatherPrefix, false},
    {1005, &IWeather::GetTemperaturePrefix, &IWeather::SetTemperaturePrefix, false},
    {1006, &IWeather::GetWindPrefix, &IWeather::SetWindPrefix, false},
    {1007, &IWeather::GetAirPrefix, &IWeather::SetAirPrefix, false},
    {1008, &IWeather::GetUltraviolet, &IWeather::SetUltraviolet, false},
    {1014, &IWeather::GetHumidity, &IWeather::SetHumidity, true},
    {1015, &IWeather::GetColdIndex, &IWeather::SetColdIndex, true},
    {1022, &IWeather::GetMovementIndex, &IWeather::SetMovementIndex, true},
    {1024, &IWeather::GetHeatstroke, &IWeather::SetHeatstroke, true},
}};

struct SFlag {
    int id;
    int32_t (IWeather::*get)();
    void (IWeather::*set)(int32_t);
};
const std::array<SFlag, 10> kFlags = {{
    {1009, &IWeather::GetIsShowTemperature, &IWeather::SetIsShowTemperature},
    {1010, &IWeather::GetIsShowWind, &IWeather::SetIsShowWind},
    {1011, &IWeather::GetIsShowAir, &IWeather::SetIsShowAir},
    {1012, &IWeather::GetIsShowWeather, &IWeather::SetIsShowWeather},
    {1016, &IWeather::GetIsShowUltraviolet, &IWeather::SetIsShowUltraviolet},
    {1017, &IWeather::GetIsShowHumidity, &IWeather::SetIsShowHumidity},
    {1018, &IWeather::GetIsShowColdIndex, &IWeather::SetIsShowColdIndex},
    {1021, &IWeather::GetIsShowMovementIndex, &IWeather::SetIsShowMovementIndex},
    {1028, &IWeather::GetIsShowHeatstroke, &IWeather::SetIsShowHeatstroke},
    {1013, &IWeather::GetIsMultiLine, &IWeather::SetIsMultiLine},
}};

// Cold index, sport index, ultraviolet, air and heatstroke: the values only
// the local source's service gives.
constexpr int kLocalOnlyFlags[] = {1018, 1021, 1016, 1011, 1028};

// The interface languages whose code the city-list download asks in.
QString InterfaceLanguageCode(int32_t index) {
    static const char* const codes[] = {"zh-cn", "zh-tw", "en", "fr", "ja", "ko",
                                        "ru",    "th",    "es", "pl", "sv"};
    return index >= 1 && index <= 11 ? QString::fromLatin1(codes[index - 1]) : QString();
}

template <class W>
W* Find(QWidget* page, int id) {
    for (W* w : page->findChildren<W*>(Qt::FindDirectChildrenOnly))
        if (lt::ui::ControlId(w) == id) return w;
    return nullptr;
}

// Timer 1's step is shared by every weather page.
int g_progressStep = 0;

}  // namespace

CShowWeather::CShowWeather(QWidget* parent)
    : CPropertiesBase(kPage, kDialogId, parent), m_timer(new QTimer(this)) {
    m_sourceList = Numbered(new QComboBox(this), kSource);
    auto* proxy = Numbered(new QPushButton(this), kProxy);
    m_languageList = Numbered(new QComboBox(this), kLanguage);
    m_city = Numbered(new QLineEdit(this), kCity);
    auto* query = Numbered(new QPushButton(this), kQuery);
    m_update = Numbered(new QPushButton(this), kUpdate);
    m_moveList = Numbered(new QComboBox(this), kMoveType);
    m_speed = Numbered(new QLineEdit(this), kSpeed);
    m_stay = Numbered(new QLineEdit(this), kStay);
    for (QLineEdit* number : {m_speed, m_stay}) number->setValidator(new QIntValidator(0, 999999, number));
    m_stay->setText(QStringLiteral("20"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_sourceList, 0, 0);
    grid->addWidget(proxy, 0, 1);
    grid->addWidget(m_languageList, 1, 0, 1, 2);
    grid->addWidget(m_city, 2, 0);
    grid->addWidget(query, 2, 1);
    grid->addWidget(m_update, 3, 1);
    grid->addWidget(m_moveList, 4, 0, 1, 2);
    grid->addWidget(m_speed, 5, 0);
    grid->addWidget(m_stay, 5, 1);
    int row = 6;
    for (const SFlag& flag : kFlags) {
        auto* box = Numbered(new QCheckBox(this), flag.id);
        grid->addWidget(box, row, 0);
        const auto prefix = std::find_if(kPrefixes.begin(), kPrefixes.end(), [&](const SPrefix& p) {
            return (flag.id == 1009 && p.id == 1005) || (flag.id == 1010 && p.id == 1006) ||
                   (flag.id == 1011 && p.id == 1007) || (flag.id == 1012 && p.id == 1004) ||
                   (flag.id == 1016 && p.id == 1008) || (flag.id == 1017 && p.id == 1014) ||
                   (flag.id == 1018 && p.id == 1015) || (flag.id == 1021 && p.id == 1022) ||
                   (flag.id == 1028 && p.id == 1024);
        });
        if (prefix != kPrefixes.end()) grid->addWidget(Numbered(new QLineEdit(this), prefix->id), row, 1);
        ++row;
        connect(box, &QCheckBox::clicked, this, [this, flag](bool checked) {
            if (!m_weather) return;
            (m_weather.Get()->*flag.set)(checked ? 1 : 0);
            CommitChange(kAnyParam);
        });
    }
    // Air quality, ultraviolet and the sport index: hidden in the design.
    for (int id : {1011, 1016, 1021}) Find<QCheckBox>(this, id)->hide();
    for (int id : {1007, 1008, 1022}) Find<QLineEdit>(this, id)->hide();
    auto* fontPlace = Numbered(new QLabel(this), kFontPlace);
    fontPlace->setMinimumHeight(60);
    fontPlace->hide();
    grid->addWidget(fontPlace, row, 0, 1, 2);

    // The font panel lies on the hidden place holder's rectangle.
    m_font = new CCustomFont(&lt::ui::Translator(), this);
    m_font->CreateIt(this);
    grid->addWidget(m_font, row, 0, 1, 2);
    grid->setRowStretch(row + 1, 1);

    // 1. Translation, 2. the font panel shown, 3. completion anywhere in a name.
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_font->show();
    m_complete = new CACEdit(m_city);
    m_complete->Init(
        [this](uint32_t message, uintptr_t w, intptr_t l) { MessageBus::Send(this, message, w, l); });
    m_complete->SetMode(lt::ac::kModeAnywhere);

    // 4. The sources whose database ships.
    if (QFileInfo::exists(FindShippedFile(QStringLiteral("data/robot.lite"))))
        m_sourceList->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_WEATHER_DB_LOCAL")));
    if (QFileInfo::exists(FindShippedFile(QStringLiteral("data/general.lite"))))
        m_sourceList->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_WEATHER_DB_GENERAL")));
    m_sourceList->setCurrentIndex(m_sourceList->count() > 0 ? 0 : -1);

    // 5. and 6. The lists, once per process, and the languages by their names.
    weather::LoadLists();
    QStringList names;
    for (const auto& pair : weather::Lists().languageTable) names << pair.second;
    FillSorted(m_languageList, names);

    // 7. The movements; a position is the stored number.
    for (int i = 0; i <= 4; ++i)
        m_moveList->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_MOVETYPE%1").arg(i)));
    m_moveList->setCurrentIndex(0);

    // 8. and 9. The system's language, and the download language.
    SelectSystemLanguage();
    for (const auto& pair : weather::Lists().languageTable)
        if (pair.second.compare(m_languageList->currentText(), Qt::CaseInsensitive) == 0) {
            m_downloadLanguage = pair.first;
            break;
        }
    if (const QString code = InterfaceLanguageCode(lt::ui::LanguageIndex()); !code.isEmpty())
        m_downloadLanguage = code;

    connect(m_sourceList, &QComboBox::activated, this, [this] { OnSourceChanged(); });
    connect(m_languageList, &QComboBox::activated, this, [this] { OnLanguageChanged(); });
    connect(m_moveList, &QComboBox::activated, this, [this](int index) {
        if (!m_weather) return;
        m_weather->SetMoveType(index);
        CommitChange(kAnyParam);
    });
    connect(m_city, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_weather) return;
        m_weather->SetRegionName(text);
        CommitChange(kAnyParam);
    });
    for (const SPrefix& prefix : kPrefixes)
        connect(Find<QLineEdit>(this, prefix.id), &QLineEdit::textEdited, this,
                [this, prefix](const QString& text) {
                    if (!m_weather) return;
                    (m_weather.Get()->*prefix.set)(text);
                    CommitChange(kAnyParam);
                });
    connect(m_speed, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_weather) return;
        m_weather->SetMoveSpeed(text.toInt());
        CommitChange(kAnyParam);
    });
    connect(m_stay, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_weather) return;
        m_weather->SetRemainTime(text.toInt());
        CommitChange(kAnyParam);
    });
    connect(query, &QPushButton::clicked, this, [this] { OnQuery(); });
    connect(m_update, &QPushButton::clicked, this, [this] { StartUpdate(); });
    connect(proxy, &QPushButton::clicked, this, [this] {
        CWeatherSettingsDlg dialog(m_weather.Get(), this);
        if (dialog.exec() == QDialog::Accepted) CommitChange(kAnyParam);
    });

    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_progress) m_progress->Progress(float(g_progressStep + 1) / 100.0f, 0);
        g_progressStep = (g_progressStep + 1) % 100;
    });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CShowWeather::~CShowWeather() {
    MessageBus::Forget(this);
    StopUpdate();
    m_cities.clear();
    ReleaseConnection();
}

intptr_t CShowWeather::OnMessage(uint32_t message, uintptr_t, intptr_t) {
    switch (message) {
        case kMsgFontChanged:
            OnFontChanged();
            return 0;
        case lt::ac::kMsgClosed:
            if (m_weather) m_weather->SetRegionName(m_city->text());
            return 0;
        case kMsgUpdateDone:
            OnUpdateDone();
            return 0;
        default:
            return 0;
    }
}

void CShowWeather::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_weather = nullptr;
    if (node) node->QueryInterface(IID_IWeather, m_weather.PutVoid());
    if (!m_weather) return;
    IWeather* w = m_weather.Get();

    for (const SPrefix& prefix : kPrefixes) Find<QLineEdit>(this, prefix.id)->setText((w->*prefix.get)());

    const int32_t type = w->GetServerType();
    if (type == 0 || type == 1) {
        const QString text = lt::ui::LoadLangString(type == 0 ? QStringLiteral("IDS_WEATHER_DB_LOCAL")
                                                              : QStringLiteral("IDS_WEATHER_DB_GENERAL"));
        const int index = m_sourceList->findText(text, Qt::MatchExactly);
        m_sourceList->setCurrentIndex(index >= 0 ? index : (m_sourceList->count() > 0 ? 0 : -1));
    }

    const QString region = w->GetRegionName();
    m_city->setText(region);
    if (!region.isEmpty()) w->SetRegionName(region);

    const QString language = w->GetLanguage();
    if (language.isEmpty()) {
        SelectSystemLanguage();
    } else {
        for (const auto& pair : weather::Lists().languageTable)
            if (pair.first.compare(language, Qt::CaseInsensitive) == 0) {
                const int index = m_languageList->findText(pair.second, Qt::MatchExactly);
                if (index >= 0) m_languageList->setCurrentIndex(index);
                break;
            }
    }

    ShowFlags();
    FillFontPanel();

    const int32_t source = type == -1 ? 0 : type;
    if (source != m_source) {
        m_source = source;
        ApplySource(false);
    }

    const int move = m_moveList->findText(
        lt::ui::LoadLangString(QStringLiteral("IDS_MOVETYPE%1").arg(w->GetMoveType())), Qt::MatchExactly);
    m_moveList->setCurrentIndex(move >= 0 ? move : 0);
    m_speed->setText(QString::number(w->GetMoveSpeed()));
    m_stay->setText(QString::number(w->GetRemainTime()));
}

void CShowWeather::ShowFlags() {
    for (const SFlag& flag : kFlags)
        Find<QCheckBox>(this, flag.id)->setChecked((m_weather.Get()->*flag.get)() != 0);
}

QString CShowWeather::DatabasePath(int32_t source) const {
    if (source == 0) return FindShippedFile(QStringLiteral("data/weather.lite"));
    if (source == 1) return FindShippedFile(QStringLiteral("data/general.lite"));
    return QString();
}

void CShowWeather::ApplySource(bool commit) {
    ReleaseConnection();
    const auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (lt::ui::ControlId(w) == id) w->setEnabled(on);
    };
    if (m_source == 0) {
        enable({kLanguage, kUpdate}, false);
        enable({1014, 1015, 1022, 1008, 1007, 1011, 1016, 1017, 1018, 1021, 1024, 1028}, true);
    } else if (m_source == 1) {
        enable({kLanguage, kUpdate, 1014, 1017}, true);
        enable({1011, 1016, 1015, 1022, 1008, 1007, 1024, 1028, 1018, 1021}, false);
        for (int id : kLocalOnlyFlags) Find<QCheckBox>(this, id)->setChecked(false);
    }
    LoadCityList();
    if (!m_weather) return;
    for (const SFlag& flag : kFlags)
        if (std::find(std::begin(kLocalOnlyFlags), std::end(kLocalOnlyFlags), flag.id) !=
            std::end(kLocalOnlyFlags))
            (m_weather.Get()->*flag.set)(Find<QCheckBox>(this, flag.id)->isChecked() ? 1 : 0);
    if (commit) CommitChange(kAnyParam);
}

void CShowWeather::ReleaseConnection() {
    m_connection.reset();
}

void CShowWeather::LoadCityList() {
    const QString path = DatabasePath(m_source);
    if (path.isEmpty()) {
        m_cities.clear();
        m_complete->RemoveAll();
        m_city->clear();
        return;
    }
    if (!m_connection) {
        m_connection = std::make_unique<CSqlite3Connection>(path);
        ++m_opens;
    }
    if (!m_connection->Handle()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_WEATHER_DB_LOST"));
        ReleaseConnection();
        m_cities.clear();
        m_complete->RemoveAll();
        m_city->clear();
        return;
    }
    m_complete->RemoveAll();
    m_cities.clear();
    const QString region = m_weather ? m_weather->GetRegionName() : QString();
    bool found = false;
    CSqlite3Query query(QStringLiteral("SELECT name FROM cities"), *m_connection);
    while (query.Step()) {
        const QString name = query.Text(0);
        m_complete->AddSearchString(name, uint32_t(m_cities.size()));
        m_cities << name;
        found = found || name == region;
    }
    // The item keeps its name; only the page shows none that is not listed.
    if (!found) m_city->clear();
}

void CShowWeather::OnQuery() {
    const QString region = m_city->text();
    if (region.isEmpty() || !m_weather) return;
    const qsizetype index = m_cities.indexOf(region);
    if (index < 0) {
        lt::ui::MessageByKey(QStringLiteral("IDS_WEATHER_DB_CITYNOTFOUND"));
        return;
    }
    QString number;
    float latitude = 0.0f, longitude = 0.0f;
    if (m_connection) {
        {
            CSqlite3Query query(
                QStringLiteral("SELECT city_num FROM cities where\t\t\t\t\t _id = '%1'").arg(index + 1),
                *m_connection);
            if (query.Step()) number = query.Text(0);
        }
        // The general source's service is asked by the city's coordinates, kept
        // in millionths of a degree as the update stores them.
        if (m_source == 1) {
            CSqlite3Query query(QStringLiteral("SELECT latitude, longitude FROM cities WHERE _id = ?"),
                                *m_connection);
            query.Bind(1, (long long)(index + 1));
            if (query.Step()) {
                latitude = float(query.Double(0));
                longitude = float(query.Double(1));
            }
        }
    }
    m_weather->SetRegionCode(number);
    m_weather->SetLongitud(longitude);
    m_weather->SetLatitude(latitude);

    QString prefix = m_weather->GetRegionName();
    while (prefix.contains(QLatin1String(", "))) prefix = prefix.mid(prefix.indexOf(QLatin1String(", ")) + 2);
    prefix += QLatin1Char(':');
    m_weather->SetWeatherPrefix(prefix);
    Find<QLineEdit>(this, 1004)->setText(prefix);
    Commit();
}

void CShowWeather::OnSourceChanged() {
    const QString text = m_sourceList->currentText();
    int32_t source = -1;
    if (text == lt::ui::LoadLangString(QStringLiteral("IDS_WEATHER_DB_LOCAL"))) source = 0;
    if (text == lt::ui::LoadLangString(QStringLiteral("IDS_WEATHER_DB_GENERAL"))) source = 1;
    if (source == m_source) return;
    m_source = source;
    if (m_weather) m_weather->SetServerType(source);
    ApplySource(true);
}

void CShowWeather::OnLanguageChanged() {
    const QString text = m_languageList->currentText();
    for (const auto& pair : weather::Lists().languageTable)
        if (pair.second.compare(text, Qt::CaseInsensitive) == 0) {
            if (m_weather && !pair.first.isEmpty()) {
                m_weather->SetLanguage(pair.first);
                // Not rendered again, but the project must know it changed.
                NotifyProjectChanged();
            }
            return;
        }
}

void CShowWeather::SelectSystemLanguage() {
    const int index = m_languageList->findText(weather::SystemLocaleName(), Qt::MatchExactly);
    m_languageList->setCurrentIndex(index >= 0 ? index : (m_languageList->count() > 0 ? 0 : -1));
    OnLanguageChanged();
}

void CShowWeather::FillFontPanel() {
    LOGFONTW font;
    m_weather->GetLogFont(&font);
    lt::ComPtr<IItem> item;
    if (Node()) Node()->QueryInterface(IID_IItem, item.PutVoid());
    LoadPane(m_font, font, m_weather->GetTextColor(),
             item ? item->GetBackColor() : OpaqueArgbOf(m_font->m_clrBack));
}

void CShowWeather::OnFontChanged() {
    if (!m_weather) return;
    LOGFONTW font;
    m_weather->GetLogFont(&font);
    ApplyPane(m_font, font);
    m_weather->SetLogFont(font);
    m_weather->SetTextColor(OpaqueArgbOf(m_font->m_clrText));
    lt::ComPtr<IItem> item;
    if (Node() && LT_SUCCEEDED(Node()->QueryInterface(IID_IItem, item.PutVoid())) && item)
        item->SetBackColor(OpaqueArgbOf(m_font->m_clrBack));
    CommitChange(kAnyParam);
}

void CShowWeather::StartUpdate() {
    if (m_progress) return;
    CWeatherUpdateDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.Chosen().isEmpty()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_WEATHER_DB_UPDATE_COUNTRY_LANGUAGE_ERROR"));
        return;
    }
    // An update fetches the countries chosen for it.
    m_countries.clear();
    for (const QString& name : dialog.Chosen()) {
        QString code;
        for (const auto& pair : weather::Lists().countryTable)
            if (pair.second.compare(name, Qt::CaseInsensitive) == 0) {
                code = pair.first;
                break;
            }
        m_countries << code;
    }

    // The update writes the copy under the module folder; the shipped file
    // beside the program stays as it came.
    const QString target = GetModuleFolder() + QStringLiteral("data/general.lite");
    if (!QFileInfo::exists(target)) {
        const QString shipped = FindShippedFile(QStringLiteral("data/general.lite"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (shipped != target && QFile::copy(shipped, target))
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    m_updateReader = std::make_unique<CSqlite3Connection>(target);

    // Everything the worker needs is copied here, on this thread.
    weather::SCityUpdateRequest request;
    request.serviceUrl = weather::CityListServiceUrl();
    request.language = m_downloadLanguage;
    request.countries = m_countries;
    request.answerLimit = weather::CityListAnswerLimit();
    if (m_weather) {
        request.useProxy = m_weather->GetUseproxy() != 0;
        request.proxyServer = m_weather->GetProxyServer();
        request.proxyPort = m_weather->GetProxyPort();
        request.proxyUser = m_weather->GetProxyUser();
        request.proxyPsw = m_weather->GetProxyPsw();
    }

    if (LT_FAILED(CreateProcessDlg(&m_progress, this)) || !m_progress) {
        m_progress = nullptr;
        return;
    }
    m_progress->SetTitle(lt::ui::LoadLangString(QStringLiteral("IDD1565_1045")));
    m_progress->Begin();
    m_timer->start();
    m_thread = std::make_unique<weather::CUpdateDBThread>(
        this, request, target, m_updateReader.get(),
        [](const QString& error) {
            lt::ui::ShellMessage message;
            message.text = error;
            message.format = Qt::PlainText;
            lt::ui::ShowShellMessage(message);
        },
        [this] { MessageBus::Send(this, kMsgUpdateDone, 0, 0); });
    m_thread->Begin(0);
}

void CShowWeather::StopUpdate() {
    if (m_thread) {
        m_thread->End();
        m_thread.reset();
    }
    m_updateReader.reset();
    m_timer->stop();
    if (m_progress) {
        m_progress->End(S_OK);
        DestroyProcessDlg(m_progress);
        m_progress = nullptr;
    }
}

void CShowWeather::OnUpdateDone() {
    StopUpdate();
    // The list is read again from the copy the update wrote.
    ReleaseConnection();
    LoadCityList();
}

}  // namespace lt::editor
