#include "Prefs.h"

#include <QFileInfo>
#include <QtEndian>

#include "ltplatform/registry/registry.h"

namespace wisphooks {

namespace reg = lt::registry;

namespace {

struct Value {
    const char* name;
    uint32_t Prefs::*field;
    uint32_t fallback;
};

constexpr Value kValues[] = {
    {"use_GetUpdateRect", &Prefs::getUpdateRect, 1}, {"use_Timer", &Prefs::timer, 0},
    {"use_KeyPress", &Prefs::keyPress, 1},           {"use_LButtonUp", &Prefs::lButtonUp, 1},
    {"use_MButtonUp", &Prefs::mButtonUp, 1},         {"use_RButtonUp", &Prefs::rButtonUp, 1},
    {"use_Deferral", &Prefs::deferral, 1},
};

}  // namespace

bool PrefsKey::Open(const QString& executable) {
    const QString root = QString::fromLatin1(kPrefsRoot);
    if (!executable.isEmpty() && reg::KeyExists(reg::Hive::CurrentUser, root + executable) == S_OK) {
        m_key = root + executable;
        return true;
    }
    const QString name = QFileInfo(executable).fileName();
    if (name.isEmpty()) return false;
    const QString key = root + name;
    if (LT_FAILED(reg::CreateKey(reg::Hive::CurrentUser, key))) return false;
    m_key = key;
    return true;
}

Prefs PrefsKey::Read() const {
    Prefs prefs;
    for (const Value& v : kValues) {
        reg::ValueType type = reg::ValueType::kNone;
        QByteArray data;
        const bool dword =
            reg::GetValue(reg::Hive::CurrentUser, m_key, QString::fromLatin1(v.name), type, data) == S_OK &&
            type == reg::ValueType::kDWord && data.size() == 4;
        prefs.*v.field = dword ? qFromLittleEndian<uint32_t>(data.constData()) : v.fallback;
    }
    return prefs;
}

void PrefsKey::Write(const Prefs& prefs) const {
    for (const Value& v : kValues) {
        QByteArray data(4, '\0');
        qToLittleEndian<uint32_t>(prefs.*v.field, data.data());
        reg::SetValue(reg::Hive::CurrentUser, m_key, QString::fromLatin1(v.name), reg::ValueType::kDWord,
                      data);
    }
}

}  // namespace wisphooks
