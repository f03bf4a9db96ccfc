#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "TimingRecords.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4common/Zk4Config.h"

namespace {

using namespace timing_test;

QString Hms(int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("hh:mm:ss"));
}

QString Day(int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd"));
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class TimingTable : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed zone east of UTC, without summer time: local days differ
        // from UTC days around midnight.
        setenv("TZ", "XST-5", 1);
        tzset();
        lt::SetClockSource({nullptr, &Wall});
        config.SetIsTimeCmd(1);
        ASSERT_TRUE(dir.isValid());
        project = dir.filePath("show.lpp");
        WriteText(project, "project");
        missing = dir.filePath("gone.lpp");
    }
    void TearDown() override { lt::SetClockSource({}); }

    // The executor's stand-in: records what ran when, and answers as the
    // player would for a project file that is there or not.
    HRESULT Run(const TimeData& r) {
        QString what = r.command.GetType();
        if (auto* p = dynamic_cast<CTdnCmdParamSingle<QString>*>(r.command.GetParam())) {
            what += " " + QFileInfo(p->value).fileName();
            runs.push_back(Day(g_now) + " " + Hms(g_now) + " " + what);
            return QFile::exists(p->value) ? S_OK : lt::E_FILENOTEXIST;
        }
        runs.push_back(Day(g_now) + " " + Hms(g_now) + " " + what);
        return S_OK;
    }

    // Ticks every 3 s from first to last (both included).
    void Ticks(CTimingCmdTable& table, int64_t first, int64_t last) {
        for (g_now = first; g_now <= last; g_now += 3)
            ExecuteDueTimingCmd(table, config, [this](const TimeData& r) { return Run(r); });
    }
    bool Tick(CTimingCmdTable& table, int64_t when) {
        g_now = when;
        return ExecuteDueTimingCmd(table, config, [this](const TimeData& r) { return Run(r); });
    }

    QTemporaryDir dir;
    CZk4Config config;
    QString project, missing;
    std::vector<QString> runs;
};

using Runs = std::vector<QString>;

