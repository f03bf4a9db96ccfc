// The tree's editor commands with the real editors, driven as a user would
// while they run modally, over real files and an SQLite data source through
// libsqliteodbc; the prompter answers the file and list choices.
#include <dlfcn.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>

#include "TreeFixture.h"
#include "ltapp/editor/pages/RichEditDlg.h"
#include "ltapp/editor/tables/DBEdit.h"
#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/editor/tables/DatabaseEditorRun.h"
#include "ltapp/editor/tables/TableEdit.h"
#include "ltplatform/odbc/Odbc.h"
#include "ltsupport/KeyGroup.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/DBSource.h"
#include "zk4controls/RichEditCtrlEx.h"

// fontconfig, libdbus and unixODBC's settings reader keep what they were
// asked for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // Each leak: entry is matched as a substring against the module, function and source names in
    // a leak's stack, so a leak whose stack passes through one of these three libraries is dropped
    // from the report.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libodbcinst.so\n";
}

namespace lt::editor {
namespace {

// The first path that exists wins, in the order x86_64, aarch64, then the plain directory. An
// empty string means no driver was found; DataSource() then returns false and the test is skipped.
std::string SqliteDriver() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"}) {
        const std::string p = std::string(dir) + "libsqlite3odbc.so";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

// Acts on each modal dialog as it comes up, in order; one left unhandled
// after a few seconds is rejected so a test fails instead of hanging.
class CModalScript {
public:
    using Act = std::function<void(QWidget*)>;
    // The tick has to come from a timer because the test itself is blocked inside the command
    // while a dialog runs; the dialog's own event loop is what delivers it.
    CModalScript() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(10);
    }
    // Acts must be queued before the command that opens the dialogs, in the order the dialogs
    // appear: one act per dialog.
    void Then(Act act) { m_acts.push_back(std::move(act)); }
    int Left() const { return int(m_acts.size()); }

private:
    void Tick() {
        // Ticks with no modal window, or with a modal widget that is not a QDialog, change
        // nothing, so the queue waits for the next dialog.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        // A dialog may come up where the last one was: each is marked.
        if (modal->property("scripted").toBool()) {
            // At one tick per 10 ms, more than 500 idle ticks is about five seconds with the same
            // dialog still open after its act ran.
            if (++m_idle > 500) modal->done(QDialog::Rejected);
            return;
        }
        m_idle = 0;
        modal->setProperty("scripted", true);
        // A dialog beyond the scripted ones is rejected at once rather than after the timeout, so
        // an unexpected dialog cannot hold up the command.
        if (m_acts.empty()) {
            modal->done(QDialog::Rejected);
            return;
        }
        // The act is moved out and popped before it is called, so the running function does not
        // live in the queue and Left() no longer counts it.
        Act act = std::move(m_acts.front());
        m_acts.pop_front();
        act(modal);
    }
    QTimer m_timer;
    std::deque<Act> m_acts;
    int m_idle = 0;
};

// A wrong dialog is recorded as a non-fatal failure naming its real class, and null is returned.
// ASSERT_NE would not compile here, as gtest's fatal assertions need a function returning void.
template <class D>
D* As(QWidget* w) {
    auto* d = dynamic_cast<D*>(w);
    EXPECT_NE(d, nullptr) << "another dialog came up: " << w->metaObject()->className();
    return d;
}

// Every test starts with a 640 by 480 program whose single page holds one empty region, already
// selected in the tree. A test queues acts in m_script and replies in m_prompter, calls Run() with
// a command id, then checks the model, the tree labels and the recorded messages.
class TreeEditors : public TreeFixture {
protected:
    // This static function hides the one in the base, so the base version is called by hand;
    // without it there would be no QApplication for the widgets.
    static void SetUpTestSuite() {
        TreeFixture::SetUpTestSuite();
        // unixODBC's settings reader stays mapped, so what it keeps is
        // reported under its name.
        dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    }
    // The base goes first because it creates the project and the listener used below.
    void SetUp() override {
        TreeFixture::SetUp();
        // Both variables point into the test's temporary directory, so nothing is looked up
        // through the values the developer's environment may carry.
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_dir.path()));
        qputenv("LUMENTIDE_KEY_FILE", QFile::encodeName(m_dir.filePath("machine.key")));
        lt::testsupport::UseOwnGroupForKeys();
        // Replaces the base's sink, which replies Ok to everything. Here replies are taken from
        // the front of answers, and Ok is the fallback once the list is empty: with answers =
        // {No}, the first box gets No and the second gets Ok.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            boxes.push_back(m);
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        m_tree.AddEditorCommands();
        m_tree.AddDatabaseCommands(&LtRunDatabaseEditor);
        // One page is the minimum, since AddRegion() puts the region on page 0.
        ComPtr<IProgram> program = AddProgram("LED1", 1);
        program->SetWidth(640);
        program->SetHeight(480);
        m_region = AddRegion(program.Get(), "News", 0);
        // The tree must be rebuilt before the label is read, because ItemOfNode() returns null for
        // a node that is not in the tree and its result is dereferenced directly.
        Rebuild();
        m_regionLabel = ItemOfNode(m_region.Get())->text(0);
        Select(m_region.Get());
    }
    void TearDown() override {
        // Environment variables belong to the process and would carry over into the next test.
        // Unsetting the two ODBC ones is harmless when DataSource() never set them.
        for (const char* v : {"LUMENTIDE_HOME", "LUMENTIDE_KEY_FILE", "ODBCINI", "ODBCSYSINI"}) qunsetenv(v);
        TreeFixture::TearDown();
    }
    // A data source "shows" over an SQLite file with table a.
    bool DataSource() {
        m_driver = SqliteDriver();
        if (m_driver.empty()) return false;
        // unixODBC takes its system files from the ODBCSYSINI directory and the user's sources
        // from the ODBCINI file, so the sources set up on the machine are replaced by the single
        // one written here.
        qputenv("ODBCSYSINI", m_dir.path().toLocal8Bit());
        qputenv("ODBCINI", m_dir.filePath("odbc.ini").toLocal8Bit());
        const QString db = m_dir.filePath("shows.db");
        QFile ini(m_dir.filePath("odbc.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return false;
        ini.write(QStringLiteral("[shows]\nDriver=%1\nDatabase=%2\n")
                      .arg(QString::fromStdString(m_driver), db)
                      .toLocal8Bit());
        // Closing flushes the text to disk, where the driver manager reads it by path.
        ini.close();
        lt::odbc::Connection c;
        std::string why;
        // This connection names the driver and file directly and does not go through the "shows"
        // entry; it only serves to fill the database.
        if (LT_FAILED(c.Open("Driver=" + m_driver + ";Database=" + db.toStdString(), &why))) return false;
        // The table has to exist before the insert. Each statement gets its own RowSet, which is
        // destroyed before the next one runs.
        for (const char* sql :
             {"create table a (id integer, word text)", "insert into a values (1, 'one')"}) {
            lt::odbc::RowSet set(c);
            if (LT_FAILED(set.Open(sql, &why))) return false;
        }
        return true;
    }
    // The result of GetItem is not checked here, so callers assert the item count first.
    ComPtr<IItem> ItemAt(int i) {
        ComPtr<IItem> item;
        m_region->GetItem(item.Put(), i);
        return item;
    }
    // An empty string can mean that the item is null, is not a file item, has no source, or has a
    // source with an empty path.
    static QString PathOf(IItem* item) {
        ComPtr<IFileSource> source;
        if (auto file = Face<IFileItem>(item)) file->GetFileSource(source.Put());
        return source ? source->GetFilePath() : QString();
    }
    // The path is stored without looking at the disk, so a test can point an item at a missing
    // file. The new item ends up selected, which makes it the target of the next Run().
    ComPtr<IItem> AddItem(int32_t kind, const QString& path) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->SetName(QStringLiteral("old"));
        ComPtr<IFileSource> source;
        Face<IFileItem>(item.Get())->GetFileSource(source.Put());
        source->SetFilePath(path);
        m_region->AddItem(item.Get());
        Rebuild();
        Select(item.Get());
        return item;
    }
    // OnCommand returns only after its modal dialogs have closed, so the results can be checked
    // straight after. Messages from earlier runs are cleared first, but boxes is left alone and
    // keeps growing across runs.
    void Run(int32_t id) {
        sent.clear();
        ASSERT_TRUE(m_tree.OnCommand(id));
        EXPECT_EQ(m_script.Left(), 0) << "dialogs that never came up";
    }
    int Count(uint32_t message) const { return int(Of(message).size()); }

    test::CScriptedPrompter m_prompter;
    CModalScript m_script;
    QList<QMessageBox::StandardButton> answers;
    ComPtr<IRegion> m_region;
    QString m_regionLabel;
    std::string m_driver;
};

