/*
 * Turns Tide commands into XML and back through CTdnCommand, checking which parameter object a
 * type name produces and what a failed read leaves behind. LoadXmlString picks the parameter class
 * from the text in "Type" and fills it from "Params"; the tests then look at it through
 * dynamic_cast. GetXmlString and SaveXmlFile go the other way, and both outputs have to give the
 * same document when read again. The command owns its parameter, so pointers got from GetParam are
 * fetched again after a load that replaces it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ltapp/remote/TdnCommand.h"

namespace {

// The parameters are pasted in as raw markup without escaping, so callers can also build
// incomplete or wrong documents.
QString Doc(const QString& type, const QString& params = {}) {
    return "<TdnCommand><Type>" + type + "</Type>" + params + "</TdnCommand>";
}

TEST(TdnCommand, ReadingDocuments) {
    // Stop: no parameter. Brightness: a number. Lower case: no parameter.
    CTdnCommand stop;
    EXPECT_EQ(stop.LoadXmlString(Doc("TideCmd_Stop")), S_OK);
    EXPECT_EQ(stop.GetType(), "TideCmd_Stop");
    EXPECT_EQ(stop.GetParam(), nullptr);

    CTdnCommand bright;
    EXPECT_EQ(bright.LoadXmlString(Doc("TideCmd_SetBright", "<Params>75</Params>")), S_OK);
    // The cast succeeds only if the type name led to the integer parameter, so it checks the
    // choice of class as well as the value.
    auto* level = dynamic_cast<CTdnCmdParamSingle<int32_t>*>(bright.GetParam());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value, 75);

    CTdnCommand lower;
    // The type name is matched exactly when the parameter is chosen. Another spelling still loads,
    // but its "Params" text is ignored and no object is made.
    EXPECT_EQ(lower.LoadXmlString(Doc("tidecmd_setbright", "<Params>75</Params>")), S_OK);
    EXPECT_EQ(lower.GetParam(), nullptr);

    // An area colour without "x" still reads when "color" is there.
    CTdnCommand area;
    EXPECT_EQ(area.LoadXmlString(Doc("TideCmd_SetAreaColor",
                                     "<Params><y>2</y><width>3</width><height>4</height>"
                                     "<color>0x00ABCDEF</color></Params>")),
              S_OK);
    auto* color = dynamic_cast<CTdnCmdShowColor*>(area.GetParam());
    ASSERT_NE(color, nullptr);
    // A missing child leaves its field at zero. The status follows the last child, "color", so the
    // read succeeds without "x".
    EXPECT_EQ(color->x, 0);
    EXPECT_EQ(color->y, 2);
    EXPECT_EQ(color->color, 0x00ABCDEFu);
    // Without its last child the read fails, with what was there kept.
    EXPECT_LT(area.LoadXmlString(Doc("TideCmd_SetAreaColor", "<Params><x>9</x></Params>")), 0);
    // The load made a new parameter object even though it failed, so the pointer has to be fetched
    // again.
    color = dynamic_cast<CTdnCmdShowColor*>(area.GetParam());
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->x, 9);
    // A type that needs "Params" without one: zero values and a failure.
    EXPECT_LT(area.LoadXmlString(Doc("TideCmd_ShowLogo")), 0);
    ASSERT_NE(dynamic_cast<CTdnCmdShowLogo*>(area.GetParam()), nullptr);

    // A second document replaces the parameter; one without "Type" or one
    // that does not parse leaves type and parameter as they were.
    EXPECT_EQ(bright.LoadXmlString(Doc("TideCmd_PlayProgram", "<Params>/p/a.tdn</Params>")), S_OK);
    // The same command held an integer before and now holds a string. The pointer is kept so that
    // the checks below can show the failed loads left this very object in place.
    auto* path = dynamic_cast<CTdnCmdParamSingle<QString>*>(bright.GetParam());
    ASSERT_NE(path, nullptr);
    EXPECT_LT(bright.LoadXmlString("<TdnCommand><Params>3</Params></TdnCommand>"), 0);
    EXPECT_LT(bright.LoadXmlString("<TdnCommand><Type>"), 0);
    EXPECT_EQ(bright.GetType(), "TideCmd_PlayProgram");
    EXPECT_EQ(bright.GetParam(), path);
    EXPECT_EQ(path->value, "/p/a.tdn");
}

TEST(TdnCommand, ColourWordIsEightCapitalHexDigits) {
    CTdnCommand command("TideCmd_SetAreaColor");
    auto param = std::make_unique<CTdnCmdShowColor>();
    // A small value shows the padding: 0xFF00 has to be written with four leading zeros.
    param->color = 0x0000FF00;
    command.SetParam(std::move(param));
    QString text;
    ASSERT_EQ(command.GetXmlString(&text), S_OK);
    EXPECT_TRUE(text.contains("<color>0x0000FF00</color>")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n")) << "structured parameters are line-broken";
}

// Every parameter kind saved, read back and saved again gives the same document.
TEST(TdnCommand, EachParameterKindRoundTrips) {
    // The list owns the commands, and each command owns its parameter. Both are moved in, since a
    // unique_ptr cannot be copied.
    std::vector<CTdnCommand> commands;
    commands.emplace_back("TideCmd_Stop");
    {
        CTdnCommand c("TideCmd_SetBright");
        auto p = std::make_unique<CTdnCmdParamSingle<int32_t>>();
        // A negative number makes sure the sign survives; whether the value is sensible for a
        // brightness is not the document's concern.
        p->value = -12;
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    {
        CTdnCommand c("TideCmd_PlayProgram");
        auto p = std::make_unique<CTdnCmdParamSingle<QString>>();
        // Non-Latin letters, spaces and an ampersand test the encoding and the escaping together.
        p->value = QString::fromUtf8("/home/播放/a & b.tdn");
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    {
        CTdnCommand c("TideCmd_Logon");
        auto p = std::make_unique<CTdnCmdParamLogon>();
        p->user = "Admin";
        // Angle brackets in a value must be escaped, or the text would be read back as an element.
        p->password = "<pw>";
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    {
        CTdnCommand c("TideCmd_SetAreaColor");
        auto p = std::make_unique<CTdnCmdShowColor>();
        *p = {};
        // The colour has its top bit set, so it would not fit a signed 32-bit number and has to be
        // handled as unsigned.
        p->x = 1, p->y = 2, p->width = 3, p->height = 4, p->color = 0xFF102030;
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    {
        CTdnCommand c("TideCmd_ShowLogo");
        auto p = std::make_unique<CTdnCmdShowLogo>();
        p->x = 5, p->y = 6, p->width = 7, p->height = 8;
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    {
        CTdnCommand c("TideCmd_ChangeScrnSize");
        auto p = std::make_unique<CTdnCmdChangeScrnSize>();
        p->x = -1, p->y = 2, p->width = 640, p->height = 480, p->scrnIndex = 3;
        c.SetParam(std::move(p));
        commands.push_back(std::move(c));
    }
    QTemporaryDir dir;
    // Whole documents are compared instead of fields, so a value lost in writing or reading shows
    // up as a difference in the second text. The same comparison is made after a trip through a
    // file read as UTF-8.
    for (const CTdnCommand& c : commands) {
        QString first;
        ASSERT_EQ(c.GetXmlString(&first), S_OK);
        CTdnCommand read;
        ASSERT_EQ(read.LoadXmlString(first), S_OK) << first.toStdString();
        QString second;
        ASSERT_EQ(read.GetXmlString(&second), S_OK);
        EXPECT_EQ(second, first);

        // The types in the list are all different, so each command gets a file of its own.
        const QString path = dir.filePath(c.GetType() + ".xml");
        ASSERT_EQ(c.SaveXmlFile(path), S_OK);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        CTdnCommand fromFile;
        ASSERT_EQ(fromFile.LoadXmlString(QString::fromUtf8(file.readAll())), S_OK);
        QString third;
        fromFile.GetXmlString(&third);
        EXPECT_EQ(third, first);
    }
    QString stop;
    commands[0].GetXmlString(&stop);
    // A command without a parameter is a root holding one "Type" (and the
    // helper's indentation).
    EXPECT_EQ(stop.remove(QRegularExpression("\\s")), "<TdnCommand><Type>TideCmd_Stop</Type></TdnCommand>");
}

}  // namespace
