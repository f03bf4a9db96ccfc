// Command and message tables: dispatch, the log of unknown ids, the states
// they give menus and tool bars, and the message bus in front of them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QObject>
#include <memory>

#include "ltapp/ui/CommandTable.h"
#include "zk4common/MessageBus.h"

namespace lt::ui::test {
namespace {

// The lt.ui lines logged while one lives.
class LogCapture {
public:
    // The list of lines is static and cleared here, so one capture at a time may live: a second
    // one would wipe the lines of the first.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                // A message can come without a category, so the pointer is tested before it is
                // compared. While a capture lives, lines of other categories are dropped, not
                // passed on to the previous handler.
                if (context.category && QByteArray(context.category) == "lt.ui")
                    s_lines << QStringLiteral("%1 %2").arg(int(type)).arg(text);
            });
    }
    // Later tests log through the earlier handler again.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& Lines() const { return s_lines; }

private:
    // Static because Qt takes a plain function pointer as handler: the lambda can capture nothing
    // and so has no way to reach a member of one object.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class Tables : public ::testing::Test {
protected:
    void SetUp() override {
        // QApplication keeps a reference to argc for its whole life, so the variable has to
        // outlive this call.
        static int argc = 0;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // A process may hold one application object. The first test makes it and the later ones
        // reuse it, so it is not deleted.
        if (!QApplication::instance()) new QApplication(argc, nullptr);
    }
};

