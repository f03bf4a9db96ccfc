/*
 * Checks the conversions in both directions and then the process-wide ANSI code page. ToWide and
 * ToBytes wrap the two converters, so a test can compare a result in one expression while a failed
 * call is still reported with its code page. The ANSI page is state shared by the tests of this
 * process, so the test that sets it puts the old value back. What a process reads at start-up
 * needs a process that has not read it yet, so the last test runs a probe program once per case.
 */
#include "ltplatform/iconv/CodePage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace lt::codepage;

namespace {

std::u16string ToWide(const std::string& bytes, uint32_t codePage) {
    std::u16string out;
    EXPECT_TRUE(ToUtf16(bytes.data(), bytes.size(), codePage, out)) << codePage;
    return out;
}

std::string ToBytes(const std::u16string& text, uint32_t codePage, bool* usedDefault = nullptr) {
    std::string out;
    EXPECT_TRUE(FromUtf16(text.data(), text.size(), codePage, out, usedDefault)) << codePage;
    return out;
}

}  // namespace

TEST(CodePage, RoundTripsTheCodePagesOfWindowsInstallations) {
    struct Case {
        uint32_t codePage;
        std::string bytes;
        std::u16string text;
    };
    // The last row has a character of four bytes that takes two UTF-16 units, so the lengths
    // differ on both sides.
    const Case cases[] = {
        {936, "\xD6\xD0\xCE\xC4 LED", u"\u4E2D\u6587 LED"},
        {1252, "\x80 caf\xE9 \x9F", u"\u20AC caf\u00E9 \u0178"},
        {65001, "\xE4\xB8\xAD\xF0\x9F\x98\x80", u"\u4E2D\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsSupported(c.codePage)) << c.codePage;
        EXPECT_EQ(ToWide(c.bytes, c.codePage), c.text) << c.codePage;
        // Starts as true, so the check below proves that the converter clears the flag and does
        // not just leave it alone.
        bool usedDefault = true;
        EXPECT_EQ(ToBytes(c.text, c.codePage, &usedDefault), c.bytes) << c.codePage;
        EXPECT_FALSE(usedDefault) << c.codePage;
    }
}

TEST(CodePage, CharactersTheCodePageLacksBecomeTheDefaultCharacter) {
    bool usedDefault = false;
    // One "#" per character: a surrogate pair is one character.
    EXPECT_EQ(ToBytes(u"a\u4E2Db\U0001F600c", 1252, &usedDefault), "a#b#c");
    EXPECT_TRUE(usedDefault);
    // The euro sign has a byte in 1252, as the round trip shows, but none in 20127.
    EXPECT_EQ(ToBytes(u"\u20AC", 20127, &usedDefault), "#");
    EXPECT_TRUE(usedDefault);
    // UTF-8 has every character; a lone surrogate becomes U+FFFD instead.
    const char16_t lone[] = {u'x', char16_t(0xD800), u'y'};
    EXPECT_EQ(ToBytes(std::u16string(lone, 3), kUtf8, &usedDefault), "x\xEF\xBF\xBDy");
    EXPECT_TRUE(usedDefault);
    // Bytes that are no character of the code page read as U+FFFD.
    EXPECT_EQ(ToWide("a\x81z", 1252), u"a\uFFFDz");
    // 0xD6 opens a two-byte character in 936; cut off at the end of the input, it still gives one
    // U+FFFD and is not dropped.
    EXPECT_EQ(ToWide("a\xD6", 936), u"a\uFFFD");
}

TEST(CodePage, AnUnknownCodePageConvertsNothing) {
    EXPECT_FALSE(IsSupported(12345));
    // The outputs start filled and the flag set, so a failed call that left old data behind would
    // show.
    std::u16string wide = u"left over";
    EXPECT_FALSE(ToUtf16("abc", 3, 12345, wide));
    EXPECT_TRUE(wide.empty());
    std::string bytes = "left over";
    bool usedDefault = true;
    EXPECT_FALSE(FromUtf16(u"abc", 3, 12345, bytes, &usedDefault));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(usedDefault);
}

TEST(CodePage, TheAnsiCodePageIsHeldWithoutTouchingTheEnvironment) {
    const char* before = std::getenv("LUMENTIDE_ANSI_CODEPAGE");
    const std::string saved = before ? before : "<unset>";
    // Read before the first set, since this is the value restored at the end.
    const uint32_t old = AnsiCodePage();
    SetAnsiCodePage(936);
    EXPECT_EQ(AnsiCodePage(), 936u);
    for (uint32_t stand : {0u, 3u, 0xFFFFFFFFu}) EXPECT_EQ(Resolve(stand), 936u) << stand;
    EXPECT_EQ(Resolve(1252), 1252u);
    EXPECT_EQ(ToWide("\xD6\xD0", 0), u"\u4E2D");
    SetAnsiCodePage(0);  // not a code page: UTF-8
    EXPECT_EQ(AnsiCodePage(), kUtf8);
    const char* after = std::getenv("LUMENTIDE_ANSI_CODEPAGE");
    EXPECT_EQ(after ? after : "<unset>", saved);
    SetAnsiCodePage(old);
}

// A fresh process reads the page from the environment once, at its first use.
TEST(CodePage, AProgramStartsWithThePageOfItsEnvironment) {
    struct Case {
        const char* value;
        uint32_t expected;
    };
    // A null value removes the variable, an empty one sets it to nothing.
    const Case cases[] = {{"936", 936},   {"1252", 1252}, {nullptr, kUtf8}, {"", kUtf8},
                          {"12a", kUtf8}, {"0", kUtf8},   {"70000", kUtf8}};
    for (const Case& c : cases) {
        std::string command = c.value ? std::string("LUMENTIDE_ANSI_CODEPAGE='") + c.value + "' "
                                      : std::string("env -u LUMENTIDE_ANSI_CODEPAGE ");
        command += LT_ICONV_PROBE;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 32> line{};
        const bool read = std::fgets(line.data(), int(line.size()), pipe) != nullptr;
        // Closed before the assertion on the read, which would leave the function with the pipe
        // open.
        EXPECT_EQ(pclose(pipe), 0) << command;
        ASSERT_TRUE(read) << command;
        EXPECT_EQ(std::strtoul(line.data(), nullptr, 10), c.expected) << command;
    }
}