TEST_F(TimingTable, FileRoundTrip) {
    g_now = At(2024, 3, 1, 12, 0, 0);
    // A folder with capitals keeps them; only the file name changes.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Data"));
    CTimingCmdTable table;
    table.Load(dir.filePath("Data/Action.INI"));  // nothing there: an empty table at that path
    EXPECT_EQ(table.Count(), 0);
    auto r = Record("TideCmd_SetBright", 8, 30, 0);
    auto level = std::make_unique<CTdnCmdParamSingle<int32_t>>();
    level->value = 75;
    r->command.SetParam(std::move(level));
    r->dateRange = 1;
    r->startDate = At(2024, 3, 1, 0, 0, 0);
    r->endDate = At(2024, 3, 5, 0, 0, 0);
    r->weekdayFlag = 1;
    r->weekdays = {1, 1, 1, 1, 1, 0, 0};
    table.Add(std::move(r));
    table.Add(Record("TideCmd_Stop", 23, 59, 59));
    table.SetEnableFlag(1);
    ASSERT_EQ(table.Save(), S_OK);
    const QString dat = dir.filePath("Data/action.dat");
    EXPECT_EQ(table.Path(), dat);

    const QByteArray text = ReadText(dat);
    for (const char* part :
         {"<Type>TideCmd_SetBright</Type>", "<Params>75</Params>", "<Excute_Time>08:30:00</Excute_Time>",
          "<BeSetDateRange>1</BeSetDateRange>", "<StartDate>2024-03-01</StartDate>",
          "<EndDate>2024-03-05</EndDate>", "<BeSelectDayOfWeek>1</BeSelectDayOfWeek>",
          "<SelectedDay>1,1,1,1,1,0,0</SelectedDay>", "<Excute_Time>23:59:59</Excute_Time>",
          "<StartDate>2024-03-01</StartDate>"})
        EXPECT_TRUE(text.contains(part)) << part;
    EXPECT_FALSE(text.contains("EnableTimingCmd"));
    // Only the second record lacks the weekdays.
    EXPECT_EQ(text.count("SelectedDay>"), 2);

    CTimingCmdTable back;
    ASSERT_EQ(back.Load(dat), S_OK);
    ASSERT_EQ(back.Count(), 2);
    const TimeData* b = back.At(0);
    EXPECT_EQ(b->command.GetType(), "TideCmd_SetBright");
    EXPECT_EQ(dynamic_cast<CTdnCmdParamSingle<int32_t>*>(b->command.GetParam())->value, 75);
    EXPECT_EQ(Hms(b->executeTime), "08:30:00");
    EXPECT_EQ(b->dateRange, 1);
    EXPECT_EQ(b->startDate, At(2024, 3, 1, 0, 0, 0));
    EXPECT_EQ(b->endDate, At(2024, 3, 5, 0, 0, 0));
    EXPECT_EQ(b->weekdayFlag, 1);
    EXPECT_EQ(b->weekdays, (std::array<int32_t, 7>{1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(back.At(1)->weekdays, (std::array<int32_t, 7>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(back.EnableFlag(), 0);

    // The write flag adds the switch, and a load takes it.
    table.SetWriteEnableFlag(1);
    ASSERT_EQ(table.Save(), S_OK);
    EXPECT_TRUE(ReadText(dat).contains("<EnableTimingCmd>1</EnableTimingCmd>"));
    ASSERT_EQ(back.Load(dat), S_OK);
    EXPECT_EQ(back.EnableFlag(), 1);
}

TEST_F(TimingTable, LoadingMendsDatesAndStopsAtABadRecord) {
    const QString dat = dir.filePath("action.dat");
    auto rec = [](const char* command, const char* start) {
        return QByteArray("<TimingCommand>") + command +
               "<Excute_Time>07:05:09</Excute_Time><BeSetDateRange>1</BeSetDateRange>"
               "<StartDate>" +
               start +
               "</StartDate><EndDate>2024-02-31</EndDate>"
               "<BeSelectDayOfWeek>0</BeSelectDayOfWeek></TimingCommand>";
    };
    const QByteArray stop = "<TDN_Command><Type>TideCmd_Stop</Type></TDN_Command>";
    WriteText(dat, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Setting>" + rec(stop, "1850-13-00") +
                       rec(stop, "2024-03-01") + rec("", "2024-03-01") + rec(stop, "2024-03-01") +
                       "</Setting>");
    CTimingCmdTable table;
    EXPECT_LT(table.Load(dat), 0);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(Day(table.At(0)->startDate) + " " + Hms(table.At(0)->startDate), "2009-12-01 00:00:00");
    EXPECT_EQ(Hms(table.At(0)->executeTime), "07:05:09");
    // 31 February runs over into March.
    EXPECT_EQ(Day(table.At(1)->endDate), "2024-03-02");

    // A file that is not XML leaves the table empty and says so.
    WriteText(dat, "not a table");
    EXPECT_LT(table.Load(dat), 0);
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(TimingTable, ExecuteTimesOfAControllerTableRunOverIntoTheNextUnits) {
    g_now = At(2024, 3, 1, 7, 0, 0);
    const int64_t base = At(1999, 1, 1, 0, 0, 0);
    // A sent table's numbers are whatever its sender wrote; minutes far past
    // 59 would overflow when made seconds in 32 bits.
    const struct {
        const char* time;
        int64_t seconds;
    } cases[] = {
        {"07:05:09", 7 * 3600 + 5 * 60 + 9},        {"23:59:75", 24 * 3600 + 15},
        {"00:99999999:00", int64_t(99999999) * 60}, {"00:-99999999:30", int64_t(-99999999) * 60 + 30},
        {"596524:00:00", int64_t(596524) * 3600},
    };
    const QString dat = dir.filePath("action.dat");
    for (const auto& c : cases) {
        const QByteArray sent = QByteArray(
                                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Setting><TimingCommand>"
                                    "<TDN_Command><Type>TideCmd_Stop</Type></TDN_Command><Excute_Time>") +
                                c.time +
                                "</Excute_Time><BeSetDateRange>0</BeSetDateRange>"
                                "<BeSelectDayOfWeek>0</BeSelectDayOfWeek></TimingCommand></Setting>";
        CTimingCmdTable table;
        ASSERT_EQ(table.Replace(sent, dat), S_OK) << c.time;
        ASSERT_EQ(table.Count(), 1) << c.time;
        EXPECT_EQ(table.At(0)->executeTime, base + c.seconds) << c.time;
    }
}

TEST_F(TimingTable, ImportsTheOldIniTable) {
    g_now = At(2024, 3, 1, 12, 0, 0);
    const QString ini = dir.filePath("action.ini");
    WriteText(ini,
              "[Setting]\nTimingCommand=5\n"
              "[TimingCommand-0]\nIDS_TIMING_COMMAND=cmd 03 "
              "06\nIDS_TIMING_EXEFILENAME=x\nIDS_TIMING_EXETIME=30600\n"
              "IDS_TIMING_EXEDATESEL=1\nIDS_TIMING_EXESTARTDATE=1047175\nIDS_TIMING_EXEENDDATE=15\n"
              "IDS_TIMING_EXEWEEKSEL=1\nIDS_TIMING_EXEMONDAY=1\nIDS_TIMING_EXETUES=0\nIDS_TIMING_EXEWED=1\n"
              "IDS_TIMING_EXETHUR=0\nIDS_TIMING_EXEFRIDAY=1\nIDS_TIMING_EXESATUR=0\nIDS_TIMING_EXESUNDAY=1\n"
              "[TimingCommand-1]\nIDS_TIMING_COMMAND=08\nIDS_TIMING_EXEFILENAME=abc\nIDS_TIMING_EXETIME=0\n"
              "[TimingCommand-2]\nIDS_TIMING_COMMAND=xyz\nIDS_TIMING_EXEFILENAME=\nIDS_TIMING_EXETIME=86399\n"
              "[TimingCommand-3]\nIDS_TIMING_COMMAND=06\nIDS_TIMING_EXEFILENAME=/srv/show.lpp\n"
              "[TimingCommand-4]\nIDS_TIMING_COMMAND=08\n");
    CTimingCmdTable table;
    table.ImportIni(ini);
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.Path(), ini);

    const TimeData* first = table.At(0);
    EXPECT_EQ(first->command.GetType(), "TideCmd_ShowOffLEDScreen");
    EXPECT_EQ(first->command.GetParam(), nullptr);
    EXPECT_EQ(Hms(first->executeTime), "08:30:00");
    EXPECT_EQ(first->dateRange, 1);
    EXPECT_EQ(Day(first->startDate) + " " + Hms(first->startDate), "2013-10-15 00:00:00");
    EXPECT_EQ(Day(first->endDate), "2009-12-15");
    EXPECT_EQ(first->weekdays, (std::array<int32_t, 7>{1, 0, 1, 0, 1, 0, 1}));

    const TimeData* bright = table.At(1);
    EXPECT_EQ(bright->command.GetType(), "TideCmd_SetBright");
    EXPECT_EQ(dynamic_cast<CTdnCmdParamSingle<int32_t>*>(bright->command.GetParam())->value, 100);
    EXPECT_EQ(bright->weekdays, (std::array<int32_t, 7>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Day(bright->startDate), "2024-03-01");

    EXPECT_EQ(table.At(2)->command.GetType(), "TideCmd_PowerOnLEDScreen");
    EXPECT_EQ(Hms(table.At(2)->executeTime), "23:59:59");
    EXPECT_EQ(dynamic_cast<CTdnCmdParamSingle<QString>*>(table.At(3)->command.GetParam())->value,
              "/srv/show.lpp");

    // The first save writes "action.dat" beside it.
    ASSERT_EQ(table.Save(), S_OK);
    EXPECT_EQ(table.Path(), dir.filePath("action.dat"));
    CTimingCmdTable back;
    ASSERT_EQ(back.Load(table.Path()), S_OK);
    EXPECT_EQ(back.Count(), 4);

    // A record without its file-name key ends the import.
    WriteText(
        ini,
        "[Setting]\nTimingCommand=3\n[TimingCommand-0]\nIDS_TIMING_COMMAND=07\nIDS_TIMING_EXEFILENAME=\n"
        "[TimingCommand-1]\nIDS_TIMING_COMMAND=07\n"
        "[TimingCommand-2]\nIDS_TIMING_COMMAND=07\nIDS_TIMING_EXEFILENAME=\n");
    CTimingCmdTable cut;
    cut.ImportIni(ini);
    EXPECT_EQ(cut.Count(), 1);
}

TEST_F(TimingTable, WindowAndRetries) {
    struct Case {
        const char* name;
        int64_t tick;
        bool runs;
    };
    for (const Case& c : {Case{"at the time", At(2024, 3, 1, 8, 0, 0), true},
                          Case{"last second", At(2024, 3, 1, 8, 0, 15), true},
                          Case{"too late", At(2024, 3, 1, 8, 0, 16), false},
                          Case{"too early", At(2024, 3, 1, 7, 59, 59), false}}) {
        CTimingCmdTable table;
        table.Add(Play(project, 8, 0, 0));
        EXPECT_EQ(Tick(table, c.tick), !c.runs) << c.name;
    }
    runs.clear();

    // A failing record: tried at :01, :07 and :13, then given up; the next
    // day it runs again.
    CTimingCmdTable table;
    table.Add(Play(missing, 8, 0, 0));
    Ticks(table, At(2024, 3, 1, 8, 0, 1), At(2024, 3, 1, 8, 0, 31));
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:01 TideCmd_PlayProgram gone.lpp",
                          "2024-03-01 08:00:07 TideCmd_PlayProgram gone.lpp",
                          "2024-03-01 08:00:13 TideCmd_PlayProgram gone.lpp"}));
    runs.clear();
    WriteText(missing, "now there");
    Ticks(table, At(2024, 3, 2, 8, 0, 1), At(2024, 3, 2, 8, 0, 31));
    EXPECT_EQ(runs, (Runs{"2024-03-02 08:00:01 TideCmd_PlayProgram gone.lpp"}));
}

TEST_F(TimingTable, OneRecordPerTickInTableOrder) {
    CTimingCmdTable table;
    table.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
    table.Add(Record("TideCmd_Stop", 8, 0, 0));
    Ticks(table, At(2024, 3, 1, 8, 0, 2), At(2024, 3, 1, 8, 0, 20));
    EXPECT_EQ(runs,
              (Runs{"2024-03-01 08:00:02 TideCmd_ShowOnLEDScreen", "2024-03-01 08:00:05 TideCmd_Stop"}));

    // With the switch off nothing runs and nothing is counted.
    runs.clear();
    config.SetIsTimeCmd(0);
    Ticks(table, At(2024, 3, 2, 8, 0, 2), At(2024, 3, 2, 8, 0, 20));
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(table.At(0)->tries, 0);
    config.SetIsTimeCmd(1);
    Ticks(table, At(2024, 3, 2, 8, 0, 11), At(2024, 3, 2, 8, 0, 14));
    EXPECT_EQ(runs,
              (Runs{"2024-03-02 08:00:11 TideCmd_ShowOnLEDScreen", "2024-03-02 08:00:14 TideCmd_Stop"}));
}

TEST_F(TimingTable, RangesAndWeekdaysAcrossMidnight) {
    auto ranged = [](int h, int mi, int s) {
        auto r = Record("TideCmd_Stop", h, mi, s);
        r->dateRange = 1;
        r->startDate = At(2024, 3, 1, 0, 0, 0);
        r->endDate = At(2024, 3, 5, 0, 0, 0);
        return r;
    };
    auto weekdays = [](std::array<int32_t, 7> days) {
        auto r = Record("TideCmd_Stop", 23, 59, 55);
        r->weekdayFlag = 1;
        r->weekdays = days;
        return r;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TimeData>()> make;
        int64_t first, last;
        Runs expected;
    };
    const Case cases[] = {
        {"range, first and last day",
         [&] { return ranged(8, 0, 0); },
         At(2024, 2, 29, 8, 0, 0),
         At(2024, 3, 6, 8, 0, 0),
         {"2024-03-01 08:00:00 TideCmd_Stop", "2024-03-02 08:00:00 TideCmd_Stop",
          "2024-03-03 08:00:00 TideCmd_Stop", "2024-03-04 08:00:00 TideCmd_Stop",
          "2024-03-05 08:00:00 TideCmd_Stop"}},
        // The window of 03-05 23:59:55 closes on 03-06.
        {"range, window past midnight",
         [&] { return ranged(23, 59, 55); },
         At(2024, 3, 6, 0, 0, 2),
         At(2024, 3, 6, 0, 0, 20),
         {"2024-03-06 00:00:02 TideCmd_Stop"}},
        {"between two ticks at midnight",
         [] { return Record("TideCmd_Stop", 23, 59, 59); },
         At(2024, 3, 1, 23, 59, 57),
         At(2024, 3, 2, 0, 0, 30),
         {"2024-03-02 00:00:00 TideCmd_Stop"}},
        {"done before midnight",
         [] { return Record("TideCmd_Stop", 23, 59, 55); },
         At(2024, 3, 1, 23, 59, 56),
         At(2024, 3, 2, 0, 0, 30),
         {"2024-03-01 23:59:56 TideCmd_Stop"}},
        // Friday's occurrence runs on Saturday; none on the weekend; Sunday's
        // window, reaching into Monday, is not Monday's.
        {"Monday to Friday",
         [&] {
             return weekdays({1, 1, 1, 1, 1, 0, 0});
         },
         At(2024, 3, 9, 0, 0, 1),
         At(2024, 3, 11, 0, 0, 10),
         {"2024-03-09 00:00:01 TideCmd_Stop"}},
        {"Sunday only",
         [&] {
             return weekdays({0, 0, 0, 0, 0, 0, 1});
         },
         At(2024, 3, 8, 0, 0, 1),
         At(2024, 3, 12, 0, 0, 1),
         {"2024-03-10 23:59:55 TideCmd_Stop"}},
    };
    for (const Case& c : cases) {
        runs.clear();
        CTimingCmdTable table;
        table.Add(c.make());
        Ticks(table, c.first, c.last);
        EXPECT_EQ(runs, c.expected) << c.name;
    }

    // Retries run on past midnight: failing at 23:59:58, then 00:00:04 and
    // 00:00:10.
    runs.clear();
    CTimingCmdTable table;
    table.Add(Play(missing, 23, 59, 55));
    Ticks(table, At(2024, 3, 1, 23, 59, 58), At(2024, 3, 2, 0, 0, 30));
    EXPECT_EQ(runs, (Runs{"2024-03-01 23:59:58 TideCmd_PlayProgram gone.lpp",
                          "2024-03-02 00:00:04 TideCmd_PlayProgram gone.lpp",
                          "2024-03-02 00:00:10 TideCmd_PlayProgram gone.lpp"}));
}

TEST_F(TimingTable, RestartsAndReloadsKeepTheDayState) {
    g_now = At(2024, 3, 1, 7, 0, 0);
    const QString dat = dir.filePath("action.dat");
    const QString state = dir.filePath("action.state");
    {
        CTimingCmdTable table;
        table.Load(dat);
        table.Add(Play(project, 8, 0, 0));
        table.Add(Play(missing, 8, 0, 0));
        table.Add(Play(project, 8, 0, 0));  // equal to the first: its own state
        ASSERT_EQ(table.Save(), S_OK);
    }
    auto started = [&](CTimingCmdTable& table) {
        table.SetStatePath(state);
        ASSERT_EQ(table.Load(dat), S_OK);
    };

    // Ran at 08:00:01; a restart at 08:00:05 runs only the second equal
    // record, then the failing one once more.
    {
        CTimingCmdTable table;
        started(table);
        Tick(table, At(2024, 3, 1, 8, 0, 1));
    }
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:01 TideCmd_PlayProgram show.lpp"}));
    runs.clear();
    {
        CTimingCmdTable table;
        started(table);
        Ticks(table, At(2024, 3, 1, 8, 0, 5), At(2024, 3, 1, 8, 0, 8));
        // Reloading the same table in the window runs nothing again.
        ASSERT_EQ(table.Load(dat), S_OK);
        Ticks(table, At(2024, 3, 1, 8, 0, 11), At(2024, 3, 1, 8, 0, 14));
    }
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:05 TideCmd_PlayProgram gone.lpp",
                          "2024-03-01 08:00:08 TideCmd_PlayProgram show.lpp",
                          "2024-03-01 08:00:11 TideCmd_PlayProgram gone.lpp"}));

    // The third try after another restart; given up from then on.
    runs.clear();
    {
        CTimingCmdTable table;
        started(table);
        Tick(table, At(2024, 3, 1, 8, 0, 14));
        Tick(table, At(2024, 3, 1, 8, 0, 15));
    }
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:15 TideCmd_PlayProgram gone.lpp"}));
    runs.clear();
    {
        CTimingCmdTable table;
        started(table);
        EXPECT_EQ(table.At(1)->tries, 3);
        EXPECT_EQ(table.At(1)->done, 0);
        EXPECT_EQ(table.At(0)->done, 1);
        EXPECT_EQ(table.At(2)->done, 1);
    }

    // A program started inside a window it has no state for runs it once.
    QFile::remove(state);
    {
        CTimingCmdTable table;
        started(table);
        Ticks(table, At(2024, 3, 2, 8, 0, 5), At(2024, 3, 2, 8, 0, 20));
    }
    EXPECT_EQ(runs, (Runs{"2024-03-02 08:00:05 TideCmd_PlayProgram show.lpp",
                          "2024-03-02 08:00:08 TideCmd_PlayProgram gone.lpp",
                          "2024-03-02 08:00:11 TideCmd_PlayProgram show.lpp",
                          "2024-03-02 08:00:14 TideCmd_PlayProgram gone.lpp"}));
}

