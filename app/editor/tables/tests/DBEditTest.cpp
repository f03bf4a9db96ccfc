// The database editor offscreen over a real SQLite file through
// libsqliteodbc: its chooser and table dialog driven as a user would, its
// set files and working files read back from disk.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "ltapp/editor/tables/DBEdit.h"
#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltapp/ui/Messages.h"
#include "ltapp/ui/ShellPrompter.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/odbc/Odbc.h"
#include "ltsupport/FileSizeLimit.h"
#include "ltsupport/KeyGroup.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/TableFile.h"

namespace lt::editor {
namespace {

// Looks in the listed folders in order and returns the first driver file that exists. An empty
// string means none was found, and SetUp then skips the test instead of failing it.
std::string SqliteDriver() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"}) {
        const std::string p = std::string(dir) + "libsqlite3odbc.so";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

constexpr char kPassword[] = "Pw-Secret-93";

// One table as read from a set file. Head and cells are held by value, so they stay as they were
// when the reader moves on to the next table.
struct Table {
    _DBTable_Head head;
    TableCellList cells;
};

// The tables of a set file after its 1512-byte source, in file order.
std::vector<Table> ReadSet(const QString& file, qint64* size = nullptr) {
    CTableFileOperation in(DBTable);
    std::vector<Table> out;
    if (!in.OpenForRead(file) || !in.Seek(CDBSource::kImageSize)) return out;
    if (size) *size = in.GetLength();
    // The position is tested before each read, so a file that ends right after its source gives an
    // empty vector without a read being tried.
    while (in.GetPosition() < in.GetLength() && in.ReadTableContents() == 1)
        out.push_back({*static_cast<const _DBTable_Head*>(in.GetTableHead()), in.GetTableCells()});
    return out;
}

QStringList ListNames(const CDBEdit& e) {
    QStringList names;
    for (int i = 0; i < e.TableList()->count(); ++i) names << e.TableList()->item(i)->text();
    return names;
}

// The fixture: each test gets its own two folders, a new SQLite database and a recorder for
// messages. Editors are built by Editor(), which answers the chooser, Type() answers the table
// dialog, and SaveAs() answers the file prompt, so no test waits for a user.
class DBEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static. The application itself is not deleted here and serves the whole suite.
        static int argc = 1;
        static char name[] = "DBEditTest";
        static char* argv[] = {name, nullptr};
        // A platform already chosen in the environment is respected; it has to be set before the
        // application is constructed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
        // The settings reader stays mapped after the driver is unloaded, so
        // what it keeps is reported under its name.
        dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    }

    void SetUp() override {
        m_driver = SqliteDriver();
        // The skip returns from SetUp here, but TearDown still runs, so what it resets must be
        // harmless when nothing was set.
        if (m_driver.empty()) GTEST_SKIP() << "libsqliteodbc not installed";
        // unixODBC takes its system and user settings from these two places, so the machine's own
        // data sources do not show up in the tests. The files belong in m_dir, as does the key
        // file, which leaves m_home to the editor's output.
        qputenv("ODBCSYSINI", m_dir.path().toLocal8Bit());
        qputenv("ODBCINI", m_dir.filePath("odbc.ini").toLocal8Bit());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        // The English texts are loaded because one test looks for words inside a message and not
        // just for its key.
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        // Messages are recorded instead of shown. Replies are taken from the front of answers, and
        // an empty queue replies Ok, so a test that expects a question must queue its reply first.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            keys << m.key;
            texts << m.text;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        // Table a has two records of three columns, which makes a grid of 3 rows by 4 columns with
        // the headers. Its first note is NULL, for the empty-cell case.
        ASSERT_TRUE(Make("t.db", {"create table a (id integer, word text, note text)",
                                  "insert into a values (1, 'w1', null), (2, 'w2', 'n2')",
                                  "create table b (x integer, y text)", "insert into b values (10, 'ten')",
                                  "create table c (z text)", "insert into c values ('zed')"}));
        ASSERT_EQ(m_db.OpenDatabase(DB_CONNECT_STRING, Connect("t.db")), 1);
        // This source is what gets stored in set files, while the queries run over m_db. It names
        // a different database on purpose of comparison: its fields are read back from a saved
        // set.
        m_source.SetDBType(DB_SQL_SERVER);
        m_source.SetIpAddress("10.0.0.5");
        m_source.SetDBName("shows");
        m_source.SetUserName("sa");
        m_source.SetPsw(kPassword);
    }
    void TearDown() override {
        // The sink's lambda holds this fixture's pointer, so it must be taken out before the
        // fixture is destroyed.
        lt::ui::SetMessageSink({});
        SetLanguageFilePath(QString());
        for (const char* v : {"LUMENTIDE_HOME", "LUMENTIDE_KEY_FILE", "ODBCINI", "ODBCSYSINI"}) qunsetenv(v);
    }

