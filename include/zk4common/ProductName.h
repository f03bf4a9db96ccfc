// Card model, customer and serial names by language, read from
// "ProductName.dat" (any encoding the text file recognises). One thread at a
// time uses an instance.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "lt/hresult.h"
#include "zk4common_export.h"

struct SProductName {
    int32_t code = 0;
    char16_t lang[32] = {};
    char16_t name[32] = {};
};

struct SCustomerName {
    int32_t code = 0;
    char16_t lang[32] = {};
    char16_t name[64] = {};
};

struct SProductSerialName {
    int32_t code = 0;
    int32_t second = 0;
    char16_t lang[32] = {};
    char16_t name[32] = {};
};

class ZK4COMMON_EXPORT CProductNameManager {
public:
    // Appends every row of the file; 0, or 0xE0830008 when it cannot be opened.
    HRESULT LoadFromFile(const QString& path);
    // Empty or exactly "Auto" means "English".
    void SetLang(const QString& lang);
    QString GetLang() const { return m_lang; }

    QString GetProductName(uint8_t code) const;
    QString GetProductFullName(uint8_t code, uint8_t major, uint8_t minor, uint16_t customer, uint8_t subCode,
                               uint8_t armMajor, uint8_t armMinor, int showArm) const;

    const QList<SProductName>& Products() const { return m_products; }
    const QList<SCustomerName>& Customers() const { return m_customers; }
    const QList<SProductSerialName>& Serials() const { return m_serials; }

protected:
    QString GetCustomerInfo(uint16_t customer, uint8_t subCode) const;

private:
    void AddRow(int section, const QString& line);

    QList<SProductName> m_products;
    QList<SCustomerName> m_customers;
    QList<SProductSerialName> m_serials;
    QString m_lang;
};