TEST_F(TimingTable, ControllerTablesReplaceOnlyWhenTheyLoad) {
    g_now = At(2024, 3, 1, 7, 0, 0);
    const QString dat = dir.filePath("action.dat");
    {
        CTimingCmdTable source;
        source.Load(dir.filePath("sent.dat"));
        source.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
        source.SetWriteEnableFlag(1);
        source.SetEnableFlag(1);
        ASSERT_EQ(source.Save(), S_OK);
    }
    const QByteArray sent = ReadText(dir.filePath("sent.dat"));
    CTimingCmdTable table;
    table.SetStatePath(dir.filePath("action.state"));
    ASSERT_EQ(table.Replace(sent, dat), S_OK);
    EXPECT_EQ(ReadText(dat), sent);
    EXPECT_EQ(table.EnableFlag(), 1);
    Tick(table, At(2024, 3, 1, 8, 0, 1));

    // The same table again runs nothing; a changed command does.
    ASSERT_EQ(table.Replace(sent, dat), S_OK);
    Tick(table, At(2024, 3, 1, 8, 0, 4));
    QByteArray changed = sent;
    changed.replace("TideCmd_ShowOnLEDScreen", "TideCmd_ShowOffLEDScreen");
    // Without the switch (the FTP road) the table keeps its own.
    changed.replace("<EnableTimingCmd>1</EnableTimingCmd>", "");
    ASSERT_EQ(table.Replace(changed, dat), S_OK);
    EXPECT_EQ(table.EnableFlag(), 1);
    Tick(table, At(2024, 3, 1, 8, 0, 7));
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:01 TideCmd_ShowOnLEDScreen",
                          "2024-03-01 08:00:07 TideCmd_ShowOffLEDScreen"}));

    // A table that does not load changes neither the file nor the records.
    for (const QByteArray& bad : {QByteArray("garbage"), QByteArray(sent).replace("TDN_Command", "Other")}) {
        EXPECT_EQ(table.Replace(bad, dat), E_FAIL);
        EXPECT_EQ(ReadText(dat), changed);
        ASSERT_EQ(table.Count(), 1);
        EXPECT_EQ(table.At(0)->command.GetType(), "TideCmd_ShowOffLEDScreen");
    }
}

