// The main window's hot keys on the real window, offscreen: keys pressed in
// a child control reach the window's rows first, page keys still reach the
// control, the setting switches all but help off, and the table read from
// "data/hotkey.dat" (defaults for a foreign file, entries by position, only
// the whole entries of a short file).
#include <QLineEdit>
#include <QTest>

#include "HotKeyFile.h"
#include "MainDialog.h"
#include "MainHotKeys.h"
#include "ShellTestEnv.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// A control that notes the keys it gets.
class KeyRecorder : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        keys << e->key();
        QLineEdit::keyPressEvent(e);
    }
};

class MainHotKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetIsEnableHotKey(1);
    }
    void Open() {
        MainDialogOptions options;
        options.maxTexture = QSize(2048, 2048);
        m_main = std::make_unique<CMainDialog>(m_config, options);
        // The rows the keys reach, recording.
        lt::ui::WindowTables& t = m_main->Tables();
        for (uint32_t m : {1267u, 1268u, 1269u})
            t.messages.Add(m, [this, m](uintptr_t w, intptr_t l) {
                reached << QStringLiteral("%1(%2,%3)").arg(m).arg(w).arg(l);
                return intptr_t(0);
            });
        for (int32_t c : {33086, 32879}) t.commands.Add(c, [this, c] { reached << QString::number(c); });
        ComPtr<IProgram> first;
        ASSERT_EQ(m_main->Project()->GetProgram(first.Put(), 0), S_OK);
        for (int i = 0; i < 3; ++i) {
            ComPtr<IPage> page;
            ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
            first->AddPage(page.Get());
        }
        m_control = new KeyRecorder(m_main.get());
    }
    void TearDown() override {
        m_main.reset();
        ShellTest::TearDown();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        reached.clear();
        m_control->keys.clear();
        QTest::keyClick(m_control, key, mods);
    }
    void WriteKeys(QByteArray bytes) {
        WriteFile(QStringLiteral("data/hotkey.dat"), bytes);
        EXPECT_EQ(lt::MessageBus::Send(m_main.get(), kMsgReloadHotKeys, 0, 0), 0);
    }

    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
    KeyRecorder* m_control = nullptr;
    QStringList reached;
};

TEST_F(MainHotKeys, KeysReachTheWindowBeforeTheFocusedControl) {
    Open();
    const struct {
        const char* name;
        bool enabled;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QStringList reached;
        bool controlGetsIt;
    } cases[] = {
        {"a page key plays and goes on", true, Qt::Key_3, Qt::ControlModifier, {"1267(0,2)"}, true},
        {"a page past the program's still plays it by number",
         true,
         Qt::Key_9,
         Qt::ControlModifier,
         {"1267(0,8)"},
         true},
        {"help", true, Qt::Key_F1, Qt::NoModifier, {"33086"}, false},
        {"help with hot keys off", false, Qt::Key_F1, Qt::NoModifier, {"33086"}, false},
        {"stop", true, Qt::Key_S, Qt::NoModifier, {"32879"}, false},
        {"stop with hot keys off reaches the control", false, Qt::Key_S, Qt::NoModifier, {}, true},
        {"a page key with hot keys off", false, Qt::Key_3, Qt::ControlModifier, {}, true},
        {"previous page without a file is Up", true, Qt::Key_Up, Qt::NoModifier, {"1269(0,0)"}, false},
        {"next page is Down", true, Qt::Key_Down, Qt::NoModifier, {"1268(0,0)"}, false},
        {"Page Up is the dialog's, not the window's", true, Qt::Key_PageUp, Qt::NoModifier, {}, true},
        {"pause without an engine goes on", true, Qt::Key_Space, Qt::NoModifier, {}, true},
        {"another modifier is another key", true, Qt::Key_S, Qt::ShiftModifier, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_config.SetIsEnableHotKey(c.enabled);
        Press(c.key, c.mods);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(m_control->keys.contains(c.key), c.controlGetsIt);
    }
}

TEST_F(MainHotKeys, KeysOfAnotherWindowAreLeftAlone) {
    Open();
    KeyRecorder other;
    QTest::keyClick(&other, Qt::Key_S);
    EXPECT_TRUE(reached.isEmpty());
    EXPECT_EQ(other.keys, QList<int>{Qt::Key_S});
}

TEST_F(MainHotKeys, TheFileGivesTheKeysByPosition) {
    Open();
    HotKeyTable table = DefaultHotKeys();
    table[kHotKeyStop].index = 99;  // acts as stop all the same
    table[kHotKeyStop].code = 116;  // F5
    table[kHotKeyPrevPage].code = 33;
    WriteKeys(HotKeyFileBytes(table));
    Press(Qt::Key_F5);
    EXPECT_EQ(reached, QStringList{"32879"});
    Press(Qt::Key_S);
    EXPECT_TRUE(reached.isEmpty());
    Press(Qt::Key_PageUp);
    EXPECT_EQ(reached, QStringList{"1269(0,0)"});

    // A wrong version word: the whole file is ignored, the defaults hold.
    QByteArray foreign = HotKeyFileBytes(table);
    foreign[18] = 2;
    WriteKeys(foreign);
    Press(Qt::Key_F5);
    EXPECT_TRUE(reached.isEmpty());
    Press(Qt::Key_S);
    EXPECT_EQ(reached, QStringList{"32879"});
    Press(Qt::Key_Up);
    EXPECT_EQ(reached, QStringList{"1269(0,0)"});

    // A short file: its whole entries count, the rest stay as they were.
    HotKeyTable shortTable = DefaultHotKeys();
    shortTable[0].code = (kHotKeyAlt << 16) | 'Q';
    shortTable[1].code = (kHotKeyAlt << 16) | 'W';
    WriteKeys(HotKeyFileBytes(shortTable).left(20 + 60 + 30));
    EXPECT_EQ(m_main->HotKeys()->Table()[0].code, (kHotKeyAlt << 16) | 'Q');
    EXPECT_EQ(m_main->HotKeys()->Table()[1].code, (kHotKeyCtrl << 16) | '2') << "half an entry is none";
    EXPECT_EQ(m_main->HotKeys()->Table()[kHotKeyPrevPage].code, 38u);
    Press(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(reached, QStringList{"1267(0,0)"});

    // No file: the defaults again.
    QFile::remove(Home(QStringLiteral("data/hotkey.dat")));
    EXPECT_EQ(lt::MessageBus::Send(m_main.get(), kMsgReloadHotKeys, 0, 0), 0);
    EXPECT_EQ(m_main->HotKeys()->Table()[0].code, (kHotKeyCtrl << 16) | '1');
}

TEST_F(MainHotKeys, TheFirstConsumingEntryWinsAndPageEntriesNeverStopTheScan) {
    HotKeyTable table = DefaultHotKeys();
    table[0].code = 'S';  // a page entry on S: it plays, and a later entry may still act
    table[kHotKeyStop].code = 116;
    WriteFile(QStringLiteral("data/hotkey.dat"), HotKeyFileBytes(table));
    Open();  // read at start
    Press(Qt::Key_S);
    EXPECT_EQ(reached, QStringList{"1267(0,0)"}) << "S no longer stops";
    EXPECT_FALSE(m_control->keys.isEmpty());
    table[kHotKeyStop].code = 'S';
    WriteKeys(HotKeyFileBytes(table));
    Press(Qt::Key_S);
    EXPECT_EQ(reached, (QStringList{"1267(0,0)", "32879"}));
    EXPECT_TRUE(m_control->keys.isEmpty());
}

}  // namespace
}  // namespace lt::shell::test
