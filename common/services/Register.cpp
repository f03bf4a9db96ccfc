#include "zk4common/Register.h"

#include <QByteArray>
#include <cstring>

#include "ltplatform/registry/registry.h"

struct SRegKey {
    lt::registry::Hive hive;
    QString path;
    bool root;
};

namespace {
SRegKey g_currentUser{lt::registry::Hive::CurrentUser, QString(), true};
SRegKey g_localMachine{lt::registry::Hive::LocalMachine, QString(), true};

QString Join(HKEY parent, const QString& subkey) {
    if (parent->path.isEmpty()) return subkey;
    return subkey.isEmpty() ? parent->path : parent->path + u'\\' + subkey;
}

int32_t FromHr(HRESULT hr) {
    if (hr == S_OK) return LT_ERROR_SUCCESS;
    if (hr == S_FALSE) return LT_ERROR_FILE_NOT_FOUND;
    if (hr == E_INVALIDARG) return LT_ERROR_INVALID_PARAMETER;
    return LT_ERROR_KEY_NOT_WRITTEN;
}
}  // namespace

const HKEY HKEY_CURRENT_USER = &g_currentUser;
const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;

CRegister::~CRegister() {
    CloseKey();
}

int32_t CRegister::CreateKey(HKEY parent, const QString& subkey, uint32_t, uint32_t, void*,
                             uint32_t* disposition) {
    if (!parent || subkey.isEmpty()) return LT_ERROR_INVALID_PARAMETER;
    const QString path = Join(parent, subkey);
    const HRESULT hr = lt::registry::CreateKey(parent->hive, path);
    if (LT_FAILED(hr)) return FromHr(hr);
    if (disposition) *disposition = hr == S_OK ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    CloseKey();
    m_key = new SRegKey{parent->hive, path, false};
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::OpenKey(HKEY parent, const QString& subkey, uint32_t, uint32_t) {
    if (!parent) return LT_ERROR_INVALID_HANDLE;
    const QString path = Join(parent, subkey);
    const HRESULT hr = lt::registry::KeyExists(parent->hive, path);
    if (hr != S_OK) return hr == S_FALSE ? LT_ERROR_FILE_NOT_FOUND : FromHr(hr);
    CloseKey();
    m_key = new SRegKey{parent->hive, path, false};
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::CloseKey() {
    if (!m_key) return LT_ERROR_SUCCESS;
    if (!m_key->root) delete m_key;
    m_key = nullptr;
    return LT_ERROR_SUCCESS;
}

HKEY CRegister::Attach(HKEY key) {
    HKEY previous = m_key;
    m_key = key;
    return previous;
}

HKEY CRegister::Dettach() {
    HKEY key = m_key;
    m_key = nullptr;
    return key;
}

int32_t CRegister::Query(const QString& name, int32_t& type, QByteArray& data) {
    if (!m_key) return LT_ERROR_INVALID_HANDLE;
    lt::registry::ValueType kind = lt::registry::ValueType::kNone;
    const HRESULT hr = lt::registry::GetValue(m_key->hive, m_key->path, name, kind, data);
    if (hr != S_OK) return FromHr(hr);
    type = int32_t(kind);
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::GetStringValue(const QString& name, QString& text) {
    int32_t type = REG_NONE;
    QByteArray data;
    const int32_t status = Query(name, type, data);
    if (status != LT_ERROR_SUCCESS) return status;
    if (type != REG_SZ) return LT_ERROR_BAD_FORMAT;
    QString out(data.size() / 2, Qt::Uninitialized);
    std::memcpy(out.data(), data.constData(), size_t(out.size()) * 2);
    const qsizetype end = out.indexOf(QChar(0));
    text = end < 0 ? out : out.left(end);
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::SetStringValue(const QString& name, const QString& text) {
    if (!m_key) return LT_ERROR_INVALID_HANDLE;
    return FromHr(lt::registry::SetString(m_key->hive, m_key->path, name, text));
}

int32_t CRegister::GetDWordValue(const QString& name, uint32_t& value) {
    int32_t type = REG_NONE;
    QByteArray data;
    const int32_t status = Query(name, type, data);
    if (status != LT_ERROR_SUCCESS) return status;
    if (type != REG_DWORD || data.size() != 4) return LT_ERROR_BAD_FORMAT;
    std::memcpy(&value, data.constData(), 4);
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::SetDWordValue(const QString& name, uint32_t value) {
    if (!m_key) return LT_ERROR_INVALID_HANDLE;
    QByteArray data(4, 0);
    for (int i = 0; i < 4; ++i) data[i] = char(value >> (8 * i));
    return FromHr(
        lt::registry::SetValue(m_key->hive, m_key->path, name, lt::registry::ValueType::kDWord, data));
}

int32_t CRegister::GetBinaryValue(const QString& name, void* buffer, uint32_t& size) {
    int32_t type = REG_NONE;
    QByteArray data;
    const int32_t status = Query(name, type, data);
    if (status != LT_ERROR_SUCCESS) return status;
    if (type == REG_SZ) data.append(2, '\0');  // a string's bytes carry its terminator
    const uint32_t room = size;
    size = uint32_t(data.size());
    if (!buffer || room < size) return buffer ? LT_ERROR_MORE_DATA : LT_ERROR_SUCCESS;
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    return LT_ERROR_SUCCESS;
}

int32_t CRegister::SetBinaryValue(const QString& name, const void* bytes, uint32_t size) {
    if (!m_key) return LT_ERROR_INVALID_HANDLE;
    if (!bytes && size) return LT_ERROR_INVALID_PARAMETER;
    const QByteArray data(static_cast<const char*>(bytes), qsizetype(size));
    return FromHr(
        lt::registry::SetValue(m_key->hive, m_key->path, name, lt::registry::ValueType::kBinary, data));
}