TEST_F(TimingTable, AnEditedRecordRunsAgainInItsWindow) {
    g_now = At(2024, 3, 1, 7, 0, 0);
    const QString dat = dir.filePath("action.dat");
    CTimingCmdTable table;
    table.SetStatePath(dir.filePath("action.state"));
    table.Load(dat);
    table.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
    table.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
    Ticks(table, At(2024, 3, 1, 8, 0, 1), At(2024, 3, 1, 8, 0, 4));
    TimeData* edited = table.At(0);
    edited->command.SetType("TideCmd_ShowOffLEDScreen");
    edited->ClearState();
    ASSERT_EQ(table.Save(), S_OK);
    Ticks(table, At(2024, 3, 1, 8, 0, 7), At(2024, 3, 1, 8, 0, 10));
    EXPECT_EQ(runs, (Runs{"2024-03-01 08:00:01 TideCmd_ShowOnLEDScreen",
                          "2024-03-01 08:00:04 TideCmd_ShowOnLEDScreen",
                          "2024-03-01 08:00:07 TideCmd_ShowOffLEDScreen"}));

    // The second equal record is now the first of its kind: a restart finds
    // both states and runs neither.
    runs.clear();
    CTimingCmdTable restarted;
    restarted.SetStatePath(table.StatePath());
    ASSERT_EQ(restarted.Load(dat), S_OK);
    Ticks(restarted, At(2024, 3, 1, 8, 0, 10), At(2024, 3, 1, 8, 0, 15));
    EXPECT_TRUE(runs.empty());
}

