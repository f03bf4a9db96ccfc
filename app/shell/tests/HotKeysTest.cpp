/*
 * Tests the hot key dialog by sending key presses to its edits, and the file that stores its
 * table. A key press changes the dialog's table and the edit's text; OK writes data/hotkey.dat and
 * then tells the main window, while cancel does neither. The fixture plays the main window with a
 * bare QObject on the message bus and records the message numbers it gets. The last test works
 * without the dialog and covers damaged files and the naming of keys.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include "HotKeyFile.h"
#include "HotKeys.h"
#include "ShellTestEnv.h"
#include "zk4common/MessageBus.h"

namespace lt::shell::test {
namespace {

class HotKeys : public ShellTest {
protected:
    // The listener is registered before the dialog is made, so no message is missed. The dialog
    // must really be on screen, as the edits need keyboard focus.
    void SetUp() override {
        ShellTest::SetUp();
        lt::MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t, intptr_t) {
            m_sent.push_back(m);
            return intptr_t(0);
        });
        m_dlg = std::make_unique<CHotKeys>(nullptr, &m_main);
        m_dlg->InitDialog();
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    // The dialog goes first, while its main window object is still registered. Then the listener,
    // which holds this fixture's pointer, is dropped before the fixture ends.
    void TearDown() override {
        m_dlg.reset();
        lt::MessageBus::Forget(&m_main);
        ShellTest::TearDown();
    }
    // Events are processed so that the focus change has taken effect before the caller sends keys.
    QLineEdit* Focus(int id) {
        QLineEdit* e = m_dlg->Edit(id);
        e->setFocus();
        QApplication::processEvents();
        return e;
    }
    QPushButton* Button(int id) {
        for (auto* b : m_dlg->findChildren<QPushButton*>())
            if (ControlId(b) == id) return b;
        return nullptr;
    }
    QString Null() const { return LoadLangString(QStringLiteral("IDS_HOTKEYS_NULL")); }

    QObject m_main;
    std::vector<uint32_t> m_sent;
    std::unique_ptr<CHotKeys> m_dlg;
};

TEST_F(HotKeys, KeysPressedBecomeTheActionsKeys) {
    // Without a file: the dialog's own defaults.
    EXPECT_EQ(m_dlg->Edit(1019)->text(), u"PAGE UP");
    EXPECT_EQ(m_dlg->Edit(1016)->text(), u"PAGE DOWN");
    EXPECT_EQ(m_dlg->Edit(1014)->text(), u"Ctrl+1");

    QLineEdit* play = Focus(1070);
    QTest::keyPress(play, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(play->text(), u"Ctrl+");
    QTest::keyPress(play, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyPress(play, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(play->text(), u"Ctrl+Shift+F5");
    // The low 16 bits hold the key and the bits above them the modifiers: 0x74 is 116, F5, and 3
    // is Ctrl (1) plus Shift (2).
    EXPECT_EQ(m_dlg->Table()[kHotKeyPlay].code, 0x30074u);
    EXPECT_EQ(HotKeyText(m_dlg->Table()[kHotKeyPlay]), u"Ctrl+Shift+F5");

    // A modifier pressed and let go alone leaves "none".
    QLineEdit* help = Focus(1018);
    QTest::keyPress(help, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(help->text(), u"Ctrl+");
    QTest::keyRelease(help, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(help->text(), Null());

    // A keypad key has no name: only the prefix.
    QLineEdit* pause = Focus(1017);
    QTest::keyPress(pause, Qt::Key_5, Qt::KeypadModifier | Qt::AltModifier);
    EXPECT_EQ(pause->text(), u"Alt+");
    // Alt is 4, and keypad 5 is 96 + 5 = 101. The code is stored in full even though the text
    // shows no key name.
    EXPECT_EQ(m_dlg->Table()[kHotKeyPause].code, (4u << 16) | 101u);

    // The combo names which page key the first edit holds.
    m_dlg->PageCombo()->setCurrentIndex(3);
    EXPECT_EQ(m_dlg->Edit(1014)->text(), u"Ctrl+4");
    // With index 3 chosen, this edit writes record 3; record 0 must keep Ctrl+1.
    QLineEdit* page = Focus(1014);
    QTest::keyPress(page, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(HotKeyText(m_dlg->Table()[3]), u"Ctrl+Q");
    EXPECT_EQ(HotKeyText(m_dlg->Table()[0]), u"Ctrl+1");
}

TEST_F(HotKeys, AKeyTakenElsewhereIsRefused) {
    QLineEdit* stop = Focus(1060);
    // P is already the play key, so the press must bring up the conflict message and leave both
    // the text and the table at S.
    QTest::keyPress(stop, Qt::Key_P);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_HOTKEYS_CONFLICTS")});
    EXPECT_EQ(stop->text(), u"S");
    EXPECT_EQ(m_dlg->Table()[kHotKeyStop].code, uint32_t('S'));
    EXPECT_EQ(HotKeyText(m_dlg->Table()[kHotKeyStop]), u"S");
}

TEST_F(HotKeys, TabEnterAndF12AreSwallowed) {
    QLineEdit* stop = Focus(1060);
    // Left to Qt, Tab would move the focus and Enter could press a button, so focus and visibility
    // are checked along with the text.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F12}) {
        QTest::keyClick(stop, key);
        EXPECT_EQ(stop->text(), u"S") << key;
        EXPECT_TRUE(stop->hasFocus()) << key;
        EXPECT_TRUE(m_dlg->isVisible()) << key;
    }
    EXPECT_EQ(m_dlg->Table()[kHotKeyStop].code, uint32_t('S'));
}

TEST_F(HotKeys, OkWritesTheFileAndTellsTheMainWindowCancelNothing) {
    QTest::keyPress(Focus(1070), Qt::Key_F5);
    Button(1568)->click();
    EXPECT_FALSE(QFile::exists(HotKeyFilePath()));
    EXPECT_TRUE(m_sent.empty());

    // The cancelled dialog is used again: InitDialog reloads it, and F5 is entered so that button
    // 1011 has something to restore.
    m_dlg->InitDialog();
    m_dlg->show();
    QTest::keyPress(Focus(1070), Qt::Key_F5);
    Button(1011)->click();
    EXPECT_EQ(m_dlg->Edit(1070)->text(), u"P") << "the defaults restored";
    // Comes after the defaults are restored, which would otherwise wipe it out; it is the one
    // change expected in the file.
    QTest::keyPress(Focus(1019), Qt::Key_Up);
    Button(1051)->click();
    EXPECT_EQ(m_sent, std::vector<uint32_t>{kMsgHotKeysChanged});
    EXPECT_FALSE(m_dlg->isVisible());
    const QByteArray bytes = ReadFile(QStringLiteral("data/hotkey.dat"));
    // A 20-byte header and 15 records of 60 bytes: 20 + 15 * 60 = 920. Each record has 4 bytes of
    // index and 4 of code, which leaves 52 for the text, or 26 UTF-16 units.
    ASSERT_EQ(bytes.size(), 920);
    EXPECT_EQ(bytes.left(20).toHex(' '), "66 2b c4 06 02 e9 07 41 bb 7b 0c 12 5d dd 38 c0 00 00 01 00");
    // Record 13 at 20 + 13 * 60: index, code, text.
    EXPECT_EQ(bytes.mid(20 + 13 * 60, 12).toHex(' '), "0d 00 00 00 26 00 00 00 55 00 50 00");

    // Starts from the defaults, so "UP" can only have come from the file.
    HotKeyTable read = DefaultHotKeys();
    ASSERT_TRUE(ReadHotKeyFile(HotKeyFilePath(), &read));
    EXPECT_EQ(HotKeyText(read[kHotKeyPrevPage]), u"UP");
    EXPECT_EQ(read[kHotKeyPrevPage].code, 38u);
    m_dlg->InitDialog();
    EXPECT_EQ(m_dlg->Edit(1019)->text(), u"UP") << "the next run shows what was saved";
}

TEST_F(HotKeys, AFailedWriteKeepsTheDialogOpen) {
    // A folder in the way of the file's own folder fails for every user.
    QDir(Home(QString())).rmdir(QStringLiteral("data"));
    WriteFile(QStringLiteral("data"), "not a folder");
    QTest::keyPress(Focus(1070), Qt::Key_F6);
    Button(1051)->click();
    EXPECT_TRUE(m_dlg->isVisible());
    // The main window must not be told to reload keys that were never saved.
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(HotKeys, AReadOnlyFolderKeepsTheOldFile) {
    // Permission bits don't stop root, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    // Holds the default keys, while the dialog is about to save F6, so any write that got through
    // would change the bytes.
    const QByteArray old = HotKeyFileBytes(DefaultHotKeys());
    WriteFile(QStringLiteral("data/hotkey.dat"), old);
    const QString data = Home(QStringLiteral("data"));
    // The old file itself stays writable, and overwriting it in place would succeed here. The
    // expected failure means that the save has to create a new entry in the folder.
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QTest::keyPress(Focus(1070), Qt::Key_F6);
    Button(1051)->click();
    // Write permission is given back before the checks, so that the temporary folder can be
    // emptied even when one of them fails.
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(ReadFile(QStringLiteral("data/hotkey.dat")), old);
}

TEST(HotKeyFile, ForeignFilesAndNames) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hotkey.dat"));
    HotKeyTable table = DefaultHotKeys();
    SetHotKeyText(table[0], QString(40, u'x'));
    EXPECT_EQ(HotKeyText(table[0]).size(), 25) << "at most 25 characters";
    ASSERT_EQ(WriteHotKeyFile(path, table), S_OK);

    struct {
        const char* why;
        int at;
        char byte;
        int size;
        bool read;
    } cases[] = {{"whole", 0, 0, 920, true},
                 {"another signature", 3, 0x07, 920, false},
                 {"another version", 18, 0x02, 920, false},
                 {"short", 0, 0, 919, false}};
    for (const auto& c : cases) {
        QByteArray bytes = HotKeyFileBytes(table);
        // A zero byte means "change nothing", which is why the whole and the short case have 0
        // here. Offset 3 falls in the signature and offset 18 in the version.
        if (c.byte) bytes[c.at] = c.byte;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(c.size));
        f.close();
        HotKeyTable got = DefaultHotKeys();
        EXPECT_EQ(ReadHotKeyFile(path, &got), c.read) << c.why;
        // A refused file must leave the caller's table as it was, so record 0 still reads Ctrl+1
        // and not the 25 x characters.
        EXPECT_EQ(HotKeyText(got[0]), c.read ? QString(25, u'x') : QStringLiteral("Ctrl+1")) << c.why;
    }
    HotKeyTable none = DefaultHotKeys();
    EXPECT_FALSE(ReadHotKeyFile(dir.filePath(QStringLiteral("missing")), &none));

    // Shifted characters go back to their key: "?" gives 191, named "/", and "!" gives the code of
    // 1. Plus and equals share 187. F12, Control and the keypad keys have a code but an empty
    // name.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        uint32_t vk;
        const char* name;
    } keys[] = {{Qt::Key_Backspace, {}, 8, "BACKSPACE"},
                {Qt::Key_CapsLock, {}, 20, "Caps Lock"},
                {Qt::Key_Down, {}, 40, "DOWN"},
                {Qt::Key_Z, {}, 90, "Z"},
                {Qt::Key_F11, {}, 122, "F11"},
                {Qt::Key_F12, {}, 123, ""},
                {Qt::Key_Plus, {}, 187, "+"},
                {Qt::Key_Equal, {}, 187, "+"},
                {Qt::Key_Question, Qt::ShiftModifier, 191, "/"},
                {Qt::Key_Backslash, {}, 220, "\\"},
                {Qt::Key_0, Qt::KeypadModifier, 96, ""},
                {Qt::Key_Slash, Qt::KeypadModifier, 111, ""},
                {Qt::Key_Exclam, Qt::ShiftModifier, '1', "1"},
                {Qt::Key_Control, {}, 17, ""}};
    for (const auto& k : keys) {
        EXPECT_EQ(VirtualKeyOf(k.key, k.mods), k.vk) << k.key;
        EXPECT_EQ(HotKeyName(k.vk), QString::fromLatin1(k.name)) << k.vk;
    }
    // The bits are Ctrl 1, Shift 2 and Alt 4, so 7 names all three and 6 = 2 + 4 leaves out Ctrl.
    EXPECT_EQ(HotKeyPrefix(7), u"Ctrl+Shift+Alt+");
    EXPECT_EQ(HotKeyPrefix(6), u"Shift+Alt+");
}

}  // namespace
}  // namespace lt::shell::test
