#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "zk4common/ProductName.h"

namespace {

class ProductNameTest : public ::testing::Test {
protected:
    CProductNameManager Load(const QByteArray& text) {
        EXPECT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(u"ProductName.dat"_qs);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        CProductNameManager m;
        EXPECT_EQ(m.LoadFromFile(path), S_OK);
        return m;
    }
    QTemporaryDir m_dir;
};

const QByteArray kFile =
    "1,English,Alpha\r\n"
    "1,Deutsch,AlphaDE\r\n"
    "#Product#\r\n"
    "8,,English,,  Jx  \r\n"
    "4,English,Rx\r\n"
    "x4,English,Dropped\r\n"
    "5,English\r\n"
    "\r\n"
    "#customer#\r\n"
    "300,English,Acme\r\n"
    "301,English,Beta\r\n"
    "#product_serial#\r\n"
    "301,7,English,S1\r\n"
    "301,z,English,Bad\r\n";

TEST_F(ProductNameTest, LookupsByLanguageAndFullNames) {
    CProductNameManager m = Load(kFile);
    EXPECT_EQ(m.Products().size(), 4);
    EXPECT_EQ(m.Customers().size(), 2);
    EXPECT_EQ(m.Serials().size(), 1);
    EXPECT_EQ(m.Serials()[0].second, 7);

    struct SCase {
        const char* lang;
        uint8_t code, major, minor;
        uint16_t customer;
        int showArm;
        const char16_t* expected;
    } cases[] = {
        {"deutsch", 1, 0, 0, 0, 0, u"AlphaDE 0.0 "},
        {"French", 1, 0, 0, 0, 0, u"Alpha 0.0 "},
        {"Auto", 1, 0, 0, 0, 0, u"Alpha 0.0 "},
        {"", 8, 3, 5, 0, 1, u"Jx 3.05 ARM: 1.02 "},
        {"", 8, 3, 5, 0, 0, u"Jx 3.05 "},
        {"", 4, 3, 5, 0, 1, u"Rx 3.5 "},
        {"", 4, 3, 5, 300, 0, u"Rx 3.5 Acme-XXXXX "},
        {"", 4, 3, 5, 301, 0, u"Rx 3.5 Beta-S1 "},
        {"", 4, 3, 5, 999, 0, u"Rx 3.5 "},
        {"", 5, 1, 0, 0, 0, u" 1.0 "},     // two-piece row dropped
        {"", 0x84, 1, 2, 0, 0, u" 1.2 "},  // non-numeric code dropped
    };
    for (const auto& c : cases) {
        m.SetLang(QString::fromLatin1(c.lang));
        EXPECT_EQ(m.GetProductFullName(c.code, c.major, c.minor, c.customer, 0, 1, 2, c.showArm),
                  QString::fromUtf16(c.expected))
            << c.lang << " " << int(c.code);
    }
}

TEST_F(ProductNameTest, LongFieldsAreCutAndMissingFilesFail) {
    CProductNameManager m = Load("9,English," + QByteArray(40, 'n') + "\n");
    m.SetLang(u"English"_qs);
    EXPECT_EQ(m.GetProductName(9), QString(31, u'n'));
    EXPECT_EQ(m.LoadFromFile(m_dir.filePath(u"none.dat"_qs)), lt::E_OPENFILE);
    EXPECT_EQ(m.Products().size(), 1);
}

TEST_F(ProductNameTest, ShippedFileNamesEveryModel) {
    CProductNameManager m;
    ASSERT_EQ(m.LoadFromFile(QStringLiteral(LT_DATA_DIR "/ProductName.dat")), S_OK);
    for (const char* lang : {"English", "Chinese"}) {
        m.SetLang(QString::fromLatin1(lang));
        for (uint8_t code : {4, 5, 6, 8, 16, 0x84, 0x88, 0x90})
            EXPECT_FALSE(m.GetProductName(code).isEmpty()) << lang << " " << int(code);
    }
    m.SetLang(u"Chinese"_qs);
    EXPECT_NE(m.GetProductName(4), [] {
        CProductNameManager e;
        e.LoadFromFile(QStringLiteral(LT_DATA_DIR "/ProductName.dat"));
        e.SetLang(u"English"_qs);
        return e.GetProductName(4);
    }());
}

}  // namespace
