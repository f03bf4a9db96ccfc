#include "ltapp/ui/LangText.h"

#include <QFileInfo>
#include <QWidget>

#include "ltplatform/profile/profile.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/ModuleFolder.h"
#include "zk4controls/Localize.h"

namespace lt::ui {
namespace {

constexpr LanguageEntry kLanguages[] = {
    {1, "Chinese", "Multi_chi.ini"},       {2, "Chinese_BIG5", "Multi_chi_fanti.ini"},
    {3, "English", "Multi_eng.ini"},       {4, "French", "Multi_French.ini"},
    {5, "Japanese", "Multi_Japanese.ini"}, {6, "Korean", "Multi_Korean.ini"},
    {7, "Russian", "Multi_Russian.ini"},   {8, "Thai", "Multi_Thai.ini"},
    {9, "Spanish", "Multi_Spanish.ini"},   {10, "Polish", "Multi_Polish.ini"},
    {11, "Swedish", "Multi_Swedish.ini"},
};
constexpr const LanguageEntry& kEnglish = kLanguages[2];

// Locale names of the identifiers the language choice tells apart; every
// other locale is English whatever its identifier.
struct LocaleId {
    const char* name;
    uint32_t lcid;
};
constexpr LocaleId kLocales[] = {
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"fr_MC", 0x180C}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"pl_PL", 0x0415}, {"ru_RU", 0x0419},
    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"th_TH", 0x041E}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A},
    {"es_GT", 0x100A}, {"es_CR", 0x140A}, {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A},
    {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A},
    {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A},
    {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"de_DE", 0x0407},
};

int32_t g_languageIndex = kEnglish.index;

constexpr int kTextChars = 1000;

}  // namespace

const LanguageEntry* FindLanguage(const QString& name) {
    for (const LanguageEntry& e : kLanguages)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

uint32_t LcidFromLocaleName(const QString& localeName) {
    // "es_MX.UTF-8", "es-MX" and "es_MX@euro" name the same locale.
    QString name = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    name.replace(u'-', u'_');
    for (const LocaleId& l : kLocales)
        if (name == QLatin1String(l.name)) return l.lcid;
    return 0x0409;
}

QString LanguageOfLcid(uint32_t lcid) {
    switch (lcid) {
        case 0x0804:
            return QStringLiteral("Chinese");
        case 0x0404:
        case 0x0C04:
        case 0x1004:
            return QStringLiteral("Chinese_BIG5");
        case 0x040C:
        case 0x080C:
        case 0x0C0C:
        case 0x100C:
        case 0x140C:
            return QStringLiteral("French");
        case 0x0411:
            return QStringLiteral("Japanese");
        case 0x0412:
            return QStringLiteral("Korean");
        case 0x0415:
            return QStringLiteral("Polish");
        case 0x0419:
            return QStringLiteral("Russian");
        case 0x041D:
        case 0x081D:
            return QStringLiteral("Swedish");
        case 0x041E:
            return QStringLiteral("Thai");
        case 0x040A:
        case 0x080A:
        case 0x0C0A:
            return QStringLiteral("Spanish");
        default:
            break;
    }
    if (lcid >= 0x100A && lcid <= 0x500A && (lcid - 0x100A) % 0x400 == 0) return QStringLiteral("Spanish");
    return QStringLiteral("English");
}

QString SelectLanguage(const QString& preferred, const QString& settingsLanguage, const QString& localeName) {
    QString name = preferred.isEmpty() ? settingsLanguage : preferred;
    if (name == u"Auto") name = LanguageOfLcid(LcidFromLocaleName(localeName));
    const LanguageEntry* entry = FindLanguage(name);
    if (!entry) {
        name = QLatin1String(kEnglish.name);
        entry = &kEnglish;
    }
    QString path = FindShippedFile(QStringLiteral("Language/") + QLatin1String(entry->file));
    if (!QFileInfo(path).isFile()) {
        entry = &kEnglish;
        path = FindShippedFile(QStringLiteral("Language/") + QLatin1String(kEnglish.file));
    }
    g_languageIndex = entry->index;
    SetLanguageFilePath(path);
    return name;
}

int32_t LanguageIndex() {
    return g_languageIndex;
}

void SetLanguageIndex(int32_t index) {
    g_languageIndex = index;
}
QString LanguageFilePath() {
    return GetLanguageFilePath();
}

QString LoadLangString(const QString& key) {
    QString text = lt::profile::GetString(QStringLiteral("String"), key, QStringLiteral("Not found"),
                                          kTextChars + 1, GetLanguageFilePath());
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

void SetControlId(QWidget* child, int id) {
    child->setProperty(kControlIdProperty, id);
}
int ControlId(const QWidget* child) {
    return child->property(kControlIdProperty).toInt();
}

void CTranslate::TranslateWindow(QWidget* window, int dialogId) {
    const QString path = GetLanguageFilePath();
    LocalizeWidgets(window, dialogId, QString(), [&path](const QString& key) {
        return lt::profile::GetString(QStringLiteral("String"), key, QString(), kTextChars + 1, path);
    });
}

CTranslate& Translator() {
    static CTranslate translator;
    return translator;
}

}  // namespace lt::ui
