// One open registry key with typed value access, over the registry values
// kept in files. Every operation answers the registry's status: 0 for
// success, else an error number (2 not found, 6 no key held, 11 a value of
// another kind, 87 a bad argument, 234 a buffer too small, 1021 a key that
// could not be written). Nothing is raised.
#pragma once

#include <QString>
#include <cstdint>

#include "zk4common_export.h"

struct SRegKey;
using HKEY = SRegKey*;

// The two roots a key hangs from; never closed.
ZK4COMMON_EXPORT extern const HKEY HKEY_CURRENT_USER;
ZK4COMMON_EXPORT extern const HKEY HKEY_LOCAL_MACHINE;

enum : int32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_BINARY = 3,
    REG_DWORD = 4,
};
enum : uint32_t {
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};
enum : int32_t {
    LT_ERROR_SUCCESS = 0,
    LT_ERROR_FILE_NOT_FOUND = 2,
    LT_ERROR_INVALID_HANDLE = 6,
    LT_ERROR_BAD_FORMAT = 11,
    LT_ERROR_INVALID_PARAMETER = 87,
    LT_ERROR_MORE_DATA = 234,
    LT_ERROR_KEY_NOT_WRITTEN = 1021,
};

class ZK4COMMON_EXPORT CRegister {
public:
    CRegister() = default;
    ~CRegister();
    CRegister(const CRegister&) = delete;
    CRegister& operator=(const CRegister&) = delete;

    // Options, access rights and security attributes have no meaning for
    // keys kept in files; they are taken and ignored.
    int32_t CreateKey(HKEY parent, const QString& subkey, uint32_t options = 0, uint32_t access = 0,
                      void* security = nullptr, uint32_t* disposition = nullptr);
    int32_t OpenKey(HKEY parent, const QString& subkey, uint32_t options = 0, uint32_t access = 0);
    int32_t CloseKey();

    HKEY Attach(HKEY key);
    HKEY Dettach();
    bool IsValid() const { return m_key != nullptr; }
    HKEY GetHandle() const { return m_key; }

    int32_t GetStringValue(const QString& name, QString& text);
    int32_t SetStringValue(const QString& name, const QString& text);
    int32_t GetDWordValue(const QString& name, uint32_t& value);
    int32_t SetDWordValue(const QString& name, uint32_t value);
    // Any value's bytes; size in: the buffer's room, out: the value's size
    // (also when the room was too small, answered with 234).
    int32_t GetBinaryValue(const QString& name, void* buffer, uint32_t& size);
    int32_t SetBinaryValue(const QString& name, const void* bytes, uint32_t size);

private:
    int32_t Query(const QString& name, int32_t& type, QByteArray& data);
    HKEY m_key = nullptr;
};
