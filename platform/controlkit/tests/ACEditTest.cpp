/*
 * Types into line edits with an auto-complete control bound to them, then checks the rows listed,
 * the text left in the box and the messages reported. The fixture shows one active dialog with two
 * boxes; Fresh attaches a control to the first and routes its messages into m_msgs, and Bind gives
 * it a mode and entries before the typing starts. Some messages arrive while the key or click is
 * still being handled, others only once the event loop turns, so tests compare the first at once
 * and wait for the second.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "ltplatform/controlkit/ACEdit.h"
#include "ltsupport/WaitFor.h"

namespace {

struct Msg {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
    // Lets a whole recorded sequence be compared with an expected vector, order included.
    bool operator==(const Msg&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Msg.
void PrintTo(const Msg& m, std::ostream* os) {
    *os << "{" << m.message << ", " << m.w << ", " << m.l << "}";
}

class ACEditTest : public ::testing::Test {
protected:
    // QApplication keeps a reference to argc and uses argv for its whole life, hence the statics.
    // The instance check allows for an application another suite already made.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "acedit";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_dialog);
        m_edit = new QLineEdit(&m_dialog);
        // The number comes back as the last value of the 2224, 1281 and 1282 messages, which is
        // why 1001 recurs in the expectations.
        m_edit->setProperty("controlId", 1001);
        m_other = new QLineEdit(&m_dialog);
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        m_dialog.resize(300, 120);
        m_dialog.move(100, 100);
        m_dialog.show();
        m_dialog.activateWindow();
        // Keyboard focus takes effect only in an active window, and the focus test depends on the
        // box really holding it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
        m_edit->setFocus();
        Fresh();
    }
    // A new control over the same box (the list's match-anywhere bit, once
    // set, stays).
    void Fresh() {
        // Null on the first call, which delete accepts. Later the old control goes before the new
        // one is attached, so two never watch the box together. Recorded messages are kept.
        delete m_ac;
        m_ac = new CACEdit(m_edit);
        m_ac->Init([this](uint32_t m, uintptr_t w, intptr_t l) { m_msgs.push_back({m, w, l}); });
    }

    // Numbers the entries from 1 in the order given, so the value in a choice message tells which
    // was taken: "alpine" in {"alpha", "alpine"} is 2. Nothing is removed first; a test that wants
    // a new set calls RemoveAll or Fresh before this.
    void Bind(uint32_t mode, const QStringList& entries) {
        m_ac->SetMode(mode);
        uint32_t v = 1;
        for (const QString& e : entries) m_ac->AddSearchString(e, v++);
    }
    // Reads the rows in display order without asking whether the list is visible; tests check that
    // separately.
    QStringList Shown() const {
        QStringList out;
        for (int i = 0; i < m_ac->List()->ShownCount(); ++i) out << m_ac->List()->ShownText(i);
        return out;
    }
    bool Has(uint32_t message) const {
        for (const Msg& m : m_msgs)
            if (m.message == message) return true;
        return false;
    }
    void Key(Qt::Key key) { QTest::keyClick(m_edit, key); }
    // Sends the event straight to the widget and returns after it was handled, without hit
    // testing. A move names no causing button, as in Qt's own events; buttons is what is held
    // after the event, so a release passes none.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    QDialog m_dialog;
    QLineEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
    CACEdit* m_ac = nullptr;
    std::vector<Msg> m_msgs;
};

TEST_F(ACEditTest, MatchesSortedIgnoringCaseAnywhereOrAtTheStart) {
    struct Case {
        uint32_t mode;
        QStringList entries;
        QString typed;
        QStringList shown;  // empty: the list stays hidden
    };
    // With 0x20 in the mode "ab" is found inside "xAbc" too, and sorting puts ABD first; without
    // it only ABD starts that way. For the path the part compared is "\Page 7", so at the start
    // "page" fails and "\page" matches.
    const Case cases[] = {
        {0x21, {"xAbc", "ABD", "b"}, "ab", {"ABD", "xAbc"}},
        {0x01, {"xAbc", "ABD", "b"}, "ab", {"ABD"}},
        // A tree path matches on its last part, backslash included.
        {0x21, {"Program\\Page 7"}, "page", {"Program\\Page 7"}},
        {0x21, {"Program\\Page 7"}, "program", {}},
        {0x01, {"Program\\Page 7"}, "page", {}},
        {0x01, {"Program\\Page 7"}, "\\page", {"Program\\Page 7"}},
    };
    for (const Case& c : cases) {
        // The second case expects ABD alone right after one that matched anywhere, which a reused
        // control would not give.
        Fresh();
        m_edit->clear();
        Bind(c.mode, c.entries);
        QTest::keyClicks(m_edit, c.typed);
        SCOPED_TRACE(c.typed.toStdString() + " mode " + std::to_string(c.mode));
        EXPECT_EQ(m_ac->List()->isVisible(), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(Shown(), c.shown);
        }
    }
    EXPECT_TRUE(Has(lt::ac::kMsgTextChanged));
    // Typing reports 1024 as the second value; a row written by the control reports 256.
    EXPECT_EQ(m_msgs.back(), (Msg{2224, 1024, 1001}));
}

TEST_F(ACEditTest, EightRowsAtMostWithTheBarOnlyBeyondThem) {
    QStringList nine;
    for (int i = 1; i <= 9; ++i) nine << QStringLiteral("item%1").arg(i);
    Bind(0x21, nine);
    QTest::keyClicks(m_edit, "item");
    CACListWnd* list = m_ac->List();
    ASSERT_TRUE(list->isVisible());
    // The count covers every match, including the one that has to be scrolled to.
    EXPECT_EQ(list->ShownCount(), 9);
    EXPECT_EQ(list->RowsPerPage(), 8);
    // The two extra pixels lie outside the rows; the first row starts at y = 1, which the mouse
    // positions in later tests allow for.
    EXPECT_EQ(list->height(), 8 * list->RowHeight() + 2);
    EXPECT_EQ(list->width(), 2 * m_edit->width());
    EXPECT_EQ(list->geometry().topLeft(), m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    EXPECT_TRUE(list->ScrollBar()->isVisible());

    // Bind only adds, so the nine old entries must go before the eight are bound.
    m_ac->RemoveAll();
    Bind(0x21, nine.mid(0, 8));
    // Without this the box would read "itemitem" and match nothing.
    m_edit->clear();
    QTest::keyClicks(m_edit, "item");
    EXPECT_EQ(list->ShownCount(), 8);
    EXPECT_FALSE(list->ScrollBar()->isVisible());
}

TEST_F(ACEditTest, ArrowKeysWrapAndWriteTheRowIntoTheBox) {
    Bind(0x21, {"cherry", "apple", "banana"});
    QTest::keyClicks(m_edit, "a");  // apple, banana
    CACListWnd* list = m_ac->List();
    ASSERT_EQ(Shown(), (QStringList{"apple", "banana"}));
    Key(Qt::Key_Up);
    EXPECT_EQ(list->Selected(), 1) << "Up with none selected takes the last row";
    EXPECT_EQ(m_edit->text(), "banana");
    EXPECT_EQ(m_msgs.back(), (Msg{2224, 256, 1001}));
    EXPECT_TRUE(list->isVisible()) << "the control's own writing is not searched";
    Key(Qt::Key_Down);
    EXPECT_EQ(list->Selected(), 0) << "Down on the last row takes the first";
    EXPECT_EQ(m_edit->text(), "apple");
    EXPECT_EQ(m_edit->cursorPosition(), 5);
    // QLineEdit::setText resets the modified flag, so the control has to set it again after
    // writing a row.
    EXPECT_TRUE(m_edit->isModified());
    // While the list is open End goes to its last row instead of moving the cursor.
    Key(Qt::Key_End);
    EXPECT_EQ(list->Selected(), 1);
}

TEST_F(ACEditTest, EnterTakesTheRowAndSplitsTheValue) {
    m_ac->SetMode(0x21);
    // The value is reported in two parts, split at 1000000000: 3000000007 gives 3 and 7. It still
    // fits 32 unsigned bits.
    m_ac->AddSearchString("Program\\Page 7", 3000000007u);
    m_ac->AddSearchString("Program\\Page 8", 8);
    QTest::keyClicks(m_edit, "page 7");
    ASSERT_TRUE(m_ac->List()->isVisible());
    Key(Qt::Key_Down);
    // Drops what typing and Down reported, so that only Enter's messages are compared.
    m_msgs.clear();
    Key(Qt::Key_Return);
    EXPECT_EQ(m_edit->text(), "Program\\Page 7");
    EXPECT_FALSE(m_ac->List()->isVisible());
    // Enter writes the row once more, hence the text message ahead of the choice. The 1281 for
    // closing is posted and comes third, once events run.
    const std::vector<Msg> sent = {{2224, 256, 1001}, {2225, 3, 7}};
    EXPECT_EQ(m_msgs, sent);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_msgs.size() == 3; }));
    EXPECT_EQ(m_msgs.back(), (Msg{1281, 0, 1001}));
}

TEST_F(ACEditTest, ThePauseAfterAChoiceKeepsTheThreadTurning) {
    Bind(0x21, {"alpha", "alpine"});
    QTest::keyClicks(m_edit, "al");
    Key(Qt::Key_Down);
    QElapsedTimer clock;
    qint64 queuedAt = -1, timerAt = -1;
    QMetaObject::invokeMethod(
        &m_dialog, [&] { queuedAt = clock.elapsed(); }, Qt::QueuedConnection);
    QTimer::singleShot(100, &m_dialog, [&] { timerAt = clock.elapsed(); });
    // Started after both calls are queued but before Enter; the callbacks read it only when they
    // run, which must be inside the pause.
    clock.start();
    Key(Qt::Key_Return);
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 500) << "the choice stays shown for the pause";
    ASSERT_GE(queuedAt, 0) << "a queued call runs during the pause";
    EXPECT_LT(queuedAt, 50);
    // The timer was armed just before the clock started, so it may read slightly under 100; only
    // the upper bound is tight.
    ASSERT_GE(timerAt, 0);
    EXPECT_LT(timerAt, 150);
}

TEST_F(ACEditTest, AnOwnerThatEndsTheDialogOnTheChoiceLeavesNothingDangling) {
    // One round deletes the dialog when the row's text is written, the other when the choice is
    // reported.
    for (uint32_t closingOn : {lt::ac::kMsgTextChanged, lt::ac::kMsgChosen}) {
        // On the heap, because the owner's callback deletes it, and the box with it.
        auto* dialog = new QDialog;
        auto* edit = new QLineEdit(dialog);
        dialog->show();
        auto* ac = new CACEdit(edit);
        QPointer<QDialog> alive(dialog);
        ac->Init([&](uint32_t m, uintptr_t w, intptr_t) {
            // Typing "al" sends the text message as well; asking for kChangeEntry keeps the dialog
            // alive until a row is taken. A second match would delete null, which does nothing.
            if (m == closingOn && (m != lt::ac::kMsgTextChanged || w == lt::ac::kChangeEntry))
                delete alive.data();
        });
        ac->SetMode(0x21);
        ac->AddSearchString("alpha", 1);
        QTest::keyClicks(edit, "al");
        // The list may outlive the dialog while its own press handler is on the stack, so it is
        // watched through a QPointer and given time to go.
        QPointer<CACListWnd> list(ac->List());
        ASSERT_TRUE(list && list->isVisible());
        // A click, as the user chooses: the list's own handler is under way.
        Mouse(list, QEvent::MouseButtonPress, QPoint(10, 1 + list->RowHeight() / 2), Qt::LeftButton);
        EXPECT_FALSE(alive) << closingOn;
        ASSERT_TRUE(lt::test::WaitFor([&] { return list.isNull(); }));
    }
}

TEST_F(ACEditTest, EscapeAndLosingTheFocusCloseAndPost) {
    Bind(0x21, {"alpha"});
    QTest::keyClicks(m_edit, "al");
    ASSERT_TRUE(m_ac->List()->isVisible());
    m_msgs.clear();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(m_ac->List()->isVisible());
    EXPECT_TRUE(m_dialog.isVisible()) << "the open list takes Escape, not the dialog";
    EXPECT_TRUE(m_msgs.empty()) << "1281 is posted, not sent";
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_msgs.empty(); }));
    EXPECT_EQ(m_msgs, (std::vector<Msg>{{1281, 0, 1001}}));

    // The box still holds "al", so this makes "alp", which matches alpha and opens the list again.
    QTest::keyClick(m_edit, Qt::Key_P);
    ASSERT_TRUE(m_ac->List()->isVisible());
    m_msgs.clear();
    m_other->setFocus();
    EXPECT_FALSE(m_ac->List()->isVisible());
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_msgs.size() >= 2; }));
    // Closing is reported before the loss of focus.
    EXPECT_EQ(m_msgs, (std::vector<Msg>{{1281, 0, 1001}, {1282, 0, 1001}}));
}

TEST_F(ACEditTest, MovingTheDialogHidesTheListWithinATick) {
    Bind(0x21, {"alpha"});
    QTest::keyClicks(m_edit, "al");
    ASSERT_TRUE(m_ac->List()->isVisible());
    // Shows that the later hiding comes from the move and not from time passing.
    lt::test::Pump(250);
    EXPECT_TRUE(m_ac->List()->isVisible()) << "a still dialog keeps it";
    QElapsedTimer clock;
    clock.start();
    m_dialog.move(m_dialog.pos() + QPoint(40, 0));
    // The wait is longer than the 400 checked below, so a slow hide fails with its measured time.
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_ac->List()->isVisible(); }, 1000));
    EXPECT_LT(clock.elapsed(), 400);
}

TEST_F(ACEditTest, TheGripsSizeStaysForLaterSearches) {
    Bind(0x21, {"alpha", "alpine", "alps"});
    QTest::keyClicks(m_edit, "al");
    CACListWnd* list = m_ac->List();
    ASSERT_TRUE(list->isVisible());
    const QSize before = list->size();
    const int extent = list->ScrollBar()->width();
    // The middle of a square in the lower right corner, as wide as the scroll bar.
    const QPoint grip(list->width() - 1 - extent / 2, list->height() - 1 - extent / 2);
    Mouse(list, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // The size changes by as much as the pointer moved since the press: 30 narrower, 40 taller.
    Mouse(list, QEvent::MouseMove, grip + QPoint(-30, 40), Qt::LeftButton);
    Mouse(list, QEvent::MouseButtonRelease, grip + QPoint(-30, 40), Qt::NoButton);
    const QSize sized = list->size();
    EXPECT_EQ(sized, before + QSize(-30, 40));
    EXPECT_EQ(list->UserRect().size(), sized);
    // Below the box's width is not allowed.
    Mouse(list, QEvent::MouseButtonPress, QPoint(sized.width() - 2, sized.height() - 2), Qt::LeftButton);
    // Pulling to x = 0 asks for a width of 2, and the list stops at the box's width.
    Mouse(list, QEvent::MouseMove, QPoint(0, sized.height() - 2), Qt::LeftButton);
    Mouse(list, QEvent::MouseButtonRelease, QPoint(0, sized.height() - 2), Qt::NoButton);
    EXPECT_EQ(list->width(), m_edit->width());
    const QSize kept = list->size();

    Key(Qt::Key_Escape);
    m_edit->clear();
    QTest::keyClicks(m_edit, "alp");
    ASSERT_TRUE(list->isVisible());
    // A new search would otherwise start at twice the box's width and a height fitted to its rows.
    EXPECT_EQ(list->size(), kept);
}

TEST_F(ACEditTest, AClickOnARowChoosesItAndARightClickCloses) {
    Bind(0x21, {"alpha", "alpine"});
    QTest::keyClicks(m_edit, "al");
    CACListWnd* list = m_ac->List();
    // Skips the one-pixel edge and the first row, then goes half a row down.
    const QPoint second(10, 1 + list->RowHeight() + list->RowHeight() / 2);
    Mouse(list, QEvent::MouseMove, second, Qt::NoButton);
    EXPECT_EQ(list->Selected(), 1) << "hovering selects";
    // The press alone makes the choice; no release follows.
    Mouse(list, QEvent::MouseButtonPress, second, Qt::LeftButton);
    EXPECT_EQ(m_edit->text(), "alpine");
    EXPECT_EQ(m_msgs.back(), (Msg{2225, 0, 2}));
    EXPECT_FALSE(list->isVisible());

    m_edit->clear();
    QTest::keyClicks(m_edit, "al");
    ASSERT_TRUE(list->isVisible());
    // Built by hand, since Mouse names the left button for a press.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(list->mapToGlobal(QPoint(5, 5))),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(list, &right);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ACEditTest, FolderModeListsTheTypedFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    // The hidden file is expected in none of the listings below.
    for (const char* name : {"a.txt", "b.txt", ".hidden"}) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        uint32_t mode;
        QStringList shown;
    };
    // Plain folder mode lists files and folders, 0x10000 leaves the files and 0x20000 the folders.
    // Folders are shown with a closing slash.
    const Case cases[] = {
        {0x04, {root + "a.txt", root + "b.txt", root + "sub/"}},
        {0x04 | 0x10000, {root + "a.txt", root + "b.txt"}},
        {0x04 | 0x20000, {root + "sub/"}},
    };
    for (const Case& c : cases) {
        Fresh();
        m_ac->SetMode(c.mode);
        m_edit->setText(root);
        EXPECT_EQ(Shown(), c.shown) << c.mode;
        // QLineEdit signals no change when the same text is set again, so without this the next
        // case's setText would start no search.
        m_edit->clear();
    }
    // A name begun inside the folder narrows what was read.
    m_edit->setText(root + "s");
    EXPECT_EQ(Shown(), QStringList{root + "sub/"});
    Key(Qt::Key_Down);
    EXPECT_EQ(m_edit->text(), root + "sub") << "a folder goes in without its slash";
}

TEST_F(ACEditTest, ASpinBoxStaysUnboundAndAComboBoxBindsItsEdit) {
    // The calls on the spin box's control are accepted and do nothing, leaving it without a list.
    QSpinBox spin(&m_dialog);
    CACEdit onSpin(&spin);
    onSpin.SetMode(0x21);
    onSpin.AddSearchString("x", 1);
    EXPECT_EQ(onSpin.Kind(), -1);
    EXPECT_EQ(onSpin.List(), nullptr);

    QComboBox combo(&m_dialog);
    // The inner line edit exists only in an editable combo box, so this comes before the control
    // is made.
    combo.setEditable(true);
    combo.setProperty("controlId", 1002);
    m_dialog.layout()->addWidget(&combo);
    CACEdit onCombo(&combo);
    std::vector<Msg> msgs;
    onCombo.Init([&](uint32_t m, uintptr_t w, intptr_t l) { msgs.push_back({m, w, l}); });
    onCombo.SetMode(0x21);
    onCombo.AddSearchString("north", 5);
    onCombo.AddSearchString("south", 6);
    EXPECT_EQ(onCombo.Kind(), 2);
    EXPECT_EQ(onCombo.Box(), combo.lineEdit());
    combo.setFocus();
    QTest::keyClicks(&combo, "th");
    ASSERT_TRUE(onCombo.List()->isVisible());
    EXPECT_EQ(onCombo.List()->ShownCount(), 2);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(onCombo.List()->Selected(), 0) << "Down moves in the list, not the combo box";
    EXPECT_EQ(combo.currentText(), "north");
    msgs.clear();
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(msgs.back(), (Msg{2225, 0, 5}));
    ASSERT_TRUE(lt::test::WaitFor([&] { return msgs.back().message == 1281; }));
    // The number is the one set on the combo box itself, although the control works on its line
    // edit.
    EXPECT_EQ(msgs.back().l, 1002);
}

}  // namespace