TEST_F(TreeEditors, RichTextAddsAnItemOnlyForASavedFile) {
    m_script.Then([](QWidget* w) { As<CRichEditDlg>(w)->done(QDialog::Accepted); });
    Run(32797);
    EXPECT_EQ(m_region->GetItemCount(), 0) << "confirmed without a file";

    const QString first = m_dir.filePath("news.rtf");
    // The file reply is queued before Save() asks for it. The dialog then ends as accepted, as in
    // the run above, so the saved file is the only difference between adding an item and adding
    // none.
    m_script.Then([&](QWidget* w) {
        auto* d = As<CRichEditDlg>(w);
        d->Edit()->setPlainText("hello");
        m_prompter.ScriptFiles({first});
        EXPECT_TRUE(d->Save());
        d->done(QDialog::Accepted);
    });
    Run(32797);
    ASSERT_EQ(m_region->GetItemCount(), 1);
    ComPtr<IItem> item = ItemAt(0);
    EXPECT_EQ(item->GetKind(), ITEM_MULTILINETEXT);
    EXPECT_EQ(Face<IMultiLineText>(item.Get())->GetSourceType(), 1);
    EXPECT_EQ(item->GetName(), "news.rtf");
    EXPECT_EQ(PathOf(item.Get()), first);
    EXPECT_NE(ItemOfNode(m_region.Get())->text(0), QString()) << "relabelled";
    EXPECT_EQ(Count(kMsgProjectChanged), 1);

    // Saved under another name: renamed in place, then told.
    Select(item.Get());
    const QString second = m_dir.filePath("other.rtf");
    m_script.Then([&](QWidget* w) {
        auto* d = As<CRichEditDlg>(w);
        // The No is used by the first message box during Save(); the prompter then supplies the
        // new path.
        answers = {QMessageBox::No};  // not over the old file
        m_prompter.ScriptFiles({second});
        EXPECT_TRUE(d->Save());
        d->done(QDialog::Accepted);
    });
    Run(32921);
    EXPECT_EQ(item->GetName(), "other.rtf");
    EXPECT_EQ(PathOf(item.Get()), second);
    // There is no Rebuild() in between, so the command itself must have updated the label.
    EXPECT_EQ(ItemOfNode(item.Get())->text(0), "other.rtf");
    ASSERT_EQ(Count(kMsgNodeChanged), 1);
    EXPECT_EQ(Of(kMsgNodeChanged)[0].w, P(item.Get()));
    EXPECT_EQ(Count(kMsgProjectChanged), 1);
}

