// The timed-table editors on real tables and files: what the list shows,
// what the record editor lets through, the closing question, sorting and
// deleting, and an edited record running again the same day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>

#include "TimingRecords.h"
#include "ltapp/remote/TimingCmdDialogs.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

// Freed blocks go back to the allocator at once, as without the sanitizer,
// so that a test can see a new record take a freed record's address.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    // The AddressSanitizer runtime calls this hook at start-up; in a plain build nothing does.
    // With a quarantine, freed blocks would be held back, and the replacing loop in
    // RowsOfReplacedRecordsAreLeftAlone could not count on getting an old address again.
    return "quarantine_size_mb=0";
}

namespace lt::remote::test {
namespace {

using namespace timing_test;

// Builds a brightness record due at h:mi:s. The level goes in as an int32_t parameter, the same
// type that the save-and-load check casts back to.
std::unique_ptr<TimeData> Bright(int level, int h, int mi, int s) {
    auto r = Record(QStringLiteral("TideCmd_SetBright"), h, mi, s);
    auto p = std::make_unique<CTdnCmdParamSingle<int32_t>>();
    p->value = level;
    r->command.SetParam(std::move(p));
    return r;
}

// GoogleTest builds a fresh fixture for each test, so each has its own home directory,
// configuration and message log. The Qt application, the message sink and the clock source are
// shared by the process, and TearDown resets the last two.
class TimedTableDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // In POSIX notation the sign is reversed, so this zone lies five hours east of UTC, with
        // no summer time. Local times then do not depend on the machine; tzset makes the C library
        // take up the new value.
        setenv("TZ", "XST-5", 1);
        tzset();
        // The platform must be chosen before the QApplication is built. A value already set in the
        // environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc, so it has to outlive this call. The first test
        // creates the application and later ones find it through instance().
        static int argc = 0;
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        // A language file that shows every key as itself.
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[String]\n");
        QStringList keys = COMADD_EDIT::OfferedCommands();
        keys << "IDS_ACTION_NODATELIMITATION"
             << "IDS_INPUT_FILE"
             << "IDS_BRIGHT_GLOABLE";
        // Each line has the form TideCmd_Pause=TideCmd_Pause, so the expectations below can
        // compare keys instead of translated text. A new text that a test checks needs its key
        // added to this list.
        for (const QString& key : keys) lang.write((key + '=' + key + '\n').toUtf8());
        // Closing writes out the buffered lines, so the file is complete on disk before the
        // language is selected.
        lang.close();
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        // Stands in for the user at message boxes: it logs the key and returns the next scripted
        // answer, or Ok once the script is used up.
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << m.key;
            if (answers.empty()) return QMessageBox::Ok;
            const auto a = answers.front();
            answers.pop_front();
            return a;
        });
        SetClockSource({nullptr, &Wall});
        // Noon on a Monday; tests move g_now themselves when they need another moment.
        g_now = At(2024, 3, 4, 12, 0, 0);
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
    }
    void TearDown() override {
        // The sink captured this fixture, so it must go before the fixture is destroyed.
        ui::SetMessageSink({});
        SetClockSource({});
    }

    // Runs fill on the editor that the next modal run opens, then closes it
    // with OK (or Cancel).
    void OnNextEditor(std::function<void(COMADD_EDIT&)> fill, bool ok = true) {
        // The zero timer fires only when an event loop runs, here the one of the modal editor. So
        // this must be called before the click that opens the editor, and whatever fill captures
        // by reference must still be alive during that click.
        QTimer::singleShot(0, [fill, ok] {
            auto* editor = dynamic_cast<COMADD_EDIT*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            fill(*editor);
            if (ok)
                editor->accept();
            else
                editor->reject();
        });
    }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QStringList shown;
    std::deque<QMessageBox::StandardButton> answers;
};

