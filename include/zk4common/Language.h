// The texts of one language file (an INI file whose section "String" maps
// keys to texts) for the libraries that keep their own: each holds a copy of
// the path the host hands it, taken from the process's one language file
// (zk4common/LanguageFile.h). Every lookup reads the file anew.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "zk4common_export.h"

class ZK4COMMON_EXPORT CLanguage {
public:
    // One value for a format: integers for %d, %u and %x, floating point for
    // %f, text for %s.
    struct Arg {
        enum Kind { kInteger, kUnsigned, kReal, kText };
        Kind kind;
        int64_t integer = 0;
        uint64_t unsignedValue = 0;
        double real = 0;
        QString text;

        Arg(int v) : kind(kInteger), integer(v) {}
        Arg(long v) : kind(kInteger), integer(v) {}
        Arg(long long v) : kind(kInteger), integer(v) {}
        Arg(unsigned v) : kind(kUnsigned), unsignedValue(v) {}
        Arg(unsigned long v) : kind(kUnsigned), unsignedValue(v) {}
        Arg(unsigned long long v) : kind(kUnsigned), unsignedValue(v) {}
        Arg(double v) : kind(kReal), real(v) {}
        Arg(const QString& v) : kind(kText), text(v) {}
        Arg(const char* v) : kind(kText), text(QString::fromUtf8(v)) {}
    };

    CLanguage() = default;
    explicit CLanguage(const QString& file) : m_path(file) {}

    void SetFile(const QString& file) { m_path = file; }
    const QString& File() const { return m_path; }

    // The text of key: "Not found" when the key, its section or the file is
    // missing; at most 999 characters; each backslash-n becomes a line break.
    QString GetString(const QString& key) const;
    // The value as written (at most 999 characters), empty when missing.
    QString GetRawString(const QString& key) const;
    // The text of key formatted with args (FormatText).
    QString Format(const QString& key, std::initializer_list<Arg> args) const;

    // Fills a text's conversions with args, one each in order: %d and %i,
    // %u, %x and %X take integers, %f floating point, %s text; flags, width,
    // precision (%.2f, %02X) and %% as in printf. A text with any other
    // conversion, or whose conversions do not match args in count and kind,
    // comes back unchanged: a translated text never reads what was not given.
    static QString FormatText(const QString& format, std::initializer_list<Arg> args);

private:
    QString m_path;
};