TEST_F(TreeEditors, TablesAreAddedOnceSavedAndKeepTheEditorsFlags) {
    m_script.Then([](QWidget* w) { As<CTableEdit>(w)->done(QDialog::Rejected); });
    Run(32952);
    EXPECT_EQ(m_region->GetItemCount(), 0);
    EXPECT_EQ(Count(kMsgProjectChanged), 0);

    const QString path = m_dir.filePath("prices.tbs");
    // The dialog is rejected again, yet an item is expected this time: what counts is that Save()
    // returned 1, not how the editor was closed.
    m_script.Then([&](QWidget* w) {
        auto* d = As<CTableEdit>(w);
        d->ShowNameBox()->click();  // off
        m_prompter.ScriptFiles({path});
        EXPECT_EQ(d->Save(), 1);
        d->done(QDialog::Rejected);
    });
    Run(32952);
    ASSERT_EQ(m_region->GetItemCount(), 1);
    ComPtr<IItem> item = ItemAt(0);
    auto table = Face<ITable>(item.Get());
    EXPECT_EQ(item->GetName(), "prices.tbs");
    EXPECT_EQ(PathOf(item.Get()), path);
    EXPECT_EQ(table->GetIsShowTableName(), 0);
    EXPECT_EQ(table->GetIsShowHead(), 1);
    // Compared with the label captured in SetUp(), before the region held an item.
    EXPECT_EQ(ItemOfNode(m_region.Get())->text(0), m_regionLabel) << "not relabelled";
    EXPECT_EQ(Count(kMsgProjectChanged), 1);

    Select(item.Get());
    m_script.Then([](QWidget* w) {
        auto* d = As<CTableEdit>(w);
        // The flag switched off in the previous run must come back through the item: a new editor
        // shows the box unchecked.
        EXPECT_FALSE(d->ShowNameBox()->isChecked());
        d->ShowHeaderBox()->click();  // off
        d->done(QDialog::Accepted);
    });
    Run(33098);
    EXPECT_EQ(table->GetIsShowHead(), 0);
    EXPECT_EQ(Count(kMsgProjectChanged), 1);
    ASSERT_EQ(Count(kMsgNodeChanged), 1);
    EXPECT_EQ(Of(kMsgNodeChanged)[0].w, P(item.Get()));
}

