/*
 * Checks the connect-text helpers with tables of inputs and expected results, which needs no
 * driver or data source.
 */
#include <gtest/gtest.h>

#include "ltplatform/odbc/Odbc.h"

namespace {

TEST(ConnectText, ValuesAreBracedOnlyWhenTheyCouldEndOrOpenAnAttribute) {
    const struct {
        const char* value;
        const char* quoted;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a;b", "{a;b}"},
        {"x}y", "{x}}y}"},
        {"{z", "{{z}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"in side", "in side"},
        {"C:\\data\\my db.mdb", "C:\\data\\my db.mdb"},
    };
    // The cases cover blanks at either end, which need braces, and a blank or backslash inside,
    // which doesn't.
    for (const auto& c : cases) EXPECT_EQ(lt::odbc::QuoteValue(c.value), c.quoted) << c.value;
}

TEST(ConnectText, RemovingThePasswordKeepsEveryOtherAttributeAndBracedValuesWhole) {
    const struct {
        const char* text;
        const char* kept;
        const char* removed;
    } cases[] = {
        {"DSN=pg;UID=u;PWD=secret;Port=5432;", "DSN=pg;UID=u;Port=5432;", "PWD=secret"},
        {"DSN=pg;PWD={a;b}}c};UID=u", "DSN=pg;UID=u", "PWD={a;b}}c}"},
        {"DSN=pg;password=x; PWD =y", "DSN=pg", "password=x; PWD =y"},
        {"DSN=pg;UID=u", "DSN=pg;UID=u", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string removed;
        // The keys differ in case from some of the inputs, and one case holds ";" and a doubled
        // brace inside the value to be removed. The removed text is compared as well, with its
        // blanks kept.
        EXPECT_EQ(lt::odbc::RemoveAttributes(c.text, {"PWD", "Password"}, &removed), c.kept) << c.text;
        EXPECT_EQ(removed, c.removed) << c.text;
    }
}

}  // namespace
