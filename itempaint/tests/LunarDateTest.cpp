/*
 * Checks the conversion of a solar date to lunar year, month and day texts, against known days and
 * against a Python module. The fixture writes a small language file whose entries show which
 * string was picked, and points the library at it before each test. Expected builds the text a
 * lunar date should give, and Full runs the conversion and returns the joined text. A date outside
 * the supported range must give empty texts.
 */
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "itempaint/ItemPaint.h"

namespace {

// Texts that spell the conversion out: "Y<animal>", "M<month>" (a leap month
// "L<month>"), "D<day>", joined by "|".
class LunarDate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QByteArray ini =
            "[String]\nIDS_VezodedOr4_AnalogTimerDlg_Year=Y%s\nIDS_VezodedOr4_AnalogTimerDlg_Run=L%s\n"
            "IDD178_1010=|\n";
        // Each value is its own index, so a wrong animal, month or day shows up as a wrong number
        // in the result.
        for (int i = 1; i <= 12; ++i)
            ini += QByteArray("IDS_SHUXIANG") + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        for (int i = 1; i <= 12; ++i)
            ini +=
                QByteArray("IDS_NONGLI_MONGTH") + QByteArray::number(i) + "=M" + QByteArray::number(i) + "\n";
        for (int i = 1; i <= 30; ++i)
            ini += QByteArray("IDS_NONGLI_DAY") + QByteArray::number(i) + "=D" + QByteArray::number(i) + "\n";
        QFile f(m_dir.filePath("lang.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        SetItemPaintLanguagePath(f.fileName());
    }
    // The path is set through a free function and outlasts the fixture, while the directory goes
    // with it, so the path is reset here.
    void TearDown() override { SetItemPaintLanguagePath(QString()); }

    static SYSTEMTIME Day(int y, int m, int d) {
        SYSTEMTIME t;
        t.wYear = uint16_t(y), t.wMonth = uint16_t(m), t.wDay = uint16_t(d);
        return t;
    }
    static QString Full(const SYSTEMTIME& t) {
        QString y, m, full, d;
        GetLunarDateTexts(&y, &m, t, &full, &d);
        // The joined text is empty exactly when all three parts are. Being here, this is checked
        // for each date that the tests convert.
        EXPECT_EQ(full.isEmpty(), y.isEmpty() && m.isEmpty() && d.isEmpty());
        return full;
    }
    // The animal number runs from 1 to 12 and is 1 for lunar year 4 and each twelfth year after
    // it: 1921 gives (1921 - 4) % 12 + 1 = 10. A leap month puts L before the month text, so 7
    // July-style day 7 of leap month 5 in 1922 reads Y11LM5|D7.
    static QString Expected(int lunarYear, int month, bool leap, int day) {
        return QStringLiteral("Y%1%2%3|D%4")
            .arg((lunarYear - 4) % 12 + 1)
            .arg(leap ? QStringLiteral("L") : QString())
            .arg(QStringLiteral("M%1").arg(month))
            .arg(day);
    }

    QTemporaryDir m_dir;
};

TEST_F(LunarDate, KnownDaysAndTheEdgesOfTheTable) {
    // The first and last convertible days stand beside their neighbours outside the range, which
    // give empty texts. The two 1924 rows go across 29 February, where the lunar day must move on
    // by exactly one.
    struct {
        int y, m, d;
        QString expected;
    } const cases[] = {
        {1921, 2, 8, Expected(1921, 1, false, 1)},
        {1921, 2, 7, QString()},
        {1900, 1, 1, QString()},
        {1922, 7, 1, Expected(1922, 5, true, 7)},  // 1922's leap month follows month 5
        {1924, 2, 29, Expected(1924, 1, false, 25)},
        {1924, 3, 1, Expected(1924, 1, false, 26)},
        {2020, 6, 21, Expected(2020, 5, false, 1)},
        {2100, 2, 8, Expected(2099, 12, false, 30)},
        {2100, 2, 9, QString()},
        {9999, 12, 31, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(Full(Day(c.y, c.m, c.d)), c.expected);
    }
    // Months outside 1 to 12 must give empty texts even in a supported year; 65535 is the largest
    // value the 16-bit field holds.
    for (int month : {0, 13, 65535}) EXPECT_EQ(Full(Day(1990, month, 1)), QString());
}

TEST_F(LunarDate, TextsAreCutToTheirBuffers) {
    QFile f(m_dir.filePath("lang.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray ini = f.readAll();
    f.close();
    // The equals sign keeps the match to day 1, leaving days 10 to 19 alone. The file is rewritten
    // before this test's first conversion.
    ini.replace("IDS_NONGLI_DAY1=D1\n", "IDS_NONGLI_DAY1=" + QByteArray(40, 'x') + "\n");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    f.close();
    QString y, m, full, d;
    GetLunarDateTexts(&y, &m, Day(1921, 2, 8), &full, &d);
    EXPECT_EQ(d, QString(20, QLatin1Char('x')));
    // The day alone is cut to 20, but the joined text is built from the uncut one: 6 characters of
    // Y10M1| and 40 of x make 46, cut to 40. With the cut day it would have only 26.
    EXPECT_EQ(full.size(), 40);
    EXPECT_TRUE(full.startsWith(QStringLiteral("Y10M1|xx")));
}

// Every day of the table against python3-lunardate.
TEST_F(LunarDate, EveryDayMatchesLunardate) {
    const char* script =
        "import datetime, lunardate\n"
        "d = datetime.date(1921, 2, 8)\n"
        "out = []\n"
        "prev = (0, 0, False, 0)\n"
        "while True:\n"
        "    l = lunardate.LunarDate.fromSolarDate(d.year, d.month, d.day)\n"
        "    # past its table the module starts its last year over\n"
        "    if (l.year, l.month, l.isLeapMonth, l.day) < prev: break\n"
        "    prev = (l.year, l.month, l.isLeapMonth, l.day)\n"
        "    out.append('%d %d %d %d %d %d %d' % (d.year, d.month, d.day, l.year, l.month, "
        "int(l.isLeapMonth), l.day))\n"
        "    d += datetime.timedelta(days=1)\n"
        "print('\\n'.join(out))\n";
    QByteArray table;
    bool ran = false;
    // The system interpreter comes first, since that is where the Debian package installs the
    // module. One that doesn't start, takes over two minutes or exits with an error, as on a
    // failed import, passes the turn to the next.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            continue;
        table = p.readAllStandardOutput();
        ran = true;
        break;
    }
    if (!ran) GTEST_SKIP() << "python3 with the lunardate module (Debian python3-lunardate) is missing";
    const QList<QByteArray> lines = table.trimmed().split('\n');
    // The span from 1921 to 2100 has over 65,000 days, so a much shorter output means that the
    // script stopped early.
    ASSERT_GT(lines.size(), 60000);
    int mismatches = 0;
    QDate last;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        ASSERT_EQ(f.size(), 7);
        const int y = f[0].toInt(), m = f[1].toInt(), d = f[2].toInt();
        const QString want = Expected(f[3].toInt(), f[4].toInt(), f[5].toInt() != 0, f[6].toInt());
        const QString got = Full(Day(y, m, d));
        // All mismatches are counted but only the first five are printed, so one systematic error
        // doesn't flood the log.
        if (got != want && ++mismatches <= 5)
            ADD_FAILURE() << y << "-" << m << "-" << d << ": " << got.toStdString()
                          << " != " << want.toStdString();
        last = QDate(y, m, d);
    }
    EXPECT_EQ(mismatches, 0);
    // The day after the table's last one has no lunar date.
    const QDate after = last.addDays(1);
    // Together with the loop, this requires the conversion to end on the same day as the module's
    // table.
    EXPECT_EQ(Full(Day(after.year(), after.month(), after.day())), QString());
}

}  // namespace