    QString Connect(const char* db) const {
        // The driver is given by its path, so it needs no entry in the driver settings. For t.db
        // the result has the form Driver=/usr/lib/odbc/libsqlite3odbc.so;Database= followed by the
        // file's full path.
        return QString::fromStdString("Driver=" + m_driver + ";Database=") + m_dir.filePath(db);
    }
    // Runs the statements in order over a connection of its own, which closes on return. It stops
    // at the first failure, and what ran before that stays in the file.
    bool Make(const char* db, std::initializer_list<const char*> sql) {
        lt::odbc::Connection c;
        std::string why;
        if (LT_FAILED(c.Open(Connect(db).toStdString(), &why))) return false;
        for (const char* s : sql) {
            // The row set lives for one pass of the loop, so each statement is finished before the
            // next one opens.
            lt::odbc::RowSet set(c);
            if (LT_FAILED(set.Open(s, &why))) return false;
        }
        return true;
    }
    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString Temp(const QString& name) const { return m_home.filePath("Temp/" + name); }

    // An editor over the test database; a new set checks the named tables
    // in the chooser.
    std::unique_ptr<CDBEdit> Editor(const QString& path, const QStringList& check = {}) {
        auto e = std::make_unique<CDBEdit>();
        e->connection = &m_db;
        e->source = m_source;
        e->path = path;
        // Called when the editor wants the chooser. An empty check list cancels it, while a name
        // that matches no table accepts it with nothing checked; the tests use both. check is
        // captured by value because the lambda outlives this call.
        e->runSelector = [this, check](CDBTableSelector& d) {
            d.show();
            offered.clear();
            for (int i = 0; i < d.Tree()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = d.Tree()->topLevelItem(i);
                offered << item->text(0);
                if (check.contains(item->text(0))) item->setCheckState(0, Qt::Checked);
            }
            if (check.isEmpty()) {
                d.reject();
            } else {
                d.accept();
            }
            return d.result();
        };
        return e;
    }
    // Answers the table dialog with a name and a statement typed in.
    static void Type(CDBEdit& e, const QString& name, const QString& statement) {
        // The texts are captured by value, and the answer stays in place for later adds and edits
        // until Type is called again.
        e.runTableDialog = [name, statement](CDatabaseTableNewDlg& d) {
            d.show();
            d.NameEdit()->setText(name);
            d.Statements()->setEditText(statement);
            d.accept();
            return d.result();
        };
    }
    // Saves a set under a new name.
    bool SaveAs(CDBEdit& e, const QString& file) {
        // The file name must be scripted before Save runs, since the prompt is answered during the
        // call. It suits a set with no path yet, or one read in part; both ask for a name.
        prompter.ScriptFiles({file});
        return e.Save();
    }

    // Members are destroyed in reverse order, so m_db goes before m_dir removes the folder that
    // holds its database file.
    QTemporaryDir m_dir, m_home;
    std::string m_driver;
    CDatabaseExtend2 m_db;
    CDBSource m_source;
    test::CScriptedPrompter prompter;
    QStringList keys, texts, offered;
    QList<QMessageBox::StandardButton> answers;
};