TEST_F(TimedTableDialogs, ListShowsEachRecord) {
    CTimingCmdTable table;
    auto limited = Bright(75, 8, 30, 0);
    limited->dateRange = 1;
    limited->startDate = At(2024, 3, 1, 0, 0, 0);
    limited->endDate = At(2024, 3, 5, 0, 0, 0);
    limited->weekdayFlag = 1;
    // A set entry shows as its position counted from one, so the first five give "12345". The next
    // record, which sets no weekdays here, shows all seven.
    limited->weekdays = {1, 1, 1, 1, 1, 0, 0};
    table.Add(std::move(limited));
    table.Add(Play(QStringLiteral("/shows/noon.tdn"), 12, 0, 5));
    table.Add(Record(QStringLiteral("TideCmd_Pause"), 23, 59, 59));

    CAction dialog(table, 1, m_config);
    EXPECT_EQ(dialog.RowTexts(0),
              QStringList({"1", "TideCmd_SetBright", "08:30:00", "2024-03-01~2024-03-05", "12345", "75"}));
    EXPECT_EQ(dialog.RowTexts(1), QStringList({"2", "TideCmd_PlayProgram", "12:00:05",
                                               "IDS_ACTION_NODATELIMITATION", "1234567", "/shows/noon.tdn"}));
    EXPECT_EQ(dialog.RowTexts(2).mid(0, 2), QStringList({"3", "TideCmd_Pause"}));
    // A command without a parameter leaves the last column empty.
    EXPECT_EQ(dialog.RowTexts(2)[5], "");
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    // The row leads to the table's own record, not to a copy, so the addresses match.
    EXPECT_EQ(dialog.RowRecord(1), table.At(1));
    // A copy for a player is sent; the local table, with its states, is not.
    EXPECT_TRUE(dialog.Control<QPushButton>(1)->isEnabled());
    table.SetStatePath(m_home.filePath(QStringLiteral("action.state")));
    CAction local(table, 0, m_config);
    EXPECT_FALSE(local.Control<QPushButton>(1)->isEnabled());
    // This dialog is never shown, so isVisible() would be false for every control. isHidden()
    // tells that the button itself was hidden.
    EXPECT_TRUE(local.Control<QPushButton>(1)->isHidden());
}

