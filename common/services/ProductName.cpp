#include "zk4common/ProductName.h"

#include <QStringList>

#include "zk4common/StdioFileEx.h"

namespace {

enum { kProducts = 0, kCustomers = 1, kSerials = 2 };

template <size_t N>
void Fill(char16_t (&field)[N], const QString& text) {
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(N) - 1);
    for (qsizetype i = 0; i < n; ++i) field[i] = text[i].unicode();
    field[n] = 0;
}

template <size_t N>
QString Text(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return QString::fromUtf16(field, qsizetype(n));
}

// The current language's row ends the walk; an English row counts until a
// later one replaces it.
template <typename Row>
QString Match(const QList<Row>& rows, int32_t code, const QString& lang) {
    QString found;
    for (const Row& row : rows) {
        if (row.code != code) continue;
        const QString rowLang = Text(row.lang);
        if (rowLang.compare(lang, Qt::CaseInsensitive) == 0) return Text(row.name);
        if (rowLang.compare(u"English", Qt::CaseInsensitive) == 0) found = Text(row.name);
    }
    return found;
}

bool Number(const QString& piece, int32_t& out) {
    bool ok = false;
    out = piece.toInt(&ok, 10);
    return ok;
}

}  // namespace

HRESULT CProductNameManager::LoadFromFile(const QString& path) {
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::shareDenyNone | CStdioFileEx::typeText))
        return lt::E_OPENFILE;
    int section = kProducts;
    QString line;
    while (file.ReadString(line)) {
        const QString marker = line.trimmed();
        if (marker.compare(u"#product#", Qt::CaseInsensitive) == 0)
            section = kProducts;
        else if (marker.compare(u"#customer#", Qt::CaseInsensitive) == 0)
            section = kCustomers;
        else if (marker.compare(u"#product_serial#", Qt::CaseInsensitive) == 0)
            section = kSerials;
        else if (!marker.isEmpty())
            AddRow(section, line);
        line.clear();
    }
    return S_OK;
}

void CProductNameManager::AddRow(int section, const QString& line) {
    QStringList pieces;
    for (const QString& piece : line.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) pieces.append(trimmed);
    }
    int32_t code = 0;
    if (pieces.isEmpty() || !Number(pieces[0], code)) return;
    if (section == kSerials) {
        int32_t second = 0;
        if (pieces.size() < 4 || !Number(pieces[1], second)) return;
        SProductSerialName row;
        row.code = code;
        row.second = second;
        Fill(row.lang, pieces[2]);
        Fill(row.name, pieces[3]);
        m_serials.append(row);
        return;
    }
    if (pieces.size() < 3) return;
    if (section == kCustomers) {
        SCustomerName row;
        row.code = code;
        Fill(row.lang, pieces[1]);
        Fill(row.name, pieces[2]);
        m_customers.append(row);
    } else {
        SProductName row;
        row.code = code;
        Fill(row.lang, pieces[1]);
        Fill(row.name, pieces[2]);
        m_products.append(row);
    }
}

void CProductNameManager::SetLang(const QString& lang) {
    m_lang = lang.isEmpty() || lang == u"Auto" ? QStringLiteral("English") : lang;
}

QString CProductNameManager::GetProductName(uint8_t code) const {
    return Match(m_products, code, m_lang);
}

QString CProductNameManager::GetCustomerInfo(uint16_t customer, uint8_t) const {
    const QString name = Match(m_customers, customer, m_lang);
    if (name.isEmpty()) return QString();
    QString serial = Match(m_serials, customer, m_lang);
    if (serial.isEmpty()) serial = QStringLiteral("XXXXX");
    return name + u'-' + serial;
}

QString CProductNameManager::GetProductFullName(uint8_t code, uint8_t major, uint8_t minor, uint16_t customer,
                                                uint8_t subCode, uint8_t armMajor, uint8_t armMinor,
                                                int showArm) const {
    const bool arm = code == 8 || code == 0x88;
    QString text = GetProductName(code) + u' ' + QString::number(major) + u'.' +
                   (arm ? QStringLiteral("%1").arg(minor, 2, 10, QChar(u'0')) : QString::number(minor)) +
                   u' ';
    if (showArm && arm) text += QStringLiteral("ARM: %1.%2 ").arg(armMajor).arg(armMinor, 2, 10, QChar(u'0'));
    if (customer != 0) {
        const QString info = GetCustomerInfo(customer, subCode);
        if (!info.isEmpty()) text += info + u' ';
    }
    return text;
}