TEST_F(DBEdit, ANewSetListsTheChosenTablesSortedAndShowsTheFirst) {
    // The names are given out of order here, yet the list and the statements below come out as a,
    // b.
    auto e = Editor({}, {"b", "a"});
    ASSERT_TRUE(e->Init());
    EXPECT_EQ(offered, QStringList({"a", "b", "c"}));
    EXPECT_EQ(ListNames(*e), QStringList({"a", "b"}));
    EXPECT_EQ(e->statements, QStringList({"select * from \"a\"", "select * from \"b\""}));
    EXPECT_EQ(e->current, 0);
    EXPECT_EQ(e->TableList()->currentRow(), 0);
    EXPECT_EQ(e->modified, 1);
    EXPECT_FALSE(e->NameEdit()->isEnabled());
    EXPECT_EQ(e->NameEdit()->text(), "a");
    CGridCtrl* grid = e->Grid();
    // Three result columns and the header column make 4; two records and the header row make 3.
    EXPECT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetItemText(0, 2), "word");
    EXPECT_EQ(grid->GetItemText(2, 2), "w2");
    // Record 1's note is NULL and shows as an empty text.
    EXPECT_EQ(grid->GetItemText(1, 3), "");
    EXPECT_EQ(e->ColumnList()->count(), 3);
    // Entry i is the result column shown in grid column i + 1, so an untouched table counts up
    // from 0.
    EXPECT_EQ(e->columnMap, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(QFile::exists(Temp("a.tbs")));
    EXPECT_TRUE(QFile::exists(Temp("b.tbs")));

    // Switching keeps each table's layout in its working file.
    grid->SetColumnWidth(2, 77);
    e->TableList()->setCurrentRow(1);
    EXPECT_EQ(e->current, 1);
    EXPECT_EQ(grid->GetColumnCount(), 3);
    EXPECT_EQ(grid->GetItemText(1, 2), "ten");
    e->TableList()->setCurrentRow(0);
    EXPECT_EQ(grid->GetColumnWidth(2), 77);
    EXPECT_EQ(grid->GetItemText(1, 2), "w1");
    EXPECT_TRUE(keys.isEmpty()) << keys.join(',').toStdString();
}