TEST_F(Tables, CommandsRunTheirRowAndAnUnknownIdIsLoggedOnce) {
    CommandTable table(QStringLiteral("main"));
    QList<int> ran;
    table.Add(10, [&] { ran << 10; });
    // Both ends belong to the range: 100 and 199 run below, while 99 and 200 are unknown.
    table.AddRange(100, 199, [&](int32_t id) { ran << id; });
    table.Add(150, [&] { ran << -150; });  // a single id wins over its range
    table.AddOwner({20, 21});
    table.Add(30, {});  // known, nothing acts on it yet
    table.Add(40, [&] { ran << 40; });
    table.Add(40, [&] { ran << 41; });  // replaced
    // A run that replaces its own row still finishes on its own copy.
    table.Add(50, [&] {
        // This replaces the function that is running at this moment. The first dispatch of 50 must
        // still reach the next statement and add 50; the second one runs the new row and adds 51.
        table.Add(50, [&] { ran << 51; });
        ran << 50;
    });

    LogCapture log;
    using O = CommandTable::Outcome;
    const struct {
        int id;
        O outcome;
    } cases[] = {{10, O::Done},    {100, O::Done},    {199, O::Done},   {150, O::Done},  {20, O::Owner},
                 {21, O::Owner},   {30, O::Done},     {40, O::Done},    {50, O::Done},   {50, O::Done},
                 {99, O::Unknown}, {200, O::Unknown}, {99, O::Unknown}, {11, O::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(table.Dispatch(c.id), c.outcome) << c.id;
    // Ids 20, 21 and 30 leave no trace although they are known: two belong to an owner and one has
    // an empty function. Id 40 shows 41, from its second row.
    EXPECT_EQ(ran, (QList<int>{10, 100, 199, -150, 41, 50, 51}));
    for (int id : {10, 100, 199, 20, 30}) EXPECT_TRUE(table.Has(id)) << id;
    for (int id : {99, 200, 11}) EXPECT_FALSE(table.Has(id)) << id;

    // Four dispatches fail, 99, 200, 99 and 11, but the repeated 99 adds no line, which leaves
    // three.
    ASSERT_EQ(log.Lines().size(), 3) << log.Lines().join(u'\n').toStdString();
    EXPECT_EQ(log.Lines()[0], QStringLiteral("%1 main: no command 99").arg(int(QtWarningMsg)));
    EXPECT_TRUE(log.Lines()[1].endsWith(u" 200"));
    EXPECT_TRUE(log.Lines()[2].endsWith(u" 11"));
}

TEST_F(Tables, MenusAndToolBarsTakeTheStatesOfTheirRows) {
    CommandTable table(QStringLiteral("main"));
    bool edit = false;
    // The rule reads edit by reference each time it is asked, so changing the variable shows at
    // the next UpdateStates without touching the row.
    table.Add(1, {}, [&] { return edit; });
    // Enabled on the tool bar only with the edit right, always in the menu.
    table.Add(2, {}, [&](Surface s) { return s == Surface::Menu || edit; });
    // The functions are run, enabled and checked, in this order. For 11 they give disabled and
    // unchecked, for 12 enabled and checked.
    table.AddRange(
        10, 19, {}, [](int32_t id) { return id % 2 == 0; }, [](int32_t id) { return id == 12; });
    // An owner's row takes no function to run, so the third argument here is already the check,
    // not the enabled rule.
    table.AddOwner(3, {}, [&] { return edit; });

    QMenu menu;
    auto add = [](QMenu* m, int id, bool checkable) {
        QAction* a = m->addAction(QString::number(id));
        // The id in the action's data is what ties a menu entry to its row.
        a->setData(id);
        a->setCheckable(checkable);
        return a;
    };
    QAction* one = add(&menu, 1, false);
    QAction* two = add(&menu, 2, false);
    menu.addSeparator();
    // Entries of the submenu are expected to change too, although only the outer menu is passed to
    // UpdateStates.
    QMenu* sub = menu.addMenu(QStringLiteral("sub"));
    QAction* eleven = add(sub, 11, true);
    QAction* twelve = add(sub, 12, true);
    QAction* plain = add(sub, 13, false);  // not checkable: its check stays off
    QAction* three = add(sub, 3, true);
    QAction* none = add(sub, 77, true);  // no row: left alone
    // Both states are set against the defaults of QAction, so a table that touched an entry
    // without a row would be noticed.
    none->setEnabled(false);
    none->setChecked(true);

    table.UpdateStates(&menu);
    EXPECT_FALSE(one->isEnabled());
    EXPECT_TRUE(two->isEnabled());
    EXPECT_FALSE(eleven->isEnabled());
    EXPECT_TRUE(twelve->isEnabled());
    EXPECT_FALSE(eleven->isChecked());
    EXPECT_TRUE(twelve->isChecked());
    EXPECT_FALSE(plain->isChecked());
    EXPECT_FALSE(three->isChecked());
    EXPECT_FALSE(none->isEnabled());
    EXPECT_TRUE(none->isChecked());

    QAction bar2(nullptr);
    bar2.setData(2);
    // The same id 2 as in the menu, but with edit false its rule answers no for the tool bar and
    // yes for the menu.
    table.UpdateStates({&bar2}, Surface::ToolBar);
    EXPECT_FALSE(bar2.isEnabled());
    edit = true;
    table.UpdateStates({&bar2}, Surface::ToolBar);
    table.UpdateStates(&menu);
    EXPECT_TRUE(bar2.isEnabled());
    EXPECT_TRUE(one->isEnabled());
    EXPECT_TRUE(three->isChecked());
    EXPECT_TRUE(table.IsEnabled(77, Surface::Menu)) << "no row: nothing greys it";
    EXPECT_FALSE(table.HasCheck(1));

    // A run given later keeps the row's states; an id without a row gets one.
    int ran = 0;
    table.SetRun(2, [&] { ++ran; });
    table.SetRun(5, [&] { ran += 10; });
    // With edit false the rule of row 2 tells the two surfaces apart again, which shows below that
    // SetRun did not drop it.
    edit = false;
    EXPECT_EQ(table.Dispatch(2), CommandTable::Outcome::Done);
    EXPECT_EQ(table.Dispatch(5), CommandTable::Outcome::Done);
    // One run adds 1 and the other 10, so 11 means that each ran exactly once.
    EXPECT_EQ(ran, 11);
    EXPECT_FALSE(table.IsEnabled(2, Surface::ToolBar));
    EXPECT_TRUE(table.IsEnabled(2, Surface::Menu));
}

TEST_F(Tables, MessagesReachTheirRowsThroughTheBusUntilTheTableGoes) {
    QObject window;
    auto table = std::make_unique<MessageTable>(QStringLiteral("main"));
    // Sending 4 and 2 gives 4 * 10 + 2 = 42, which a swapped pair (24) or a lost result would not.
    table->Add(1255, [](uintptr_t w, intptr_t l) { return intptr_t(w) * 10 + l; });
    table->Add(1300, [](uintptr_t, intptr_t) { return intptr_t(1); });
    table->Add(1300, [](uintptr_t, intptr_t) { return intptr_t(2); });
    table->Listen(&window);

    LogCapture log;
    // The rule switches on the debug lines of the category for the capture. The empty rules
    // further down undo it, since they hold for the whole process.
    QLoggingCategory::setFilterRules(QStringLiteral("lt.ui.debug=true"));
    EXPECT_EQ(MessageBus::Send(&window, 1255, 4, 2), 42);
    EXPECT_EQ(MessageBus::Send(&window, 1300, 0, 0), 2);
    EXPECT_EQ(MessageBus::Send(&window, 999, 1, 1), 0);
    EXPECT_EQ(MessageBus::Send(&window, 999, 1, 1), 0);
    int unknown = 0;
    for (const QString& line : log.Lines()) unknown += line.endsWith(u"no message 999");
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(unknown, 1) << log.Lines().join(u'\n').toStdString();

    // The idle update follows each message the bus brings, known or not.
    int after = 0;
    table->SetAfterEach([&] { ++after; });
    MessageBus::Send(&window, 1255, 4, 2);
    MessageBus::Send(&window, 999, 1, 1);
    table->Dispatch(1300, 0, 0);
    EXPECT_EQ(after, 2) << "not after a direct dispatch";

    // The window outlives the table here, so the table has to leave the bus when it is destroyed;
    // otherwise the next Send would call into freed memory.
    table.reset();
    EXPECT_EQ(MessageBus::Send(&window, 1255, 4, 2), 0) << "the bus no longer calls the table";

    // A receiver that goes first leaves nothing behind for the table.
    auto early = std::make_unique<QObject>();
    MessageTable late(QStringLiteral("screen"));
    late.Add(1, [](uintptr_t, intptr_t) { return intptr_t(7); });
    late.Listen(early.get());
    EXPECT_EQ(MessageBus::Send(early.get(), 1, 0, 0), 7);
    // Now the receiver dies first. The table is destroyed at the end of the test and must not
    // reach for the dead object then.
    early.reset();
}

}  // namespace
}  // namespace lt::ui::test