// The command's event loop lets a controller's table in while it runs: the
// running record stays readable, and its outcome goes to the new table's
// equal record only, so an equal table does not run it again in its window.
TEST_F(TimingTable, AControllerTableDuringTheStepTakesTheOutcomeToTheEqualRecord) {
    struct Case {
        const char* sentType;
        Runs runs;
    };
    const Case cases[] = {
        {"TideCmd_ShowOffLEDScreen",
         {"2024-03-01 08:00:01 TideCmd_ShowOnLEDScreen", "2024-03-01 08:00:04 TideCmd_ShowOffLEDScreen"}},
        {"TideCmd_ShowOnLEDScreen", {"2024-03-01 08:00:01 TideCmd_ShowOnLEDScreen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentType);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString dat = home.filePath("action.dat");
        CTimingCmdTable sent;
        sent.Load(home.filePath("sent.dat"));
        sent.Add(Record(c.sentType, 8, 0, 0));
        ASSERT_EQ(sent.Save(), S_OK);
        CTimingCmdTable table;
        table.SetStatePath(home.filePath("action.state"));
        table.Load(dat);
        table.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
        runs.clear();
        g_now = At(2024, 3, 1, 8, 0, 1);
        EXPECT_FALSE(ExecuteDueTimingCmd(table, config, [&](const TimeData& r) {
            EXPECT_EQ(table.Replace(ReadText(sent.Path()), dat), S_OK);
            return Run(r);
        }));
        Ticks(table, At(2024, 3, 1, 8, 0, 4), At(2024, 3, 1, 8, 0, 16));
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(TimingTable, ATickDuringTheStepDoesNothing) {
    CTimingCmdTable table;
    table.Add(Record("TideCmd_ShowOnLEDScreen", 8, 0, 0));
    table.Add(Record("TideCmd_Stop", 8, 0, 0));
    g_now = At(2024, 3, 1, 8, 0, 1);
    bool inner = false;
    EXPECT_FALSE(ExecuteDueTimingCmd(table, config, [&](const TimeData& r) {
        runs.push_back(r.command.GetType());
        inner = ExecuteDueTimingCmd(table, config, [&](const TimeData& again) {
            runs.push_back(again.command.GetType());
            return S_OK;
        });
        return S_OK;
    }));
    EXPECT_TRUE(inner);
    EXPECT_EQ(runs, (Runs{"TideCmd_ShowOnLEDScreen"}));
    EXPECT_EQ(table.At(0)->done, 1);
    EXPECT_EQ(table.At(0)->tries, 0);
}

}  // namespace