TEST_F(DBEdit, AddingAndEditingRefuseWhatCannotBeListed) {
    auto e = Editor({}, {"a", "b"});
    ASSERT_TRUE(e->Init());
    // Each row reaches a different refusal. The last statement is valid SQL: 15 characters and
    // 2048 - 15 blanks make 2048, so its length alone is what refuses it.
    const struct {
        QString name, statement, key;
    } refused[] = {
        {"a", "select 1", "IDS_DBEDIT_TABLEEXIST"},
        {"new", "select nothing from nowhere", "IDS_DBEDIT_SELECTSENTENCERR"},
        {"long", "select * from a" + QString(2048 - 15, u' '), "IDS_DBEDIT_LONGSQL"},
    };
    for (const auto& r : refused) {
        keys.clear();
        texts.clear();
        Type(*e, r.name, r.statement);
        e->OnAddTable();
        EXPECT_EQ(keys, QStringList{r.key}) << r.name.toStdString();
        // A refusal must leave both the names and the statements as they were, since the two lists
        // are matched by index.
        EXPECT_EQ(ListNames(*e), QStringList({"a", "b"}));
        EXPECT_EQ(e->statements.size(), 2);
    }
    Type(*e, "a", "select 1");
    e->OnAddTable();
    EXPECT_TRUE(texts.last().contains("named a ")) << texts.last().toStdString();

    // A statement of 2047 characters is stored; an empty name lists as "[]".
    keys.clear();
    // 16 characters and 2047 - 16 blanks make 2047, one less than the refused length.
    const QString longest = "select id from a" + QString(2047 - 16, u' ');
    Type(*e, "", longest);
    e->OnAddTable();
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(ListNames(*e), QStringList({"a", "b", "[]"}));
    EXPECT_EQ(e->current, 2);
    EXPECT_EQ(e->Grid()->GetColumnCount(), 2);
    EXPECT_EQ(e->Grid()->GetItemText(2, 1), "2");
    EXPECT_EQ(e->statements[2], longest);

    // Editing renames in place; another entry's name is refused.
    e->TableList()->setCurrentRow(1);
    Type(*e, "a", "select y from b");
    e->OnEditTable();
    EXPECT_EQ(keys, QStringList{"IDS_DBEDIT_TABLEEXIST"});
    Type(*e, "bee", "select y from b");
    e->OnEditTable();
    EXPECT_EQ(ListNames(*e), QStringList({"a", "bee", "[]"}));
    EXPECT_EQ(e->statements[1], "select y from b");
    EXPECT_EQ(e->Grid()->GetItemText(1, 1), "ten");
    EXPECT_TRUE(QFile::exists(Temp("bee.tbs")));

    // Delete needs a selection; the entry after the deleted one is shown.
    keys.clear();
    // clearSelection leaves the list's current row set, so this shows that deleting goes by the
    // selection and not by the current row.
    e->TableList()->clearSelection();
    e->OnDeleteTable();
    EXPECT_EQ(keys, QStringList{"IDS_DBEDIT_TABLESELERR"});
    e->TableList()->setCurrentRow(0);
    e->OnDeleteTable();
    EXPECT_EQ(ListNames(*e), QStringList({"bee", "[]"}));
    EXPECT_EQ(e->statements, QStringList({"select y from b", longest}));
    // With entry 0 gone, bee moves from index 1 to 0. current stays 0 but now means another table,
    // so the grid must be filled anew.
    EXPECT_EQ(e->current, 0);
    EXPECT_EQ(e->Grid()->GetItemText(1, 1), "ten");
}

TEST_F(DBEdit, ChooserCancelClosesAndAnEmptySetIsNotSaved) {
    auto cancelled = Editor({});
    QSignalSpy finished(cancelled.get(), &QDialog::finished);
    EXPECT_FALSE(cancelled->Init());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));

    // Checking nothing opens the editor empty.
    auto e = Editor({}, {"none of them"});
    ASSERT_TRUE(e->Init());
    EXPECT_EQ(e->TableList()->count(), 0);
    e->OnSave();
    EXPECT_EQ(keys, QStringList{"IDS_DBEDIT_ADDTABLE"});
    // The refusal comes before any file prompt, so no request may have been recorded.
    EXPECT_TRUE(prompter.Requests().empty());
    QSignalSpy closed(e.get(), &QDialog::finished);
    // The first close is answered No and leaves the dialog open; the second is answered Yes and
    // ends it.
    answers = {QMessageBox::No, QMessageBox::Yes};
    e->OnClose();
    EXPECT_TRUE(closed.isEmpty());
    e->OnClose();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(keys.last(), "IDS_DBEDIT_EXITREMIND");
}

