#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/Prompts.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

namespace lt::maintenance {
namespace {

using Code = CZk4Config::AccessCode;

// The shipped default codes, kept out of the tree's plain text.
QString Plain(const char* hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex));
}
const char* const kHiddenHex = "7061786d6f6c";
const char* const kServiceHex = "766435";
const char* const kMaintenanceHex = "7170";
const char* const kHardwareHex = "353733";
const char* const kAdminHex = "5733";

class Prompts : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 0;
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << (m.key.isEmpty() ? m.text : m.key);
            return QMessageBox::Ok;
        });
        m_config.Init(CfgPath());
        SetKeySwitch(1);
    }
    void TearDown() override {
        ui::SetMessageSink({});
        SetKeySwitch(1);
        qunsetenv("LUMENTIDE_HOME");
    }
    QString CfgPath() const { return m_home.filePath(QStringLiteral("LUMENTIDE.cfg")); }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QStringList shown;
};

TEST_F(Prompts, KeyBoxShowsOnlyForTheHiddenWordAndRecordsTheSwitch) {
    CKeyInput prompt(m_config);
    EXPECT_TRUE(prompt.KeyBox()->isHidden());
    EXPECT_TRUE(prompt.KeyBox()->isChecked());
    EXPECT_EQ(prompt.Edit()->echoMode(), QLineEdit::Password);

    const QString word = Plain(kHiddenHex);
    prompt.Edit()->setText(word.left(word.size() - 1));
    ASSERT_TRUE(test::WaitFor([&] { return !prompt.CheckPending(); }, 10000));
    EXPECT_TRUE(prompt.KeyBox()->isHidden());

    // A stale check of an earlier text cannot win over the latest.
    prompt.Edit()->setText(word);
    prompt.Edit()->setText(word + QLatin1Char('x'));
    prompt.Edit()->setText(word);
    ASSERT_TRUE(test::WaitFor([&] { return !prompt.CheckPending(); }, 10000));
    EXPECT_FALSE(prompt.KeyBox()->isHidden());

    prompt.KeyBox()->click();
    EXPECT_EQ(KeySwitch(), 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEY_VALID")});
    CZk4Config fresh;
    fresh.Init(CfgPath());
    EXPECT_EQ(fresh.GetKeySwitchRecord(), 0);
    prompt.KeyBox()->click();
    EXPECT_EQ(KeySwitch(), 1);
    EXPECT_EQ(shown.last(), u"IDS_KEY_CANCLED");

    EXPECT_EQ(prompt.TakeText(), word);
    EXPECT_TRUE(prompt.Edit()->text().isEmpty());
}

TEST_F(Prompts, DefaultCodesVerifyAndSetReplacesThem) {
    EXPECT_TRUE(AccessCodes::Verify(m_config, Code::MaintenanceCode, Plain(kMaintenanceHex)));
    EXPECT_TRUE(AccessCodes::Verify(m_config, Code::HardwarePassword, Plain(kHardwareHex)));
    EXPECT_TRUE(AccessCodes::Verify(m_config, Code::AdminPassword, Plain(kAdminHex)));
    EXPECT_TRUE(AccessCodes::Verify(m_config, Code::ServiceCode, Plain(kServiceHex)));
    EXPECT_TRUE(AccessCodes::Verify(m_config, Code::HiddenWord, Plain(kHiddenHex)));
    EXPECT_FALSE(AccessCodes::Verify(m_config, Code::MaintenanceCode, Plain(kMaintenanceHex).toUpper()));
    EXPECT_FALSE(AccessCodes::Verify(m_config, Code::ServiceCode, QString()));

    QString entered = Plain(kServiceHex);
    AccessCodes::Verify(m_config, Code::ServiceCode, entered);
    EXPECT_TRUE(entered.isEmpty()) << "the entry is wiped after the check";

    ASSERT_EQ(AccessCodes::Set(m_config, Code::ServiceCode, QStringLiteral("new service")), S_OK);
    CZk4Config fresh;
    fresh.Init(CfgPath());
    EXPECT_TRUE(AccessCodes::Verify(fresh, Code::ServiceCode, QStringLiteral("new service")));
    EXPECT_FALSE(AccessCodes::Verify(fresh, Code::ServiceCode, Plain(kServiceHex)));
    EXPECT_TRUE(AccessCodes::Verify(fresh, Code::MaintenanceCode, Plain(kMaintenanceHex)));
    EXPECT_EQ(AccessCodes::Set(m_config, Code::ServiceCode, QString()), E_INVALIDARG);
    EXPECT_EQ(m_config.SetAccessCodeHash(Code::ServiceCode, QStringLiteral("plain")), E_INVALIDARG);
}

TEST_F(Prompts, ACodeFieldInTheClearIsRefused) {
    ASSERT_EQ(m_config.Save(), S_OK);
    QFile file(CfgPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    const QRegularExpression field(QStringLiteral("<ServiceCode>[^<]*</ServiceCode>"));
    QString text = QString::fromUtf8(xml);
    ASSERT_TRUE(text.contains(field));
    text.replace(field, QStringLiteral("<ServiceCode>opensesame</ServiceCode>"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    CZk4Config loaded;
    loaded.Init(CfgPath());
    EXPECT_FALSE(AccessCodes::Verify(loaded, Code::ServiceCode, QStringLiteral("opensesame")));
    EXPECT_TRUE(AccessCodes::Verify(loaded, Code::ServiceCode, Plain(kServiceHex)));
}

TEST_F(Prompts, CodesAreStoredOnlyAsArgon2idStrings) {
    ASSERT_EQ(m_config.Save(), S_OK);
    QFile cfg(CfgPath());
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(cfg.readAll());
    QFile ini(QStringLiteral(LT_SOURCE_DIR "/data/defaults.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString defaults = QString::fromUtf8(ini.readAll());
    for (const char* name :
         {"HiddenWord", "ServiceCode", "MaintenanceCode", "HardwarePassword", "AdminPassword"}) {
        const QString key = QString::fromLatin1(name);
        const auto inCfg = QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(key)).match(written);
        ASSERT_TRUE(inCfg.hasMatch()) << name;
        EXPECT_TRUE(inCfg.captured(1).startsWith(QLatin1String("$argon2id$"))) << name;
        const auto inIni =
            QRegularExpression(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption)
                .match(defaults);
        ASSERT_TRUE(inIni.hasMatch()) << name;
        EXPECT_TRUE(inIni.captured(1).startsWith(QLatin1String("$argon2id$"))) << name;
    }

    // No source of the tree carries a code as a quoted literal.
    QStringList codes;
    for (const char* hex : {kHiddenHex, kServiceHex, kMaintenanceHex, kHardwareHex, kAdminHex})
        codes << QRegularExpression::escape(Plain(hex));
    const QRegularExpression literal(QStringLiteral("\"(%1)\"").arg(codes.join(QLatin1Char('|'))));
    int scanned = 0;
    for (const char* top : {"app", "common", "include", "platform", "sender", "screensetup", "data", "daemon",
                            "walllink", "itempaint", "storage", "huetune", "tests"}) {
        QDirIterator it(QStringLiteral(LT_SOURCE_DIR "/") + QLatin1String(top), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!QRegularExpression(QStringLiteral("\\.(cpp|h|ini|txt|cfg|xml|json)$"))
                     .match(path)
                     .hasMatch())
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            ++scanned;
            const auto m = literal.match(QString::fromUtf8(f.readAll()));
            EXPECT_FALSE(m.hasMatch()) << path.toStdString() << ": " << m.captured().toStdString();
        }
    }
    EXPECT_GT(scanned, 100);
}

TEST_F(Prompts, CardNumberInputRefusesNumbersOutsideItsRange) {
    for (auto [text, accepted] :
         {std::pair{"0", false}, {"2049", false}, {"x", false}, {"1", true}, {"2048", true}}) {
        CCardNumberInput input;
        EXPECT_EQ(input.Number(), 1);
        shown.clear();
        input.Edit()->setText(QString::fromLatin1(text));
        input.accept();
        EXPECT_EQ(input.result() == QDialog::Accepted, accepted) << text;
        EXPECT_EQ(shown.size(), accepted ? 0 : 1) << text;
        if (accepted) {
            EXPECT_EQ(input.Number(), QString::fromLatin1(text).toInt());
        }
    }
}

TEST(SharedFunctions, IsStringEqualA) {
    EXPECT_TRUE(IsStringEqualA(QString(), ""));
    EXPECT_TRUE(IsStringEqualA(QStringLiteral("abc"), "abc"));
    EXPECT_FALSE(IsStringEqualA(QStringLiteral("abc"), "ABC"));
    EXPECT_TRUE(IsStringEqualA(QString(QChar(0xE9)), "\xE9")) << "the narrow text is Latin-1";
    EXPECT_FALSE(IsStringEqualA(QStringLiteral("ab"), "abc"));
}

struct JsonSeen {
    QStringList keys, strings;
};

int OnString(void* ctx, const unsigned char* text, size_t n) {
    static_cast<JsonSeen*>(ctx)->strings
        << QString::fromUtf8(reinterpret_cast<const char*>(text), qsizetype(n));
    return 1;
}
int OnKey(void* ctx, const unsigned char* text, size_t n) {
    static_cast<JsonSeen*>(ctx)->keys << QString::fromUtf8(reinterpret_cast<const char*>(text), qsizetype(n));
    return 1;
}

TEST_F(Prompts, ParseJsonFeedsTheListHandlersAndReadsOnlyItsLength) {
    SetJsonListHandlers(&OnString, &OnKey);
    const std::string text = R"({"city": "Oslo", /* comment */ "list": ["a", 1, true], "next": "b"})";
    // Exactly the bytes, no terminating zero behind them.
    std::vector<char> bytes(text.begin(), text.end());
    JsonSeen all;
    EXPECT_EQ(ParseJson(&all, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(all.keys, (QStringList{"city", "list", "next"}));
    EXPECT_EQ(all.strings, (QStringList{"Oslo", "a", "b"}));

    JsonSeen part;
    const size_t upTo = text.find("\"list\"");
    std::vector<char> head(text.begin(), text.begin() + long(upTo));
    EXPECT_EQ(ParseJson(&part, head.data(), head.size()), 0);
    EXPECT_EQ(part.keys, QStringList{"city"});

    JsonSeen broken;
    const std::string bad = R"({"a": "b", ]})";
    EXPECT_EQ(ParseJson(&broken, bad.data(), bad.size()), 0);
    EXPECT_TRUE(shown.isEmpty());
    SetJsonListHandlers(nullptr, nullptr);
}

TEST(SharedFunctions, FormatTextFillsConversionsInOrder) {
    EXPECT_EQ(FormatText(QStringLiteral("card %d of %s"), {3, QStringLiteral("Ä")}), u"card 3 of Ä");
    EXPECT_EQ(FormatText(QStringLiteral("%s %d.%2d"), {QStringLiteral("R"), 4, 5}), u"R 4. 5");
    EXPECT_EQ(FormatText(QStringLiteral("%.0f%% %d"), {12.6}), u"13% %d");
    EXPECT_EQ(FormatText(QStringLiteral("%d"), {QStringLiteral("x")}), u"x");
}

}  // namespace
}  // namespace lt::maintenance