TEST_F(TreeEditors, ADatabaseOfAChosenDataSourceIsNamedAfterIt) {
    if (!DataSource()) GTEST_SKIP() << "libsqliteodbc not installed";
    const QString set = m_dir.filePath("shows.dbs");
    // Picks the source by the section name written to odbc.ini.
    m_prompter.ScriptChoice(QStringLiteral("shows"));
    // Three dialogs follow each other, so three acts are queued: the kind of database, the tables
    // to use, then the editor.
    m_script.Then([](QWidget* w) {
        auto* d = As<CDatabaseTypeSelDlg>(w);
        d->RadioButton(1499)->click();
        d->accept();
    });
    m_script.Then([](QWidget* w) {
        auto* d = As<CDBTableSelector>(w);
        // DataSource() creates a single table, so the first top-level entry is table a, and the
        // editor's list should then hold one entry.
        d->Tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d->accept();
    });
    m_script.Then([&](QWidget* w) {
        auto* d = As<CDBEdit>(w);
        EXPECT_EQ(d->TableList()->count(), 1);
        d->ShowHeaderBox()->click();  // off
        m_prompter.ScriptFiles({set});
        d->OnSave();
        d->done(QDialog::Accepted);
    });
    Run(33166);
    ASSERT_EQ(m_region->GetItemCount(), 1);
    ComPtr<IItem> item = ItemAt(0);
    EXPECT_EQ(item->GetKind(), ITEM_DATABASE);
    // The name is that of the data source; had it come from the file with its extension, as for
    // the other editors, it would be "shows.dbs".
    EXPECT_EQ(item->GetName(), "shows");
    EXPECT_EQ(PathOf(item.Get()), set);
    EXPECT_EQ(Face<IDatabase>(item.Get())->GetShowHead(), 0);
    EXPECT_EQ(Face<IDatabase>(item.Get())->GetShowTableName(), 1);
    EXPECT_EQ(Count(kMsgProjectChanged), 1);

    // Re-opened: whatever the editor ends with, its flags are kept.
    Select(item.Get());
    m_script.Then([](QWidget* w) {
        auto* d = As<CDBEdit>(w);
        EXPECT_EQ(d->TableList()->count(), 1);
        d->ShowNameBox()->click();  // off
        // Rejected on purpose: the name flag must still go from 1 to 0 on the item.
        d->done(QDialog::Rejected);
    });
    Run(33168);
    EXPECT_EQ(Face<IDatabase>(item.Get())->GetShowTableName(), 0);
    EXPECT_EQ(Count(kMsgProjectChanged), 1);
    ASSERT_EQ(Count(kMsgNodeChanged), 1);
    EXPECT_EQ(Of(kMsgNodeChanged)[0].w, P(item.Get()));
}

TEST_F(TreeEditors, DatabasesThatCannotOpenAreToldWithoutThePassword) {
    // Cancelling the first dialog is not an error, so neither an item nor a message box may
    // result.
    m_script.Then([](QWidget* w) { As<CDatabaseTypeSelDlg>(w)->reject(); });
    Run(33166);
    EXPECT_EQ(m_region->GetItemCount(), 0);
    EXPECT_TRUE(boxes.empty());

    const QString secret = QStringLiteral("Pw-Secret-98");
    m_script.Then([](QWidget* w) {
        auto* d = As<CDatabaseTypeSelDlg>(w);
        d->RadioButton(1567)->click();
        d->accept();
    });
    m_script.Then([&](QWidget* w) {
        auto* d = As<CRemoteDBParamDlg>(w);
        // Field 0 gets 127 and fields 1 to 3 get 0.
        for (int i = 0; i < 4; ++i) d->AddressCtrl()->Field(i)->setText(i ? "0" : "127");
        d->Edit(1573)->setText("shows");
        d->Edit(1569)->setText("sa");
        d->Edit(1572)->setText(secret);
        d->accept();
    });
    Run(33166);
    EXPECT_EQ(m_region->GetItemCount(), 0);
    // Exactly one box must exist before boxes[0] is read. Its text must say something, but must
    // not repeat the password typed above.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(boxes[0].text.contains(secret)) << boxes[0].text.toStdString();

    // Editing: a missing file, then one too short for its source.
    boxes.clear();
    ComPtr<IItem> item = AddItem(ITEM_DATABASE, m_dir.filePath("missing.dbs"));
    // No act is queued, because the command should report the problem without opening an editor.
    Run(33168);
    QFile shortFile(m_dir.filePath("short.dbs"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, 'x'));
    // The 100 bytes must be on disk before the command reads the file.
    shortFile.close();
    ComPtr<IItem> cut = AddItem(ITEM_DATABASE, shortFile.fileName());
    Run(33168);
    ASSERT_EQ(boxes.size(), 2u);
    // The boxes are in run order: the missing file first, the truncated one second.
    EXPECT_EQ(boxes[0].key, "IDS_VezodedOr4_ProjectTree_DBFileNotExist");
    EXPECT_EQ(boxes[1].key, "IDS_VezodedOr4_ProjectTree_DBFileReadFailed");
    EXPECT_EQ(Count(kMsgNodeChanged), 0);
}

}  // namespace
}  // namespace lt::editor