TEST_F(TimedTableDialogs, EditorRefusesValuesItsCommandCannotTake) {
    lt::test::CScriptedPrompter prompter;
    COMADD_EDIT editor;
    editor.show();
    auto* value = editor.Control<QLineEdit>(1003);
    auto* choose = editor.Control<QPushButton>(1019);
    // Looking the commands up by name keeps the test independent of their order in the offered
    // list.
    const int bright = int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_SetBright"));
    const int program = int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_PlayProgram"));

    // A new editor: the first command, the clock's time, no value.
    EXPECT_EQ(editor.SelectedIndex(), 0);
    EXPECT_EQ(editor.Control<QTimeEdit>(1056)->time(), QTime(12, 0, 0));
    EXPECT_FALSE(value->isEnabled());

    editor.OnCommandChosen(bright);
    EXPECT_EQ(value->text(), "100");
    EXPECT_EQ(editor.Control<QLabel>(1131)->text(), "IDS_BRIGHT_GLOABLE");
    EXPECT_FALSE(choose->isEnabled());
    value->clear();
    // Keys arrive one at a time: "1" and "10" are taken, but the last "1" would make 101, above
    // the limit, and is dropped. Real key events are needed here because setText() does not go
    // through a line edit's validator.
    QTest::keyClicks(value, QStringLiteral("101"));
    EXPECT_EQ(value->text(), "10");
    QTest::keyClicks(value, QStringLiteral("x"));
    EXPECT_EQ(value->text(), "10");

    struct Case {
        int command;
        QString typed;
        QString refusal;  // empty: accepted
    };
    // 0 is a valid brightness, while an empty field is not. The test never creates /shows/a.tdn,
    // so its acceptance shows that the editor does not insist on an existing file.
    const Case cases[] = {
        {bright, "", "IDS_INPUT_VALUE"},
        {bright, "0", ""},
        {program, "show.txt", "IDS_PROG_NOT_FOUND"},
        {program, "/shows/a.tdn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        shown.clear();
        // An accepted case closes the editor, so each pass shows it again.
        editor.show();
        editor.OnCommandChosen(c.command);
        // The text must follow the choice of command, since choosing one fills in its own default,
        // such as 100 for brightness. setText() also lets in text that typing might not.
        value->setText(c.typed);
        editor.Control<QPushButton>(1)->click();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_FALSE(editor.isVisible());
            EXPECT_EQ(editor.result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(shown, QStringList{c.refusal});
        EXPECT_TRUE(editor.isVisible());
        // A refused value is cleared and the editor stays open for another try.
        EXPECT_EQ(value->text(), "");
        // The chooser takes the focus where it is enabled.
        EXPECT_EQ(editor.focusWidget(), c.command == program ? static_cast<QWidget*>(choose) : value);
    }

    // The program chooser asks the host for a project file.
    editor.show();
    editor.OnCommandChosen(program);
    EXPECT_EQ(editor.Control<QLabel>(1131)->text(), "IDS_INPUT_FILE");
    // The answer is queued before the click, because the request is made and answered within it.
    prompter.ScriptFiles({QStringLiteral("/shows/evening.tdn")});
    choose->click();
    EXPECT_EQ(value->text(), "/shows/evening.tdn");
    ASSERT_EQ(prompter.Requests().size(), 1u);
    EXPECT_EQ(prompter.Requests()[0].file.filter, "program file(*.tdn)|*.tdn|All file(*.*)|*.*||");

    shown.clear();
    editor.OnCommandChosen(int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_RestartComputer")));
    editor.OnCommandChosen(int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_ShutDownComputer")));
    EXPECT_EQ(shown, QStringList({"Lumentide_OMADD_Restart", "Lumentide_OMADD_ShutDown"}));
    // The field still held the evening.tdn path, so this shows that choosing a command without a
    // value empties it.
    EXPECT_EQ(value->text(), "");
    EXPECT_FALSE(value->isEnabled());
}

TEST_F(TimedTableDialogs, EditorLoadsAndStoresRecords) {
    auto bright = Bright(40, 7, 15, 30);
    bright->dateRange = 1;
    bright->startDate = At(2024, 3, 1, 0, 0, 0);
    bright->endDate = At(2024, 3, 5, 0, 0, 0);
    bright->weekdayFlag = 1;
    bright->weekdays = {0, 0, 0, 0, 0, 1, 1};
    COMADD_EDIT editor;
    editor.LoadFrom(*bright);
    EXPECT_EQ(editor.Value(), "40");
    // A default record, so the values compared below can only have come from the editor.
    TimeData back;
    editor.StoreInto(back);
    QString a, b;
    // The XML form covers the command and its parameter together, without casting to the
    // parameter's type.
    back.command.GetXmlString(&a);
    bright->command.GetXmlString(&b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(back.SecondOfDay(), bright->SecondOfDay());
    EXPECT_EQ(back.startDate, bright->startDate);
    EXPECT_EQ(back.endDate, bright->endDate);
    EXPECT_EQ(back.weekdays, bright->weekdays);
    EXPECT_EQ(back.dateRange, 1);
    EXPECT_EQ(back.weekdayFlag, 1);

    // A record stored without its parameter, and a command from elsewhere.
    COMADD_EDIT bare;
    // The name is in lower case on purpose: the editor must match commands regardless of case.
    bare.LoadFrom(*Record(QStringLiteral("tidecmd_playprogram"), 9, 0, 0));
    EXPECT_EQ(bare.SelectedIndex(), int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_PlayProgram")));
    // The missing parameter stays visible as an empty value; no default is put in its place.
    EXPECT_EQ(bare.Value(), "");
    COMADD_EDIT foreign;
    auto stop = Record(QStringLiteral("TideCmd_Stop"), 9, 0, 0);
    foreign.LoadFrom(*stop);
    EXPECT_EQ(foreign.SelectedIndex(), -1);
    // With no offered command selected, storing must leave the record's own command as it was.
    foreign.StoreInto(*stop);
    EXPECT_EQ(stop->command.GetType(), "TideCmd_Stop");
}

TEST_F(TimedTableDialogs, ClosingWithTheSwitchOffAsks) {
    const QString dat = m_home.filePath(QStringLiteral("action_remote.dat"));
    struct Case {
        int32_t remote;
        QMessageBox::StandardButton answer;
        bool on;  // the switch afterwards
    };
    for (const Case& c : {Case{1, QMessageBox::Yes, true}, Case{0, QMessageBox::Yes, true},
                          Case{1, QMessageBox::No, false}, Case{0, QMessageBox::No, false}}) {
        SCOPED_TRACE(c.remote);
        // The configuration outlives each pass, and a Yes for the local table switches it on, so
        // it is switched off again here.
        m_config.SetIsTimeCmd(0);
        // A remote pass saves this file; removing it keeps its records and switch out of the next
        // pass.
        QFile::remove(dat);
        CTimingCmdTable table;
        table.Load(dat);
        table.SetWriteEnableFlag(c.remote);
        table.Add(Record(QStringLiteral("TideCmd_Play"), 8, 0, 0));
        CAction dialog(table, c.remote, m_config);
        dialog.show();
        shown.clear();
        // Cancel answers the first attempt and must keep the dialog open; the second answer lets
        // it close.
        answers = {QMessageBox::Cancel, c.answer};
        dialog.reject();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
        // Even when closed through reject(), the dialog reports Accepted.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(shown, QStringList(2, QStringLiteral("IDS_TimeTableNotStart")));
        EXPECT_EQ(dialog.Control<QCheckBox>(1265)->isChecked(), c.on);
        if (c.remote == 1) {
            // The switch of a remote copy lives in the table and is saved with it. For the local
            // table it lives in the configuration, and the table's own flag stays 0.
            EXPECT_EQ(table.EnableFlag(), c.on ? 1 : 0);
            ASSERT_EQ(table.Save(), S_OK);
            EXPECT_TRUE(ReadText(dat).contains(c.on ? "<EnableTimingCmd>1<" : "<EnableTimingCmd>0<"));
        } else {
            EXPECT_EQ(m_config.IsTimeCmd(), c.on ? 1 : 0);
            EXPECT_EQ(table.EnableFlag(), 0);
        }
    }

    // Nothing to run, or the switch on: no question.
    CTimingCmdTable empty;
    // The last pass ended with No, so the switch is still off here; only the empty table prevents
    // the question.
    CAction none(empty, 0, m_config);
    shown.clear();
    none.show();
    none.reject();
    m_config.SetIsTimeCmd(1);
    CTimingCmdTable one;
    one.Add(Record(QStringLiteral("TideCmd_Play"), 8, 0, 0));
    CAction on(one, 0, m_config);
    on.show();
    on.Control<QPushButton>(1)->click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(on.isVisible());
    EXPECT_TRUE(on.SendFlag());
    EXPECT_FALSE(on.Changed());
}

TEST_F(TimedTableDialogs, SortingThenDeletingRemovesTheRecordShown) {
    CTimingCmdTable table;
    table.Add(Record(QStringLiteral("TideCmd_Play"), 9, 0, 0));
    table.Add(Record(QStringLiteral("TideCmd_Pause"), 7, 0, 0));
    table.Add(Record(QStringLiteral("TideCmd_CloseApp"), 8, 0, 0));
    table.Add(Record(QStringLiteral("TideCmd_RestartApp"), 7, 0, 0));
    // These addresses identify records across the sort and the deletion, whatever their row or
    // index.
    const TimeData* nine = table.At(0);
    const TimeData* eight = table.At(2);
    const TimeData* laterSeven = table.At(3);
    CAction dialog(table, 1, m_config);

    // Clicks five pixels inside the header of the time column. A header view gets its mouse events
    // on its viewport, so the click goes there.
    QTest::mouseClick(dialog.List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(dialog.List()->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < dialog.List()->rowCount(); ++r) out << dialog.RowTexts(r)[c];
        return out;
    };
    // Ascending by time, and the two records at 07:00 keep their table order: Pause before
    // RestartApp.
    EXPECT_EQ(column(1),
              QStringList({"TideCmd_Pause", "TideCmd_RestartApp", "TideCmd_CloseApp", "TideCmd_Play"}));
    // The numbers follow the rows on screen, while the table underneath keeps its own order.
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(table.At(0), nine);

    dialog.List()->selectRow(0);
    // Row 0 now shows Pause, which is at index 1 in the table. Deleting by row number would remove
    // the nine o'clock record instead, which the next checks would catch.
    dialog.Control<QPushButton>(1264)->click();
    EXPECT_TRUE(dialog.Changed());
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.At(0), nine);
    EXPECT_EQ(table.At(1), eight);
    EXPECT_EQ(table.At(2), laterSeven);
    EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(1), QStringList({"TideCmd_RestartApp", "TideCmd_CloseApp", "TideCmd_Play"}));
    EXPECT_EQ(dialog.RowRecord(0), laterSeven);

    dialog.Control<QPushButton>(1015)->click();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(dialog.List()->rowCount(), 0);
    // Nothing selected: nothing to delete or edit.
    dialog.Control<QPushButton>(1264)->click();
    // No editor callback is queued here, so an editor that opened would wait for input that never
    // comes.
    dialog.Control<QPushButton>(1263)->click();
}

TEST_F(TimedTableDialogs, AddedAndEditedRecordsRunThatDay) {
    QTemporaryDir shows;
    const QString project = shows.filePath(QStringLiteral("morning.tdn"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file is enough, because the callback below only asks whether it exists.
    f.close();
    m_config.SetIsTimeCmd(1);
    CTimingCmdTable table;
    table.Load(m_home.filePath(QStringLiteral("action.dat")));
    table.SetStatePath(m_home.filePath(QStringLiteral("action.state")));
    CAction dialog(table, 0, m_config);

    // Added through the editor: brightness stays at 100 unless edited.
    OnNextEditor([](COMADD_EDIT& e) {
        e.OnCommandChosen(int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_SetBright")));
        e.Control<QTimeEdit>(1056)->setTime(QTime(20, 0, 0));
    });
    dialog.Control<QPushButton>(1013)->click();
    OnNextEditor([&](COMADD_EDIT& e) {
        e.OnCommandChosen(int(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_PlayProgram")));
        e.Control<QLineEdit>(1003)->setText(project);
        e.Control<QTimeEdit>(1056)->setTime(QTime(8, 0, 0));
    });
    dialog.Control<QPushButton>(1013)->click();
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(dialog.RowTexts(0), QStringList({"1", "TideCmd_SetBright", "20:00:00",
                                               "IDS_ACTION_NODATELIMITATION", "1234567", "100"}));
    EXPECT_EQ(dialog.RowTexts(1)[5], project);
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    EXPECT_TRUE(dialog.Changed());

    std::vector<int64_t> runs;
    // Sets the clock to s seconds past 08:00 and runs what is due. The brightness record at 20:00
    // never is, so each entry in runs is a start of the program record.
    auto tick = [&](int s) {
        g_now = At(2024, 3, 4, 8, 0, s);
        ExecuteDueTimingCmd(table, m_config, [&](const TimeData& r) {
            runs.push_back(g_now);
            auto* p = dynamic_cast<CTdnCmdParamSingle<QString>*>(r.command.GetParam());
            return p && QFile::exists(p->value) ? S_OK : E_FAIL;
        });
    };
    tick(1);
    tick(4);
    // Due at 08:00:00, the record runs on the first tick at :01 and is then done, so the tick at
    // :04 adds nothing.
    EXPECT_EQ(runs, std::vector<int64_t>{At(2024, 3, 4, 8, 0, 1)});

    // Editing it, even unchanged, makes it ready to run again today; a
    // cancelled edit leaves it done.
    dialog.List()->selectRow(1);
    OnNextEditor([](COMADD_EDIT&) {}, false);
    dialog.Control<QPushButton>(1263)->click();
    tick(6);
    EXPECT_EQ(runs.size(), 1u);
    g_now = At(2024, 3, 4, 8, 0, 6);
    OnNextEditor([](COMADD_EDIT&) {});
    dialog.Control<QPushButton>(1263)->click();
    // The edit at :06 kept the time of 08:00:00, already past, yet the record runs once more at
    // :07.
    tick(7);
    EXPECT_EQ(runs, std::vector<int64_t>({At(2024, 3, 4, 8, 0, 1), At(2024, 3, 4, 8, 0, 7)}));

    // The table the dialog changed saves and loads back.
    ASSERT_EQ(table.Save(), S_OK);
    CTimingCmdTable back;
    ASSERT_EQ(back.Load(table.Path()), S_OK);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.At(0)->command.GetType(), "TideCmd_SetBright");
    auto* level = dynamic_cast<CTdnCmdParamSingle<int32_t>*>(back.At(0)->command.GetParam());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value, 100);
}

TEST_F(TimedTableDialogs, RowsOfReplacedRecordsAreLeftAlone) {
    const QString dat = m_home.filePath(QStringLiteral("action.dat"));
    CTimingCmdTable table;
    table.Load(dat);
    table.Add(Record(QStringLiteral("TideCmd_Play"), 8, 0, 0));
    ASSERT_EQ(table.Save(), S_OK);
    CAction dialog(table, 0, m_config);
    // After the replacement this pointer serves only as an address to compare and is never
    // followed.
    const TimeData* shown = dialog.RowRecord(0);
    ASSERT_EQ(shown, table.At(0));
    // A controller's table replaces the records while the dialog is open.
    CTimingCmdTable other;
    other.Load(m_home.filePath(QStringLiteral("other.dat")));
    other.Add(Record(QStringLiteral("TideCmd_Pause"), 9, 0, 0));
    ASSERT_EQ(other.Save(), S_OK);
    ASSERT_EQ(table.Replace(ReadText(other.Path()), dat), S_OK);

    EXPECT_EQ(dialog.RowRecord(0), nullptr);
    dialog.List()->selectRow(0);
    // The row's record is gone, so no editor may open and the new Pause record must stay as it is.
    dialog.Control<QPushButton>(1263)->click();
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(0)->command.GetType(), "TideCmd_Pause");

    // Replaced again until a new record takes the freed one's address: the
    // row still shows a record that went.
    for (int i = 0; i < 1000 && table.At(0) != shown; ++i)
        ASSERT_EQ(table.Replace(ReadText(other.Path()), dat), S_OK);
    // Without the reused address the rest would prove nothing. Now the row's old pointer equals
    // that of a live record, so RowRecord cannot rely on comparing addresses alone.
    ASSERT_EQ(table.At(0), shown);
    EXPECT_EQ(dialog.RowRecord(0), nullptr);
    dialog.List()->selectRow(0);
    dialog.Control<QPushButton>(1264)->click();
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(0)->command.GetType(), "TideCmd_Pause");
}

// The record being edited goes while its editor is open: the edit is
// dropped, and neither the old record nor the new one is written.
TEST_F(TimedTableDialogs, AnEditWhoseRecordWasReplacedMeanwhileIsDropped) {
    const QString dat = m_home.filePath(QStringLiteral("action.dat"));
    CTimingCmdTable table;
    table.Load(dat);
    table.Add(Record(QStringLiteral("TideCmd_Play"), 8, 0, 0));
    CTimingCmdTable other;
    other.Load(m_home.filePath(QStringLiteral("other.dat")));
    other.Add(Record(QStringLiteral("TideCmd_Pause"), 9, 0, 0));
    ASSERT_EQ(other.Save(), S_OK);
    CAction dialog(table, 0, m_config);
    dialog.List()->selectRow(0);
    OnNextEditor([&](COMADD_EDIT& editor) {
        // Runs inside the editor's modal loop, so the record disappears after the editor loaded it
        // and before OK stores it.
        ASSERT_EQ(table.Replace(ReadText(other.Path()), dat), S_OK);
        // Time and command both differ from the old and the new record, so a wrong write would
        // show up in either check below.
        editor.Control<QTimeEdit>(1056)->setTime(QTime(10, 30, 0));
        editor.OnCommandChosen(COMADD_EDIT::OfferedCommands().indexOf("TideCmd_SetBright"));
    });
    dialog.Control<QPushButton>(1263)->click();
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(0)->command.GetType(), "TideCmd_Pause");
    EXPECT_EQ(table.At(0)->SecondOfDay(), 9 * 3600);
    // The row keeps its old text: neither 09:00:00 from the new record nor 10:30:00 from the
    // dropped edit. value(2) gives an empty string if the column is missing, so the check fails
    // cleanly.
    EXPECT_EQ(dialog.RowTexts(0).value(2), "08:00:00");
}

}  // namespace
}  // namespace lt::remote::test
