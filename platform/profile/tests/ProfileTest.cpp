/*
 * Checks the profile reader and writer through their public functions on real files in a temporary
 * folder. Tests lay down exact bytes with Write, call GetString or WriteString, and compare either
 * the value or the raw bytes that Read brings back. Comparing bytes shows what a value alone would
 * hide: line ends, blank lines, the byte-order mark and lines that had to stay untouched.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ltplatform/profile/profile.h"

namespace {

// The folder is new for each test and goes away with it. m_file is only a name until Write or
// WriteString creates the file.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath("test.ini");
    }
    void Write(const QByteArray& bytes) {
        // Leaving the function closes f and flushes it, so the code under test sees the complete
        // content.
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read() {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Get(const QString& section, const QString& key, const QString& def = "dflt", int size = 1000) {
        return lt::profile::GetString(section, key, def, size, m_file);
    }
    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
    // "hello=second" and the later "[string]" repeat earlier names in another case; the expected
    // values show that the first of each wins and that "Late" is not found.
    Write(
        "; comment=no\r\n[String]\r\n  Hello = Hi there  \r\nQuoted=\"  padded \"\r\nsingle='x'\r\n"
        "Empty=\r\nhello=second\r\n[Other]\r\nHello=other\r\n[string]\r\nLate=ignored\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"String", "Hello", "Hi there"}, {"STRING", "hELLO", "Hi there"}, {"String", "Quoted", "  padded "},
        {"String", "single", "x"},       {"String", "Empty", ""},         {"Other", "hello", "other"},
        {"String", "Missing", "dflt"},   {"Nowhere", "Hello", "dflt"},    {"String", "Late", "dflt"},
        {"String", "; comment", "dflt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(Get("String", "Hello", "", 4), "Hi ");
    EXPECT_EQ(Get("String", "Missing", "trailing   "), "trailing");
    EXPECT_EQ(Get("String", "Hello", "", 0), "");
    EXPECT_EQ(lt::profile::GetString("s", "k", "none", 260, m_dir.filePath("absent.ini")), "none");
}

TEST_F(ProfileTest, WritingKeepsTheRestOfTheFile) {
    Write("; keep me\r\n[Config]\r\nUSBPLAY_COPY=NO\r\n\r\n[Other]\r\na=1\r\n");
    ASSERT_EQ(lt::profile::WriteString("config", "usbplay_copy", "YES", m_file), S_OK);
    ASSERT_EQ(lt::profile::WriteString("Config", "USBPLAY_COPY_DEST", "/media/usb", m_file), S_OK);
    ASSERT_EQ(lt::profile::WriteString("New", "k", "v", m_file), S_OK);
    // The first key keeps its spelling and place, the second goes in before the blank line that
    // precedes [Other], and the unknown section lands at the end.
    EXPECT_EQ(Read(),
              "; keep me\r\n[Config]\r\nUSBPLAY_COPY=YES\r\nUSBPLAY_COPY_DEST=/media/usb\r\n\r\n"
              "[Other]\r\na=1\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(Get("CONFIG", "usbplay_copy_dest"), "/media/usb");
}

TEST_F(ProfileTest, Utf16FilesStayUtf16) {
    const QString text = "[String]\r\nName=Grüße\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    // Copies each unit in the host's byte order, which agrees with the FF FE mark on a
    // little-endian machine.
    for (QChar c : text) utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    Write(utf16);
    EXPECT_EQ(Get("String", "Name"), "Grüße");
    ASSERT_EQ(lt::profile::WriteString("String", "Name", "Größe", m_file), S_OK);
    EXPECT_TRUE(Read().startsWith("\xFF\xFE"));
    EXPECT_EQ(Get("String", "Name"), "Größe");
}

TEST_F(ProfileTest, FileInAnotherCodePageIsNotRewritten) {
    // 0xC4 opens a two-byte UTF-8 sequence but 0xE3 cannot continue it, so the text counts as not
    // lossless and even adding another key is refused.
    const QByteArray gbk = "[String]\r\nName=\xC4\xE3\xBA\xC3\r\n";
    Write(gbk);
    EXPECT_EQ(lt::profile::WriteString("String", "Other", "x", m_file), E_FAIL);
    EXPECT_EQ(Read(), gbk);
}

TEST_F(ProfileTest, LineBreaksCannotSmuggleKeys) {
    EXPECT_EQ(
        lt::profile::WriteString("Config", "USBPLAY_COPY_DEST", "x\r\n[Config]\r\nUSBPLAY_COPY=YES", m_file),
        E_INVALIDARG);
    EXPECT_EQ(lt::profile::WriteString("", "k", "v", m_file), E_INVALIDARG);
    // Both calls fail on their arguments, before the path is resolved or a file touched.
    EXPECT_FALSE(QFile::exists(m_file));
}

TEST_F(ProfileTest, BareNamesLiveInTheProfileFolder) {
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("cfg").toLocal8Bit());
    // The test makes neither "cfg" nor "lumentide" below it, so success also needs the write to
    // create those folders.
    ASSERT_EQ(lt::profile::WriteString("Config", "USBPLAY_COPY", "YES", "UsbConfig"), S_OK);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("cfg/lumentide/UsbConfig")));
    EXPECT_EQ(lt::profile::GetString("Config", "USBPLAY_COPY", "", 260, "UsbConfig"), "YES");
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