TEST_F(DBEdit, TheSetFileIsTheSourceThenEachTableInListOrder) {
    auto one = Editor({}, {"a"});
    ASSERT_TRUE(one->Init());
    ASSERT_TRUE(SaveAs(*one, File("one.dbs")));
    const FileRequest asked = prompter.Requests().back().file;
    EXPECT_EQ(asked.defaultExtension, "dbs");
    EXPECT_EQ(asked.filter, "dbs Files (*.dbs)|*.dbs||");
    qint64 size = 0;
    const std::vector<Table> tables = ReadSet(File("one.dbs"), &size);
    // The six 8344-byte records are the 2 by 3 cells outside the headers, so the header row and
    // column add none. The sum is 57336 bytes.
    EXPECT_EQ(size, 1512 + 5760 + 6 * 8344);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(LtFixedText(tables[0].head.szName), "a");
    EXPECT_EQ(LtFixedText(tables[0].head.szSQL), "select * from \"a\"");
    // The stored counts do include the headers: 2 + 1 rows and 3 + 1 columns.
    EXPECT_EQ(tables[0].head.nRows, 3);
    EXPECT_EQ(tables[0].head.nCols, 4);
    QFile raw(File("one.dbs"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The password must not appear as plain bytes in the file, yet ReadImage below has to give it
    // back unchanged.
    EXPECT_FALSE(bytes.contains(kPassword));
    CDBSource back;
    ASSERT_EQ(back.ReadImage(reinterpret_cast<const uint8_t*>(bytes.constData()), CDBSource::kImageSize),
              S_OK);
    EXPECT_EQ(back.GetPsw(), kPassword);
    EXPECT_EQ(back.GetDBName(), "shows");

    auto three = Editor({}, {"c", "a", "b"});
    ASSERT_TRUE(three->Init());
    ASSERT_TRUE(SaveAs(*three, File("three.dbs")));
    auto reopened = Editor(File("three.dbs"));
    ASSERT_TRUE(reopened->Init());
    EXPECT_EQ(reopened->modified, 0);
    EXPECT_EQ(ListNames(*reopened), QStringList({"a", "b", "c"}));
    // A reopened set shows its last table, index 2 of a, b, c, whereas a new set shows its first.
    EXPECT_EQ(reopened->current, 2);
    EXPECT_EQ(reopened->TableList()->currentRow(), 2);
    EXPECT_EQ(reopened->Grid()->GetItemText(1, 1), "zed");
    EXPECT_EQ(reopened->Grid()->GetItemText(0, 1), "z");
    // Saved again over its own file, in list order.
    reopened->modified = 1;
    reopened->OnSave();
    EXPECT_EQ(reopened->modified, 0);
    QStringList order;
    for (const Table& t : ReadSet(File("three.dbs"))) order << LtFixedText(t.head.szName);
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));

    // The source alone is a set without tables.
    QFile sourceOnly(File("empty.dbs"));
    ASSERT_TRUE(sourceOnly.open(QIODevice::WriteOnly));
    sourceOnly.write(bytes.left(CDBSource::kImageSize));
    // Closing writes out the buffered bytes; the editor below opens the file by name and must find
    // them on disk.
    sourceOnly.close();
    auto empty = Editor(File("empty.dbs"));
    ASSERT_TRUE(empty->Init());
    EXPECT_EQ(empty->TableList()->count(), 0);
    EXPECT_EQ(empty->Grid()->GetRowCount(), 1);
    EXPECT_EQ(empty->Grid()->GetColumnCount(), 1);
    // With no table to show, current is -1 and must not be used as an index, and the grid shrinks
    // to its single header corner.
    EXPECT_EQ(empty->current, -1);
    EXPECT_TRUE(keys.isEmpty()) << keys.join(',').toStdString();
}

