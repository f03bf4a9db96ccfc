/*
 * Keeps registry-style keys and values in one JSON file per hive, and the Run key's values as
 * .desktop files in an autostart folder. The public functions pick the store with IsRunKey. On the
 * JSON side a change loads the whole file with ReadValues, edits the object in memory and hands it
 * to WriteValues, so nothing is cached between calls. ReadValues answers S_FALSE for a missing
 * file, which the setters take as an empty store and the other functions as "not found". Lookups
 * use NormalKey for the key and lower case for the value name; the entry itself keeps the spelling
 * for listings.
 */
#include "ltplatform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "ltplatform/atomicfile/atomicfile.h"

namespace lt::registry {
namespace {

QString ConfigHome() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset and an empty variable both mean the default.
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.config");
    return home;
}

QString SystemConfigDir() {
    QString dir = qEnvironmentVariable("LUMENTIDE_SYSCONFDIR");
    return dir.isEmpty() ? QStringLiteral("/etc/lumentide") : dir;
}

QString SystemAutostartDir() {
    // Only the first folder of the list is used, for reading as well as writing. Empty parts are
    // skipped, so ":/a:/b" gives /a/autostart.
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    return (dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first()) + QStringLiteral("/autostart");
}

// Keys are compared as Windows did: without case, either slash.
QString NormalKey(const QString& key) {
    // Brings the spellings of a key to one stored form: "/Software/Lumentide/" becomes
    // "software\lumentide". Doubled separators inside the key stay as they are, and a key made
    // only of slashes becomes empty, which the writing functions refuse.
    QString k = key.toLower();
    k.replace(u'/', u'\\');
    while (k.endsWith(u'\\')) k.chop(1);
    while (k.startsWith(u'\\')) k.remove(0, 1);
    return k;
}

bool IsRunKey(const QString& key) {
    return NormalKey(key) == NormalKey(QLatin1String(kRunKey));
}

QString ValueFilePath(Hive hive) {
    return (hive == Hive::CurrentUser ? ConfigHome() + QStringLiteral("/lumentide") : SystemConfigDir()) +
           QStringLiteral("/registry.json");
}

QString AutostartDir(Hive hive) {
    return hive == Hive::CurrentUser ? ConfigHome() + QStringLiteral("/autostart") : SystemAutostartDir();
}

// The name becomes a file name, so a slash or a dot name could reach another folder, and a NUL
// cannot be part of a path.
bool UsableEntryName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// --- autostart entries -----------------------------------------------------

// Exec quoting first, then the string escapes of desktop files (decoding
// undoes them in the opposite order).
QString ExecLine(const QString& program) {
    // Example: /a$b is quoted to "/a\$b" and then escaped to "/a\\$b" in the file. Percent signs
    // are doubled because Exec takes a single one as the start of a field code.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    QString line = u'"' + quoted + u'"';
    QString escaped;
    for (QChar c : line) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

QString UnescapeString(const QString& s) {
    QString out;
    // One pass from left to right, so an escaped backslash followed by n gives a backslash and n,
    // not a line break. An unknown escape and a lone backslash at the end are kept.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else
            out += QString(u'\\') + n;
    }
    return out;
}

// The program path of an Exec line that we wrote; a hand-made line that is
// not one quoted argument comes back as it stands.
QString ProgramFromExec(const QString& raw) {
    const QString exec = UnescapeString(raw).trimmed();
    QString out;
    if (exec.size() >= 2 && exec.startsWith(u'"') && exec.endsWith(u'"')) {
        bool ok = true;
        // Walks between the outer quotes. The i + 2 bound keeps a backslash from swallowing the
        // closing quote. A bare quote inside means this is not one argument, so the whole line is
        // returned instead.
        for (qsizetype i = 1; i + 1 < exec.size(); ++i) {
            QChar c = exec[i];
            if (c == u'\\' && i + 2 < exec.size())
                c = exec[++i];
            else if (c == u'"')
                ok = false;
            out += c;
        }
        if (ok) return out.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return exec;
}

HRESULT SetAutostart(Hive hive, const QString& name, const QString& value) {
    if (!UsableEntryName(name)) return E_INVALIDARG;
    QString shownName = name;
    // A line break in the name would start a new line in the entry and could add keys to it. The
    // file name uses the name unchanged.
    shownName.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + shownName +
                         QStringLiteral("\nExec=") + ExecLine(value) + u'\n';
    return WriteFileAtomically(AutostartDir(hive) + u'/' + name + QStringLiteral(".desktop"), text.toUtf8(),
                               true);
}

HRESULT GetAutostart(Hive hive, const QString& name, QString& value) {
    // SetAutostart refuses such names, so nothing can have been stored under them: not found,
    // rather than an error.
    if (!UsableEntryName(name)) return S_FALSE;
    QFile file(AutostartDir(hive) + u'/' + name + QStringLiteral(".desktop"));
    if (!file.exists()) return S_FALSE;
    if (!file.open(QIODevice::ReadOnly)) return E_FAIL;
    bool inEntry = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        // Exec lines of other groups, such as desktop actions, must not be taken for the value.
        // The first one inside [Desktop Entry] wins.
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(QStringLiteral("Exec="))) {
            value = ProgramFromExec(line.mid(5));
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT DeleteAutostart(Hive hive, const QString& name) {
    if (!UsableEntryName(name)) return S_FALSE;
    const QString path = AutostartDir(hive) + u'/' + name + QStringLiteral(".desktop");
    if (!QFile::exists(path)) return S_FALSE;
    return QFile::remove(path) ? S_OK : E_ACCESSDENIED;
}

// --- value files -----------------------------------------------------------
// {"<key lower case>": {"<name lower case>": {"name": ..., "value": ...}}}

HRESULT ReadValues(Hive hive, QJsonObject& root) {
    // root is filled only on S_OK. An empty file is not a JSON object and gives E_FAIL, unlike a
    // missing one.
    QFile file(ValueFilePath(hive));
    if (!file.exists()) return S_FALSE;
    if (!file.open(QIODevice::ReadOnly)) return E_FAIL;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return E_FAIL;
    root = doc.object();
    return S_OK;
}

// Stores an entry, keeping the place in the key's order that the name took
// when it was first set.
void PutEntry(QJsonObject& values, const QString& name, QJsonObject entry) {
    // Entries carry a "seq" number besides name and value. Rewriting a name keeps its number; a
    // new name gets the highest in the key plus one, so with 1, 3 and 4 present it gets 5. A
    // deleted name loses its number, and setting it again puts it last.
    const QJsonObject old = values.value(name.toLower()).toObject();
    double seq = 0;
    if (old.contains("seq")) {
        seq = old.value("seq").toDouble();
    } else {
        for (auto it = values.begin(); it != values.end(); ++it)
            seq = std::max(seq, it.value().toObject().value("seq").toDouble());
        seq += 1;
    }
    entry.insert("seq", seq);
    values.insert(name.toLower(), entry);
}

HRESULT WriteValues(Hive hive, const QJsonObject& root) {
    return WriteFileAtomically(ValueFilePath(hive), QJsonDocument(root).toJson(QJsonDocument::Indented),
                               true);
}

}  // namespace

QString StoragePath(Hive hive, const QString& key) {
    return IsRunKey(key) ? AutostartDir(hive) : ValueFilePath(hive);
}

HRESULT SetString(Hive hive, const QString& key, const QString& name, const QString& value) {
    if (NormalKey(key).isEmpty()) return E_INVALIDARG;
    if (IsRunKey(key)) return SetAutostart(hive, name, value);
    QJsonObject root;
    // A damaged file is not overwritten: the other values in it would be lost.
    if (LT_FAILED(ReadValues(hive, root))) return E_FAIL;
    // A key that does not exist yet comes back as an empty object, and the insert below creates
    // it. values is a copy, so it has to be put back into root.
    QJsonObject values = root.value(NormalKey(key)).toObject();
    PutEntry(values, name, QJsonObject{{"name", name}, {"value", value}});
    root.insert(NormalKey(key), values);
    return WriteValues(hive, root);
}

HRESULT GetString(Hive hive, const QString& key, const QString& name, QString& value) {
    if (IsRunKey(key)) return GetAutostart(hive, name, value);
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    const QJsonValue entry = root.value(NormalKey(key)).toObject().value(name.toLower());
    // Binary values are JSON strings too (base64), so a "type" field has to rule them out; plain
    // strings are stored without one.
    if (!entry.isObject() || !entry.toObject().value("value").isString() || entry.toObject().contains("type"))
        return S_FALSE;
    value = entry.toObject().value("value").toString();
    return S_OK;
}

HRESULT CreateKey(Hive hive, const QString& key) {
    if (NormalKey(key).isEmpty()) return E_INVALIDARG;
    // The Run key counts as existing at all times, here as in KeyExists, so there is nothing to
    // create.
    if (IsRunKey(key)) return S_FALSE;
    QJsonObject root;
    if (LT_FAILED(ReadValues(hive, root))) return E_FAIL;
    if (root.value(NormalKey(key)).isObject()) return S_FALSE;
    root.insert(NormalKey(key), QJsonObject{});
    HRESULT hr = WriteValues(hive, root);
    // S_FALSE is reserved here for a key that was there already, so a successful write is reported
    // as S_OK.
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT KeyExists(Hive hive, const QString& key) {
    if (NormalKey(key).isEmpty()) return S_FALSE;
    if (IsRunKey(key)) return S_OK;
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    // Keys are stored flat under their full path, so a value under a\b does not make a exist.
    return root.value(NormalKey(key)).isObject() ? S_OK : S_FALSE;
}

HRESULT SetValue(Hive hive, const QString& key, const QString& name, ValueType type, const QByteArray& data) {
    if (type == ValueType::kString) {
        // Pairs of bytes are read low byte first, and an odd last byte is dropped. Trailing NULs
        // go too: 41 00 00 00 is stored as "A", and GetValue returns it without a terminator.
        QString text(data.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(uint16_t(uint8_t(data[2 * i]) | uint8_t(data[2 * i + 1]) << 8));
        while (text.endsWith(QChar(0))) text.chop(1);
        return SetString(hive, key, name, text);
    }
    // The Run key holds strings only, and those have already left through SetString above.
    if (NormalKey(key).isEmpty() || IsRunKey(key)) return E_INVALIDARG;
    QJsonObject root;
    if (LT_FAILED(ReadValues(hive, root))) return E_FAIL;
    QJsonObject values = root.value(NormalKey(key)).toObject();
    QJsonObject entry{{"name", name}, {"type", type == ValueType::kDWord ? "dword" : "binary"}};
    // Four bytes, low first, become a JSON number: 02 01 00 00 is 258. A double holds every 32-bit
    // value exactly. The casts to uint8_t stop a negative char from setting the higher bits.
    if (type == ValueType::kDWord && data.size() == 4)
        entry.insert("value", double(uint32_t(uint8_t(data[0]) | uint8_t(data[1]) << 8 |
                                              uint8_t(data[2]) << 16 | uint32_t(uint8_t(data[3])) << 24)));
    else
        entry.insert("value", QString::fromLatin1(data.toBase64()));
    // A DWORD of another length was stored as base64 above, so its type has to say binary or
    // GetValue would look for a number.
    if (type == ValueType::kDWord && data.size() != 4) entry.insert("type", "binary");
    PutEntry(values, name, entry);
    root.insert(NormalKey(key), values);
    return WriteValues(hive, root);
}

HRESULT GetValue(Hive hive, const QString& key, const QString& name, ValueType& type, QByteArray& data) {
    if (IsRunKey(key)) {
        QString text;
        HRESULT hr = GetAutostart(hive, name, text);
        if (hr != S_OK) return hr;
        type = ValueType::kString;
        // Makes its own copy of the characters, since text ends with this block. The length is in
        // bytes, two for each UTF-16 unit.
        data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return S_OK;
    }
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    const QJsonObject entry = root.value(NormalKey(key)).toObject().value(name.toLower()).toObject();
    const QJsonValue value = entry.value("value");
    const QString kind = entry.value("type").toString();
    // The "type" field and the JSON type have to agree. An entry where they do not falls through
    // to S_FALSE with both outputs untouched.
    if (kind.isEmpty() && value.isString()) {
        const QString text = value.toString();
        type = ValueType::kString;
        data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return S_OK;
    }
    if (kind == u"dword" && value.isDouble()) {
        const uint32_t v = uint32_t(value.toDouble());
        type = ValueType::kDWord;
        data = QByteArray(4, 0);
        // Low byte first, the reverse of SetValue: 258 gives 02 01 00 00.
        for (int i = 0; i < 4; ++i) data[i] = char(v >> (8 * i));
        return S_OK;
    }
    if (kind == u"binary" && value.isString()) {
        type = ValueType::kBinary;
        data = QByteArray::fromBase64(value.toString().toLatin1());
        return S_OK;
    }
    return S_FALSE;
}

HRESULT DeleteValue(Hive hive, const QString& key, const QString& name) {
    if (IsRunKey(key)) return DeleteAutostart(hive, name);
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    QJsonObject values = root.value(NormalKey(key)).toObject();
    if (!values.contains(name.toLower())) return S_FALSE;
    // The key stays even when its last value goes, so KeyExists still answers S_OK.
    values.remove(name.toLower());
    root.insert(NormalKey(key), values);
    return WriteValues(hive, root);
}

HRESULT ListValues(Hive hive, const QString& key, QStringList& names) {
    if (IsRunKey(key)) return E_INVALIDARG;
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    const QJsonValue values = root.value(NormalKey(key));
    if (!values.isObject()) return S_FALSE;
    std::vector<std::pair<double, QString>> order;
    const QJsonObject v = values.toObject();
    for (auto it = v.begin(); it != v.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        // An entry without "seq" sorts as 0, ahead of the numbered ones, and one without "name" is
        // listed by its lower-case form.
        order.emplace_back(entry.value("seq").toDouble(), entry.value("name").toString(it.key()));
    }
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Cleared only here, so a call that fails or finds no key leaves the caller's list alone.
    names.clear();
    for (auto& [seq, name] : order) names.push_back(name);
    return S_OK;
}

HRESULT DeleteKey(Hive hive, const QString& key) {
    const QString k = NormalKey(key);
    if (k.isEmpty() || IsRunKey(key)) return E_INVALIDARG;
    QJsonObject root;
    HRESULT hr = ReadValues(hive, root);
    if (hr != S_OK) return hr;
    // The separator keeps siblings out: deleting a\host takes a\host\x but not a\hostess.
    const QString below = k + u'\\';
    QStringList gone;
    // Names are gathered first, because removing from the object while walking it would invalidate
    // the iterator.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() == k || it.key().startsWith(below)) gone.push_back(it.key());
    if (gone.isEmpty()) return S_FALSE;
    for (const QString& g : gone) root.remove(g);
    return WriteValues(hive, root);
}

}  // namespace lt::registry
