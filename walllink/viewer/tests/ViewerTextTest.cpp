// The viewer's texts, boxes, password forms and text conversions.
#include <gtest/gtest.h>

// libvncserver's header declares its C functions without C linkage.
extern "C" {
#include <rfb/rfbproto.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstring>
#include <thread>

#include "TextConvert.h"
#include "VncAuth.h"
#include "VncExceptions.h"
#include "ltplatform/iconv/CodePage.h"
#include "walllink/Viewer.h"
#include "walllink/WallLinkText.h"
#include "zk4common/HostPrompter.h"

using namespace walllink;

namespace {

struct Prompter : IHostPrompter {
    struct Box {
        QString caption, text;
        PromptIcon icon;
        uint32_t buttons;
        QThread* thread;
    };
    std::mutex lock;
    std::vector<Box> boxes;
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) override {
        std::lock_guard<std::mutex> hold(lock);
        boxes.push_back({caption, text, icon, buttons, QThread::currentThread()});
        return kPromptOk;
    }
};

class Texts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath("lang.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[String]\n"
            "WallLink_Client_Warning_Info=Warning\n"
            "WallLink_Authentication=Authentication\n"
            "Two=a\\nb\n");
        for (int i = 0; i < 17; ++i) f.write(QStringLiteral("K%1=text %1\n").arg(i).toUtf8());
        f.write(("Long=" + std::string(300, 'x') + "\n").c_str());
        f.close();
        EXPECT_EQ(SetWallLinkLanPath(f.fileName()), S_OK);
        SetHostPrompter(&prompter);
    }
    void TearDown() override {
        SetHostPrompter(nullptr);
        SetWallLinkLanPath({});
    }
    QTemporaryDir dir;
    Prompter prompter;
};

TEST_F(Texts, LookupsFillARingOfSixteen) {
    const char16_t* first = GetLanguageText("K0");
    EXPECT_EQ(QString::fromUtf16(first), "text 0");
    for (int i = 1; i < 16; ++i) GetLanguageText(QStringLiteral("K%1").arg(i));
    EXPECT_EQ(QString::fromUtf16(first), "text 0");
    GetLanguageText("K16");
    EXPECT_EQ(QString::fromUtf16(first), "text 16");

    EXPECT_EQ(LanguageText("Two"), "a\nb");
    EXPECT_EQ(LanguageText("Missing"), "Not found");
    EXPECT_EQ(LanguageText("Long"), QString(254, 'x'));
    SetWallLinkLanPath(dir.filePath("none.ini"));
    EXPECT_EQ(LanguageText("Two"), "Not found");
}

TEST_F(Texts, ShippedEnglishFileHoldsTheViewerTexts) {
    SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    for (const char* key :
         {"WallLink_Connection_closed", "WallLink_Client_Warning_Info", "WallLink_Client_list_overflow",
          "WallLink_Authentication", "IDS_Send_Immediate_Orders_Failed", "IDS_Send_Immediate_Orders_Success"})
        EXPECT_NE(LanguageText(key), "Not found") << key;
}

TEST_F(Texts, ExceptionsShowTheirCaptionAndIcon) {
    struct Case {
        std::function<void()> show;
        QString caption;
        PromptIcon icon;
    };
    const Case cases[] = {
        {[] { WarningException("w").Show(); }, "Warning", PromptIcon::kWarning},
        {[] { ErrorException("e").Show(); }, "Warning", PromptIcon::kCritical},
        {[] { AuthException("a").Show(); }, "Authentication", PromptIcon::kWarning},
    };
    for (const Case& c : cases) {
        prompter.boxes.clear();
        c.show();
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_EQ(prompter.boxes[0].caption, c.caption);
        EXPECT_EQ(prompter.boxes[0].icon, c.icon);
        EXPECT_EQ(prompter.boxes[0].buttons, uint32_t(kPromptOk));
    }
    prompter.boxes.clear();
    QuietException("q").Show();
    Exception("plain").Show();
    EXPECT_TRUE(prompter.boxes.empty());

    // Caught by reference as the base, the box is still the class's own.
    try {
        throw AuthException("refused");
    } catch (const Exception& e) {
        e.Show();
    }
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "refused");
}

TEST_F(Texts, ABoxFromAnotherThreadIsShownOnTheInterfaceThread) {
    int argc = 1;
    char name[] = "viewer_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::atomic<bool> done{false};
    std::thread update([&] {
        ErrorException("from the update thread").Show();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    update.join();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].thread, app.thread());
}

TEST(VncAuth, MatchesLibvncserver) {
    QTemporaryDir dir;
    for (const char* password : {"804279", "", "longer than eight", "\x80\xff\x01zz"}) {
        SCOPED_TRACE(password);
        uint8_t ours[8];
        EncryptStoredPassword(password, ours);
        const QByteArray file = dir.filePath("passwd").toLocal8Bit();
        ASSERT_EQ(rfbEncryptAndStorePasswd(const_cast<char*>(password), const_cast<char*>(file.constData())),
                  0);
        QFile f(QString::fromLocal8Bit(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(ours), 8));

        const auto back = DecryptStoredPassword(ours);
        EXPECT_EQ(std::string(back.get()), std::string(password).substr(0, 8));
        EXPECT_EQ(back[8], 0);

        // libvncserver leaves the challenge as it is for an empty password
        // (its all-zero key is refused as weak); DES itself enciphers it.
        if (!*password) continue;
        uint8_t challenge[16], theirs[16];
        for (int i = 0; i < 16; ++i) challenge[i] = theirs[i] = uint8_t(i * 37 + 11);
        EncryptChallenge(challenge, password);
        rfbEncryptBytes(theirs, const_cast<char*>(password));
        EXPECT_EQ(0, std::memcmp(challenge, theirs, 16));
    }
}

TEST(TextConvert, CapacityMustHoldTheTerminator) {
    lt::codepage::SetAnsiCodePage(1252);
    const char16_t wide[] = u"caf\u00e9";
    char ansi[8];
    std::memset(ansi, '?', sizeof ansi);
    EXPECT_EQ(ToAnsi(4, wide, ansi), -1);
    EXPECT_EQ(ansi[0], '?');
    EXPECT_EQ(ToAnsi(5, wide, ansi), 4);
    EXPECT_EQ(std::string(ansi), "caf\xe9");

    char16_t back[8];
    std::fill(std::begin(back), std::end(back), u'?');
    EXPECT_EQ(ToWide(4, ansi, back), -1);
    EXPECT_EQ(back[0], u'?');
    EXPECT_EQ(ToWide(5, ansi, back), 4);
    EXPECT_EQ(std::u16string(back), u"caf\u00e9");
}

}  // namespace