TEST_F(DBEdit, TypedTextIsNotKeptButTheCellsLookIs) {
    auto e = Editor({}, {"a"});
    ASSERT_TRUE(e->Init());
    CGridCtrl* grid = e->Grid();
    // The text is changed in the grid only. On reopening, the cell is filled from the query again
    // and shows w1, while font and colours come from the set file.
    grid->SetItemText(1, 2, "typed");
    auto cell = grid->GetCell(1, 2);
    LOGFONTW font = cell->GetFont();
    font.lfHeight = -23;
    font.lfItalic = 1;
    cell->SetFont(font);
    cell->SetTextClr(0x000000FF);
    // A COLORREF is 0x00BBGGRR. The three bytes differ here, so a swap of red and blue would show.
    cell->SetBackClr(0x00336699);
    ASSERT_TRUE(SaveAs(*e, File("look.dbs")));
    auto again = Editor(File("look.dbs"));
    ASSERT_TRUE(again->Init());
    auto back = again->Grid()->GetCell(1, 2);
    EXPECT_EQ(again->Grid()->GetItemText(1, 2), "w1");
    EXPECT_EQ(back->GetFont().lfHeight, -23);
    EXPECT_EQ(back->GetFont().lfItalic, 1);
    EXPECT_EQ(back->GetTextClr(), 0x000000FFu);
    EXPECT_EQ(back->GetBackClr(), 0x00336699u);
    const std::vector<Table> tables = ReadSet(File("look.dbs"));
    ASSERT_EQ(tables.size(), 1u);
    for (const _Table_Cell& c : tables[0].cells) {
        // Grid indices count the headers and the stored database indices do not: grid cell (1, 2)
        // is record 0, column 1. The column half holds because no column has been moved.
        EXPECT_EQ(c.nDBRow, c.nRow - 1);
        EXPECT_EQ(c.nDBCol, c.nCol - 1);
    }
}

