#include "zk4common/Language.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "ltplatform/profile/profile.h"

namespace {

// The buffer the texts were read into: 999 characters and the terminator.
constexpr int kBufferChars = 1000;

struct Conversion {
    int start = 0;   // index of '%'
    int length = 0;  // through the conversion character
    QString flags;
    int width = -1;
    int precision = -1;
    char type = 0;  // 'd', 'u', 'x', 'X', 'f', 's'; '%' for a literal percent
};

// The conversions of a printf format, or none when one is outside the set.
std::optional<std::vector<Conversion>> Parse(const QString& format) {
    std::vector<Conversion> out;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        if (format[i] != u'%') continue;
        Conversion c;
        c.start = i;
        int j = i + 1;
        while (j < n && QStringLiteral("-+ #0").contains(format[j])) c.flags += format[j++];
        if (j < n && format[j].isDigit()) {
            c.width = 0;
            while (j < n && format[j].isDigit()) c.width = c.width * 10 + format[j++].digitValue();
        }
        if (j < n && format[j] == u'.') {
            ++j;
            c.precision = 0;
            while (j < n && format[j].isDigit()) c.precision = c.precision * 10 + format[j++].digitValue();
        }
        while (j < n && (format[j] == u'l' || format[j] == u'h')) ++j;
        if (j >= n) return std::nullopt;
        const char16_t t = format[j].unicode();
        switch (t) {
            case u'%':
                if (j != i + 1) return std::nullopt;
                c.type = '%';
                break;
            case u'd':
            case u'i':
                c.type = 'd';
                break;
            case u'u':
            case u'x':
            case u'X':
            case u'f':
            case u's':
                c.type = char(t);
                break;
            default:
                return std::nullopt;
        }
        c.length = j - i + 1;
        out.push_back(c);
        i = j;
    }
    return out;
}

QString PrintNumber(const Conversion& c, const CLanguage::Arg& a) {
    QByteArray spec = "%" + c.flags.toLatin1();
    if (c.width >= 0) spec += QByteArray::number(c.width);
    if (c.precision >= 0) spec += "." + QByteArray::number(c.precision);
    char buffer[512];
    if (c.type == 'f') {
        spec += 'f';
        std::snprintf(buffer, sizeof buffer, spec.constData(), a.real);
    } else if (c.type == 'd') {
        spec += "lld";
        const long long v = a.kind == CLanguage::Arg::kInteger ? a.integer : (long long)a.unsignedValue;
        std::snprintf(buffer, sizeof buffer, spec.constData(), v);
    } else {
        spec += "ll";
        spec += c.type;
        unsigned long long v = a.unsignedValue;
        // A negative int prints as its 32-bit pattern, as printf shows it.
        if (a.kind == CLanguage::Arg::kInteger)
            v = a.integer >= INT32_MIN && a.integer <= INT32_MAX
                    ? (unsigned long long)uint32_t(int32_t(a.integer))
                    : (unsigned long long)a.integer;
        std::snprintf(buffer, sizeof buffer, spec.constData(), v);
    }
    return QString::fromLatin1(buffer);
}

QString PrintText(const Conversion& c, const QString& text) {
    QString s = c.precision >= 0 ? text.left(c.precision) : text;
    if (c.width > s.size()) {
        const QString pad(c.width - s.size(), u' ');
        s = c.flags.contains(u'-') ? s + pad : pad + s;
    }
    return s;
}

}  // namespace

QString CLanguage::GetString(const QString& key) const {
    QString text = lt::profile::GetString(QStringLiteral("String"), key, QStringLiteral("Not found"),
                                          kBufferChars, m_path);
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

QString CLanguage::GetRawString(const QString& key) const {
    return lt::profile::GetString(QStringLiteral("String"), key, QString(), kBufferChars, m_path);
}

QString CLanguage::Format(const QString& key, std::initializer_list<Arg> args) const {
    return FormatText(GetString(key), args);
}

QString CLanguage::FormatText(const QString& format, std::initializer_list<Arg> args) {
    const std::optional<std::vector<Conversion>> conversions = Parse(format);
    if (!conversions) return format;
    size_t wanted = 0;
    for (const Conversion& c : *conversions) wanted += c.type != '%';
    if (wanted != args.size()) return format;

    QString out;
    int at = 0;
    const Arg* arg = args.begin();
    for (const Conversion& c : *conversions) {
        out += format.mid(at, c.start - at);
        at = c.start + c.length;
        if (c.type == '%') {
            out += u'%';
            continue;
        }
        const bool integerArg = arg->kind == Arg::kInteger || arg->kind == Arg::kUnsigned;
        const bool fits = c.type == 's'   ? arg->kind == Arg::kText
                          : c.type == 'f' ? arg->kind == Arg::kReal
                                          : integerArg;
        if (!fits) return format;
        out += c.type == 's' ? PrintText(c, arg->text) : PrintNumber(c, *arg);
        ++arg;
    }
    out += format.mid(at);
    return out;
}
