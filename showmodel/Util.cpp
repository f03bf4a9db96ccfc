/*
 * Makes random identifiers and joins path texts without touching the file system. CombinePath
 * rests on the private helpers: IsAbsolute decides which argument supplies the root, Split cuts a
 * text into root and components, and one loop then resolves the dots. Nothing is kept between
 * calls except the state of Qt's global generator.
 */
#include "Util.h"

#include <QRandomGenerator>
#include <QStringList>
#include <cstring>

#include "lt/quuid.h"

namespace showmodel {

// A random (version 4) identifier. QUuid::createUuid draws every one from
// the system's generator, which cost loading a project a tenth of its time;
// the shared generator is seeded from it once.
GUID NewGuid() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    uint8_t bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    // Byte 6 holds the version in its high half and byte 8 the variant in its top two bits: 0xAB
    // becomes 0x4B in byte 6, 0xFF becomes 0xBF in byte 8. The other 122 bits stay random.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    return lt::ToGuid(QUuid::fromRfc4122(QByteArrayView(bytes, 16)));
}

namespace {

bool IsSep(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool HasDrive(const QString& p) {
    return p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter();
}

bool IsAbsolute(const QString& p) {
    return (!p.isEmpty() && IsSep(p[0])) || HasDrive(p);
}

// Splits off the root ("/", "C:\", "\\") and the components of a path.
void Split(const QString& p, QString& root, QStringList& parts) {
    int at = 0;
    root.clear();
    if (HasDrive(p)) {
        root = p.left(2);
        at = 2;
        if (at < p.size() && IsSep(p[at])) ++at;
        root += QLatin1Char('\\');
    } else if (p.size() >= 2 && p[0] == QLatin1Char('\\') && p[1] == QLatin1Char('\\')) {
        root = QStringLiteral("\\\\");
        at = 2;
    } else if (!p.isEmpty() && IsSep(p[0])) {
        root = QString(p[0]);
        at = 1;
    }
    QString cur;
    // Runs one step past the last character so that the final component is stored too. Empty
    // components are dropped: "a//b/" gives "a" and "b".
    for (int i = at; i <= p.size(); ++i) {
        if (i == p.size() || IsSep(p[i])) {
            if (!cur.isEmpty()) parts << cur;
            cur.clear();
        } else {
            cur += p[i];
        }
    }
}

}  // namespace

QString CombinePath(const QString& base, const QString& relative) {
    if (base.isEmpty() && relative.isEmpty()) return {};
    QChar sep = QLatin1Char('/');
    if (HasDrive(base) || (base.contains(QLatin1Char('\\')) && !base.contains(QLatin1Char('/'))))
        sep = QLatin1Char('\\');
    QString root;
    QStringList parts;
    if (IsAbsolute(relative)) {
        Split(relative, root, parts);
        if (root.size() == 1) root = sep;
    } else {
        Split(base, root, parts);
        if (root.size() == 1) root = sep;
        QString relRoot;
        QStringList relParts;
        Split(relative, relRoot, relParts);
        parts += relParts;
    }
    // A drive root takes the chosen separator as well: base "/srv" with "C:\x" gives "C:/x".
    if (root.endsWith(QLatin1Char('\\')) && root.size() == 3) root[2] = sep;
    QStringList out;
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            // Below a root a surplus ".." is dropped, so "/" with "../a" gives "/a", while "a"
            // with "../../b" gives "../b".
            if (!out.isEmpty() && out.last() != QLatin1String("..")) {
                out.removeLast();
            } else if (root.isEmpty()) {
                out << part;  // a relative result keeps what it cannot resolve
            }
            continue;
        }
        out << part;
    }
    return root + out.join(sep);
}

}  // namespace showmodel