TEST_F(DBEdit, HiddenColumnsAndMovingPastThem) {
    auto e = Editor({}, {"a"});
    ASSERT_TRUE(e->Init());
    CGridCtrl* grid = e->Grid();
    // Hidden and shown again: 60, whatever it was.
    e->OnColumnChosen(0);
    e->HideBox()->click();
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_EQ(e->hidden, (std::vector<uint8_t>{1, 0, 0}));
    e->HideBox()->click();
    EXPECT_EQ(grid->GetColumnWidth(1), 60);
    EXPECT_EQ(e->WidthEdit()->text(), "60");
    EXPECT_EQ(e->hidden, (std::vector<uint8_t>{0, 0, 0}));

    // Width 0 typed hides column 2; "<<" on column 3 skips it.
    e->OnColumnChosen(1);
    e->WidthEdit()->setText("0");
    e->OnColumnWidth("0");
    EXPECT_TRUE(e->HideBox()->isChecked());
    EXPECT_EQ(e->hidden, (std::vector<uint8_t>{0, 1, 0}));
    // Taken before the move, because the test never sets this width and has to find it again in
    // grid column 2.
    const int width3 = grid->GetColumnWidth(3);
    e->OnColumnChosen(2);
    e->MoveColumnsLeft();
    // The nearest visible column on the left is id, since word is hidden. It is id that moves, to
    // just after note: 0, 1, 2 becomes 1, 2, 0. Widths go with their columns, and the chosen one
    // is now entry 1.
    EXPECT_EQ(e->columnMap, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_EQ(grid->GetColumnWidth(2), width3);
    EXPECT_EQ(grid->GetColumnWidth(3), 60);
    EXPECT_EQ(grid->GetItemText(0, 2), "note");
    EXPECT_EQ(grid->GetItemText(2, 2), "n2");
    EXPECT_EQ(grid->GetItemText(2, 3), "2");
    EXPECT_EQ(e->ColumnList()->currentIndex(), 1);
    ASSERT_TRUE(SaveAs(*e, File("moved.dbs")));

    auto again = Editor(File("moved.dbs"));
    ASSERT_TRUE(again->Init());
    const std::vector<Table> tables = ReadSet(File("moved.dbs"));
    ASSERT_EQ(tables.size(), 1u);
    // The first three records are the first data row, and their database columns are the map
    // itself, which is how the order survives in the file.
    EXPECT_EQ(tables[0].cells[0].nDBCol, 1);
    EXPECT_EQ(tables[0].cells[1].nDBCol, 2);
    EXPECT_EQ(tables[0].cells[2].nDBCol, 0);
    EXPECT_EQ(again->columnMap, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(again->Grid()->GetColumnWidth(1), 0);
    // hidden goes by place in the grid and not by result column: word was entry 1 before the move
    // and is entry 0 now, with its width of 0.
    EXPECT_EQ(again->hidden, (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(again->Grid()->GetItemText(1, 3), "1");

    // ">>" on column 2 takes column 3 before it; nothing moves past the end.
    again->OnColumnChosen(1);
    again->MoveColumnsRight();
    // The chosen note is entry 1 and id follows it. id goes before it, so 1, 2, 0 becomes 1, 0, 2
    // and note is last, where a further move changes nothing.
    EXPECT_EQ(again->columnMap, (std::vector<int>{1, 0, 2}));
    again->OnColumnChosen(2);
    again->MoveColumnsRight();
    EXPECT_EQ(again->columnMap, (std::vector<int>{1, 0, 2}));
}

TEST_F(DBEdit, TableNamesKeepWhatTheyHoldAndStayInsideTemp) {
    auto e = Editor({}, {"a"});
    ASSERT_TRUE(e->Init());
    // Three awkward names: brackets and a dot, a path that climbs out of its folder, and one
    // longer than a file name may commonly be.
    const QString longName(300, u'n');
    for (const QString& name : {QStringLiteral("[dbo].[t]"), QStringLiteral("../x"), longName}) {
        Type(*e, name, "select x from b");
        e->OnAddTable();
    }
    EXPECT_EQ(ListNames(*e), QStringList({"a", "[dbo].[t]", "../x", longName}));
    EXPECT_TRUE(keys.isEmpty()) << keys.join(',').toStdString();
    ASSERT_TRUE(SaveAs(*e, File("names.dbs")));
    QStringList stored;
    for (const Table& t : ReadSet(File("names.dbs"))) stored << LtFixedText(t.head.szName);
    // The list keeps the full 300 characters, but the file's fixed name field returns 255 of them.
    EXPECT_EQ(stored, QStringList({"a", "[dbo].[t]", "../x", QString(255, u'n')}));

    // Brackets and slashes are percent-encoded and dots are kept, so ../x turns into one plain
    // file name instead of a path.
    EXPECT_TRUE(QFile::exists(Temp("%5Bdbo%5D.%5Bt%5D.tbs")));
    EXPECT_TRUE(QFile::exists(Temp("..%2Fx.tbs")));
    EXPECT_FALSE(QFile::exists(m_home.filePath("x.tbs")));
    // A working file's name is cut to 64 characters before the 4 of .tbs, so 300 letters give 68.
    EXPECT_EQ(CDBEdit::WorkingFileName(longName).size(), 64 + 4);
    // Everything written lies in Temp.
    QDirIterator all(m_home.path(), QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        EXPECT_TRUE(all.next().startsWith(m_home.filePath("Temp/"))) << all.filePath().toStdString();
}

TEST_F(DBEdit, AFailedSaveKeepsTheFormerFileAndTheEditorOpen) {
    auto e = Editor({}, {"a"});
    ASSERT_TRUE(e->Init());
    ASSERT_TRUE(SaveAs(*e, File("kept.dbs")));
    QFile before(File("kept.dbs"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    e->Grid()->SetColumnWidth(1, 44);
    e->modified = 1;

    // The working file fits under the limit, the whole set does not.
    lt::test::CFileSizeLimit limit(56500);
    QSignalSpy finished(e.get(), &QDialog::finished);
    answers = {QMessageBox::Yes};
    e->OnClose();
    // Lifted before the checks, so that nothing written from here on runs into the limit.
    limit.Lift();

    EXPECT_EQ(keys, (QStringList{"IDS_TABLE_SAVE_ORNOT", "IDS_DBEDIT_SAVEFAIL"}));
    EXPECT_TRUE(finished.isEmpty()) << "the edits stay on screen";
    // A failed save must leave the change flag set, or a later close would drop the edits without
    // asking.
    EXPECT_EQ(e->modified, 1);
    EXPECT_EQ(e->path, File("kept.dbs"));
    QFile after(File("kept.dbs"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QFileInfo(Temp("a.tbs")).size(), 5760 + 6 * 8344) << "the working file was written";
}

TEST_F(DBEdit, ASetReadInPartIsToldAndSavedOnlyUnderANewName) {
    auto e = Editor({}, {"a", "b"});
    ASSERT_TRUE(e->Init());
    ASSERT_TRUE(SaveAs(*e, File("whole.dbs")));
    QFile whole(File("whole.dbs"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(File("cut.dbs"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The missing 100 bytes fall in the last record of b, the last table, so b cannot be read
    // whole and a is untouched.
    cut.write(bytes.left(bytes.size() - 100));
    cut.close();

    auto part = Editor(File("cut.dbs"));
    ASSERT_TRUE(part->Init());
    EXPECT_EQ(keys, QStringList{"IDS_DBEDIT_READPART"});
    EXPECT_FALSE(part->ReadWhole());
    EXPECT_EQ(ListNames(*part), QStringList{"a"});
    part->modified = 1;
    // Requests made by the earlier save are still counted, so the check is for one more than now.
    const size_t asked = prompter.Requests().size();
    part->OnSave();  // cancelled: the cut file stays as it is
    ASSERT_EQ(prompter.Requests().size(), asked + 1);
    EXPECT_EQ(part->modified, 1);
    EXPECT_EQ(QFileInfo(File("cut.dbs")).size(), bytes.size() - 100);
    ASSERT_TRUE(SaveAs(*part, File("rescued.dbs")));
    // After the save under a new name the editor belongs to that file, and the cut one is no
    // longer its path.
    EXPECT_EQ(part->path, File("rescued.dbs"));
    EXPECT_EQ(ReadSet(File("rescued.dbs")).size(), 1u);
}

// A data source without a name is chosen from the shell's list of the
// configured data sources, and kept in the source.
TEST_F(DBEdit, ADataSourceIsChosenFromTheShellsList) {
    ASSERT_TRUE(Make("second.db", {"create table s (v text)"}));
    // This is the file ODBCINI names in SetUp, so these two entries are the configured data
    // sources. Nothing creates first.db beforehand; that entry is there to be listed.
    QFile ini(m_dir.filePath("odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    for (const char* dsn : {"first", "second"})
        ini.write(QStringLiteral("[%1]\nDriver=%2\nDatabase=%3\n\n")
                      .arg(dsn, QString::fromStdString(m_driver), m_dir.filePath(QString(dsn) + ".db"))
                      .toLocal8Bit());
    ini.close();

    lt::ui::ShellPrompter shell;
    // The shell's own prompter takes the place of the current one for this test, and the former is
    // kept to be put back.
    IHostPrompter* before = GetHostPrompter();
    SetHostPrompter(&shell);
    QStringList listed;
    bool editable = true;
    // OpenDatabase does not return while the list is open, so the answer has to come from a timer
    // that fires inside the dialog's event loop. It looks every 10 ms and stops itself once the
    // dialog is found.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            listed = d->comboBoxItems();
            editable = d->isComboBoxEditable();
            d->setTextValue("second");
            d->accept();
        }
    });
    timer->start(10);
    CDBSource source;
    source.SetDBType(DB_ODBC_DSN);
    CDatabaseExtend2 db;
    QString error;
    const HRESULT hr = db.OpenDatabase(source, m_dir.path(), error);
    // Put back and deleted before the ASSERT, which returns from the test on failure; the global
    // prompter would otherwise point at the destroyed local shell.
    SetHostPrompter(before);
    delete timer;
    ASSERT_EQ(hr, S_OK) << error.toStdString();
    EXPECT_EQ(listed, QStringList({"first", "second"}));
    EXPECT_FALSE(editable);
    EXPECT_EQ(source.GetDSNName(), "second");
    QStringList names;
    db.GetTableNamesToStringArray(names);
    // Table s exists in second.db alone, so this shows that the chosen data source was really
    // opened.
    EXPECT_EQ(names, QStringList{"s"});
}

}  // namespace
}  // namespace lt::editor
