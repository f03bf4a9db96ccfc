// Registry values kept in files, for the few settings the system keeps in
// the registry: auto-start at logon and the viewer's and hooks' own values.
//
// Keys and value names compare without regard to case, as they always have.
// Where the values live:
//   CurrentUser   $XDG_CONFIG_HOME/lumentide/registry.json (default ~/.config)
//   LocalMachine  $LUMENTIDE_SYSCONFDIR/registry.json (default /etc/lumentide)
// The logon "Run" key (Software\Microsoft\Windows\CurrentVersion\Run) is kept
// as XDG autostart entries instead, one "<value name>.desktop" file per value,
// whose Exec line holds the value as one quoted program path:
//   CurrentUser   $XDG_CONFIG_HOME/autostart
//   LocalMachine  <first folder of $XDG_CONFIG_DIRS, default /etc/xdg>/autostart
//
// Every call reads or rewrites its file at once (atomically); no handle is kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::registry {

enum class Hive { CurrentUser, LocalMachine };

inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Stores a string value, creating the key. E_INVALIDARG for an empty key or a
// value name that cannot name a file (empty, "/", "." or ".." under the Run
// key); E_ACCESSDENIED when the file cannot be written.
HRESULT SetString(Hive hive, const QString& key, const QString& name, const QString& value);

// S_OK with value set; S_FALSE when the key or value does not exist (value
// untouched); E_FAIL when the file exists but cannot be read.
HRESULT GetString(Hive hive, const QString& key, const QString& name, QString& value);

// S_OK when removed, S_FALSE when there was nothing to remove.
HRESULT DeleteValue(Hive hive, const QString& key, const QString& name);

// Typed values, as the registry kinds them. Strings stored by SetString are
// kString; the logon "Run" key holds strings only.
enum class ValueType : uint32_t { kNone = 0, kString = 1, kBinary = 3, kDWord = 4 };

// S_OK; S_FALSE when the key already existed. E_INVALIDARG for an empty key.
HRESULT CreateKey(Hive hive, const QString& key);
// S_OK when the key exists (created, or holding a value), S_FALSE when not.
HRESULT KeyExists(Hive hive, const QString& key);
// Stores a value of any kind, creating the key; a kString value's bytes are
// its UTF-16 code units.
HRESULT SetValue(Hive hive, const QString& key, const QString& name, ValueType type, const QByteArray& data);
// S_OK with the kind and the bytes; S_FALSE when missing (both untouched).
HRESULT GetValue(Hive hive, const QString& key, const QString& name, ValueType& type, QByteArray& data);

// The names of a key's values (as first written), in the order they were
// first set. S_FALSE when the key does not exist; E_INVALIDARG for the Run key.
HRESULT ListValues(Hive hive, const QString& key, QStringList& names);
// Removes a key with its values and every key below it. S_OK; S_FALSE when
// there was none; E_INVALIDARG for an empty key or the Run key.
HRESULT DeleteKey(Hive hive, const QString& key);

// The file or folder that holds a key's values (for diagnostics and tests).
QString StoragePath(Hive hive, const QString& key);

}  // namespace lt::registry
