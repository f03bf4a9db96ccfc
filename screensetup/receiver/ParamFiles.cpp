/*
 * Builds the parameter folder's path from the language choice, loads a receiver set with rollback
 * on failure and keeps one integer in an ini profile. Both load functions hand their
 * CHWParamReceiver call as a lambda to one template, which does the locking, the backup copy and
 * the restore.
 */
#include "ParamFiles.h"

#include <QFileInfo>

#include "ltplatform/profile/profile.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ModuleFolder.h"

namespace lt::screensetup {
namespace {

const QString kTranFile = QStringLiteral("TRAN_ADD_TIME.ini");
const QString kTranKey = QStringLiteral("TRAN_ADD_TIME");

bool IsChinese(const QString& language, const QLocale& system) {
    if (language.compare(QStringLiteral("Auto"), Qt::CaseInsensitive) == 0)
        return system.language() == QLocale::Chinese && system.territory() == QLocale::China;
    return language.compare(QStringLiteral("Chinese"), Qt::CaseInsensitive) == 0;
}

template <class Load>
HRESULT LoadKeeping(CHWParamReceiver& set, Load&& load) {
    CZk4LockGuard hold(&set);
    // The copy must be taken under the lock and before the load, because a load that fails midway
    // may already have changed some parts. Only a negative HRESULT restores it; a success code
    // such as S_FALSE keeps the new contents.
    const CHWParamReceiver before(set);
    const HRESULT hr = load();
    if (hr < 0) set = before;
    return hr;
}

}  // namespace

QString ParameterFolder(const QString& language, const QLocale& system) {
    QString folder = GetModuleFolder() + QStringLiteral("config_files");
    if (!IsChinese(language, system)) folder += QStringLiteral("/English");
    return folder;
}

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isWritable();
}

HRESULT LoadSetFromFile(CHWParamReceiver& set, const QString& path, uint32_t parts) {
    return LoadKeeping(set, [&] { return set.LoadFromFile(path, parts); });
}

HRESULT LoadSetFromImage(CHWParamReceiver& set, const uint8_t* image, uint32_t length, uint32_t parts) {
    return LoadKeeping(set, [&] { return set.LoadFromBuffer(image, length, parts); });
}

int ReadTransferAddedTime() {
    bool ok = false;
    const int value =
        lt::profile::GetString(kTranKey, kTranKey, QStringLiteral("0"), 32, kTranFile).toInt(&ok);
    // Text such as "12ms" fails the conversion and counts as 0.
    return ok ? value : 0;
}

HRESULT WriteTransferAddedTime(int value) {
    return lt::profile::WriteString(kTranKey, kTranKey, QString::number(value), kTranFile);
}

}  // namespace lt::screensetup
