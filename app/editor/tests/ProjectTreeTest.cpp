// The project tree on real projects, offscreen, with a spy as the main
// window: what it shows, what it tells the main window, its menus and
// tool-bar states, and what it opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "TreeFixture.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/NodeMenu.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "showmodel/ShowModel.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// Adds nothing to TreeFixture; the derived name only groups the tests. The tree, the recorded
// messages and the helpers that build projects come from there.
class ProjectTree : public TreeFixture {};

TEST_F(ProjectTree, RebuildShowsProgramsAtTheRootAndSelectsTheFirst) {
    ComPtr<IProgram> first = AddProgram("LED1", 2), second = AddProgram("LED2", 1);
    ComPtr<IRegion> region = AddRegion(first.Get(), "News", 2);
    Rebuild();
    ASSERT_EQ(m_tree.topLevelItemCount(), 2);
    EXPECT_EQ(m_tree.topLevelItem(0)->text(0), u"LED1");
    EXPECT_EQ(m_tree.topLevelItem(1)->text(0), u"LED2");
    // Two programs, three pages, one region and two items: every node of both projects is counted,
    // eight in all.
    EXPECT_EQ(m_tree.NodeCount(), 2 + 3 + 1 + 2);
    QTreeWidgetItem* regionItem = ItemOfNode(region.Get());
    ASSERT_NE(regionItem, nullptr);
    EXPECT_TRUE(regionItem->isExpanded());
    EXPECT_EQ(regionItem->child(1)->text(0), u"Item 2");
    // Filling the tree must not announce each node on the way: a rebuild sends a single selection,
    // that of the first program.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kMsgSelectNode);
    EXPECT_EQ(sent[0].w, P(first.Get()));
    EXPECT_EQ(m_tree.SelectedNode(), first.Get());

    // The copied item never outlives a rebuild, nor its own deletion.
    m_tree.SetCopiedItem(regionItem->child(0));
    Rebuild();
    EXPECT_EQ(m_tree.CopiedItem(), nullptr);
    // The rebuild made new tree items, so the region's item is looked up again; regionItem from
    // before must not be used here.
    m_tree.SetCopiedItem(ItemOfNode(region.Get())->child(0));
    // Deleting a tree item deletes its children too, so the copied item goes with its parent, and
    // the tree has to forget it.
    delete ItemOfNode(region.Get());
    EXPECT_EQ(m_tree.CopiedItem(), nullptr);
}

TEST_F(ProjectTree, RegionLabelsAndRenaming) {
    ComPtr<IProgram> program = AddProgram("LED1", 1);
    // Regions with up to four items show the bare name; from five on the count follows in
    // brackets. Four and five test both sides of that limit.
    ComPtr<IRegion> four = AddRegion(program.Get(), "News", 4);
    ComPtr<IRegion> five = AddRegion(program.Get(), "News", 5);
    ComPtr<IRegion> six = AddRegion(program.Get(), "Wide", 6);
    Rebuild();
    EXPECT_EQ(ItemOfNode(four.Get())->text(0), u"News");
    EXPECT_EQ(ItemOfNode(five.Get())->text(0), u"News (5)");
    QTreeWidgetItem* item = ItemOfNode(six.Get());
    EXPECT_EQ(item->text(0), u"Wide (6)");

    m_tree.setCurrentItem(item);
    // Drops what the rebuild and the new selection sent, so that only the messages of the rename
    // are counted.
    sent.clear();
    // Rename through the command: the main window is asked to start editing.
    ASSERT_TRUE(m_tree.OnCommand(33326));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kMsgStartRename);
    sent.clear();
    // Plays the main window's part: it sends the request back to the tree, and only then does the
    // label editor open.
    MessageBus::Send(&m_tree, kMsgStartRename, 0, 0);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"Wide");  // the bare name
    editor->setText(QStringLiteral("News"));
    Press(editor, Qt::Key_Return);
    // The typed text becomes the node's name as it is, while the label gets its count back.
    // Editing therefore starts from the bare name, or the count would end up in the name.
    EXPECT_EQ(item->text(0), u"News (6)");
    EXPECT_EQ(six->GetName(), u"News");
    ASSERT_EQ(sent.size(), 2u);
    // The order is fixed: the project is marked as changed first, then the node is reported with
    // the parameter that changed.
    EXPECT_EQ(sent[0].message, kMsgProjectChanged);
    EXPECT_EQ(sent[1].message, kMsgNodeChanged);
    EXPECT_EQ(sent[1].w, P(six.Get()));
    EXPECT_EQ(sent[1].name, u"Name");

    // An empty text and a cancelled edit change nothing.
    sent.clear();
    m_tree.EditSelectedLabel();
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText(QString());
    Press(Editor(), Qt::Key_Return);
    m_tree.EditSelectedLabel();
    Editor()->setText(QStringLiteral("Other"));
    Press(Editor(), Qt::Key_Escape);
    EXPECT_EQ(six->GetName(), u"News");
    EXPECT_EQ(item->text(0), u"News (6)");
    EXPECT_TRUE(sent.empty());
}

TEST_F(ProjectTree, KeysAndCommands) {
    ComPtr<IProgram> program = AddProgram("LED1", 5);
    Rebuild();
    // The second of five pages has neighbours on both sides, so a move in either direction would
    // be noticed.
    QTreeWidgetItem* page = m_tree.topLevelItem(0)->child(1);
    m_tree.setCurrentItem(page);
    QTest::keyClick(&m_tree, Qt::Key_PageDown);
    EXPECT_EQ(m_tree.currentItem(), page);
    QTest::keyClick(&m_tree, Qt::Key_PageUp);
    EXPECT_EQ(m_tree.currentItem(), page);
    QTest::keyClick(&m_tree, Qt::Key_Down);  // other keys keep their effect
    EXPECT_EQ(m_tree.currentItem(), m_tree.topLevelItem(0)->child(2));
    // An unknown command is returned as not handled; once it is registered, the same number runs
    // its function and counts as handled.
    EXPECT_FALSE(m_tree.OnCommand(40001));  // not the tree's
    int runs = 0;
    m_tree.AddCommand(40001, [&runs] { ++runs; });
    EXPECT_TRUE(m_tree.OnCommand(40001));
    EXPECT_EQ(runs, 1);
}

TEST_F(ProjectTree, SelectingByIdTellsTheMainWindowForPagesOnly) {
    ComPtr<IProgram> first = AddProgram("LED1", 1), second = AddProgram("LED2", 2);
    Rebuild();
    sent.clear();
    // Selecting a program by id reports success with 1 and stays silent towards the main window;
    // selecting a page, further down, sends one selection message.
    EXPECT_EQ(m_tree.SelectProgramById(second->GetId()), 1);
    EXPECT_EQ(m_tree.SelectedNode(), second.Get());
    EXPECT_EQ(m_tree.SelectProgramById(GUID{}), 0);
    EXPECT_TRUE(sent.empty());
    ComPtr<IPage> page;
    second->GetPage(page.Put(), 1);
    m_tree.SelectPageById(page->GetId());
    EXPECT_EQ(m_tree.SelectedNode(), page.Get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kMsgSelectNode);
    EXPECT_EQ(sent[0].w, P(page.Get()));
}

TEST_F(ProjectTree, ContextMenus) {
    ComPtr<IProgram> program = AddProgram("LED1", 1);
    ComPtr<IRegion> region = AddRegion(program.Get(), "News", 1);
    Rebuild();
    // The tree has to be shown for its items to have a place on screen; the click below is aimed
    // at the centre of the region's row.
    m_tree.show();
    QTreeWidgetItem* item = ItemOfNode(region.Get());
    const QPoint at = m_tree.visualItemRect(item).center();

    // Without the editing right the node is selected, no menu opens.
    mayEdit = false;
    sent.clear();
    QTest::mouseClick(m_tree.viewport(), Qt::RightButton, {}, at);
    // The right click selects the node under it before the editing right matters, so the selection
    // is reported even when no menu follows.
    EXPECT_EQ(m_tree.SelectedNode(), region.Get());
    ASSERT_EQ(Of(kMsgSelectNode).size(), 1u);
    EXPECT_EQ(m_tree.OpenMenu(), nullptr);

    mayEdit = true;
    QTest::mouseClick(m_tree.viewport(), Qt::RightButton, {}, at);
    // The click returns while the menu is still open, so the menu does not block, and the test can
    // reach it through the tree.
    QMenu* menu = m_tree.OpenMenu();
    ASSERT_NE(menu, nullptr);
    QAction* maximise = nullptr;
    // Each action carries its command number as data, so the entry is found whatever its text or
    // position.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 32990) maximise = a;
    ASSERT_NE(maximise, nullptr);
    EXPECT_EQ(maximise->text(), u"Maximize");
    sent.clear();
    maximise->trigger();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, 0x0111u);
    // Choosing an entry sends its command number to the main window, here as the only message.
    EXPECT_EQ(sent[0].w, 32990u);
    menu->close();
}

TEST_F(ProjectTree, EveryMenuEntryHasItsText) {
    std::vector<ComPtr<IPrjNode>> nodes;
    ComPtr<IProgram> program;
    ComPtr<IPage> page;
    Prj_CreateProgram(program.Put());
    Prj_CreatePage(page.Put());
    nodes.emplace_back(program.Get());
    nodes.emplace_back(page.Get());
    // Regions are built for types 1 to 13, since the menu may differ by type. The vector's own
    // pointers keep them after the loop's variables are gone.
    for (int32_t type = 1; type <= 13; ++type) {
        ComPtr<IRegion> region;
        Prj_CreateRegion(region.Put());
        region->SetRegionType(type);
        nodes.emplace_back(region.Get());
    }
    const int32_t kinds[] = {2, 3, 4, 5, 7, 16, 17, 21, 22, 23, 24, 26, 27, 28};
    ComPtr<IRegion> holder;
    Prj_CreateRegion(holder.Put());
    for (int32_t kind : kinds) {
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), kind);
        // Only multi-line text has this interface; source type 1 makes it rich text, the same
        // setting the opening test uses.
        if (auto text = item.As<IMultiLineText>()) text->SetSourceType(1);
        holder->AddItem(item.Get());
        nodes.emplace_back(item.Get());
    }
    for (const auto& node : nodes) {
        // Built without a parent, the menu belongs to the caller, and the unique_ptr deletes it
        // after each node.
        std::unique_ptr<QMenu> menu(m_tree.BuildContextMenu(node.Get(), nullptr));
        ASSERT_TRUE(menu) << node->GetType();
        const std::vector<SMenuEntry> entries = NodeMenuEntries(node.Get());
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), qsizetype(entries.size()));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            // Menu and entry list are compared position by position. An entry with id 0 stands for
            // a separator and has no text or state to check.
            if (entries[size_t(i)].id == 0) {
                EXPECT_TRUE(actions[i]->isSeparator());
                continue;
            }
            EXPECT_FALSE(actions[i]->text().isEmpty());
            // This is the text the language file gives for a missing key, so a menu entry without
            // a translation fails here under its key.
            EXPECT_NE(actions[i]->text(), u"Not found") << entries[size_t(i)].key.toStdString();
            EXPECT_EQ(actions[i]->isEnabled(), !entries[size_t(i)].greyed);
        }
    }
}

TEST_F(ProjectTree, ToolBarFollowsTheSelection) {
    ComPtr<IProgram> program = AddProgram("LED1", 2);
    ComPtr<IRegion> region = AddRegion(program.Get(), "News", 1);
    Rebuild();
    CTrueColorToolBar bar;
    QList<SToolButton> buttons;
    for (int id : {32872, 32925, 32864, 32865, 32863, 33213, 33214, 33217}) buttons.append({id, QImage()});
    ASSERT_TRUE(bar.CreateFromButtons(buttons));
    // The button is used without a null check, so only numbers from the list above may be asked
    // for.
    auto enabled = [&bar](int id) { return bar.ButtonOfCommand(id)->isEnabled(); };

    // The state is set only when this is called, so each change of selection needs its own call
    // before the buttons are read.
    m_tree.UpdateToolBar(&bar);  // the program
    for (int id : {32863, 33213, 32864, 32865}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(33217));
    EXPECT_FALSE(enabled(33214));

    QTreeWidgetItem* firstPage = m_tree.topLevelItem(0)->child(0);
    m_tree.setCurrentItem(firstPage);
    m_tree.UpdateToolBar(&bar);
    EXPECT_TRUE(enabled(32863));
    EXPECT_TRUE(enabled(33213));
    // 32864 and 32865 depend on the page's place: on the first of two pages only 32865 is enabled,
    // on the last only 32864.
    EXPECT_FALSE(enabled(32864));
    EXPECT_TRUE(enabled(32865));
    EXPECT_TRUE(enabled(33217));

    m_tree.setCurrentItem(m_tree.topLevelItem(0)->child(1));
    // With a copied item set, 33214 becomes available; it was disabled before, when nothing had
    // been copied.
    m_tree.SetCopiedItem(firstPage);
    m_tree.UpdateToolBar(&bar);
    EXPECT_TRUE(enabled(32864));
    EXPECT_FALSE(enabled(32865));
    EXPECT_FALSE(enabled(33217));  // the second page is empty
    EXPECT_TRUE(enabled(33214));
}

TEST_F(ProjectTree, OpeningItemSources) {
    const QString text = m_dir.filePath("notes.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("words\n");
    }
    ComPtr<IItem> single;
    ASSERT_EQ(Prj_CreateItem(single.Put(), ITEM_SINGLELINETEXT), S_OK);
    ComPtr<IFileSource> source;
    single.As<IFileItem>()->GetFileSource(source.Put());
    ASSERT_TRUE(source);
    // The path is relative and uses a backslash. The tree has to turn it into the full path of
    // notes.txt in the test directory, which the opened URL confirms.
    source->SetRelativePath(QStringLiteral(".\\notes.txt"));
    single.As<IFileItem>()->SetFileSource(source.Get());
    single.As<ISingleLineText>()->SetIsFromFile(1);
    EXPECT_EQ(MessageBus::Send(&m_tree, kMsgOpenSource, P(single.Get()), 0), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(text));

    // The item still names the file, so the refusal shows that its existence is checked at the
    // time of opening.
    QFile::remove(text);
    EXPECT_EQ(m_tree.OpenItemSource(single.Get()), -1);
    ComPtr<IItem> picture;
    Prj_CreateItem(picture.Put(), ITEM_PICTURE);
    EXPECT_EQ(m_tree.OpenItemSource(picture.Get()), -1);
    // A null node in the message is answered with -1, the same result as an item that can't be
    // opened.
    EXPECT_EQ(MessageBus::Send(&m_tree, kMsgOpenSource, 0, 0), -1);

    // A Word item naming a program opens nothing.
    ComPtr<IItem> word;
    Prj_CreateItem(word.Put(), ITEM_WORD);
    ComPtr<IFileSource> doc;
    word.As<IFileItem>()->GetFileSource(doc.Put());
    ASSERT_TRUE(doc);
    doc->SetFilePath(QStringLiteral("/bin/sh"));
    word.As<IFileItem>()->SetFileSource(doc.Get());
    EXPECT_EQ(m_tree.OpenItemSource(word.Get()), -1);
    // Still the one text file from the start: none of the refused calls reached the opener.
    EXPECT_EQ(opened.size(), 1);

    // Rich text runs the tree's rich-text editor command.
    const QString rtf = m_dir.filePath("doc.rtf");
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 hi}");
    }
    ComPtr<IItem> rich;
    Prj_CreateItem(rich.Put(), ITEM_MULTILINETEXT);
    ComPtr<IFileSource> rs;
    rich.As<IFileItem>()->GetFileSource(rs.Put());
    ASSERT_TRUE(rs);
    rs->SetFilePath(rtf);
    rich.As<IFileItem>()->SetFileSource(rs.Get());
    rich.As<IMultiLineText>()->SetSourceType(1);
    int edits = 0;
    // The counter stands in for the editor. The call reports success, yet the opened list does not
    // grow, so rich text goes to the command and not to the external opener.
    m_tree.AddCommand(32921, [&edits] { ++edits; });
    EXPECT_EQ(m_tree.OpenItemSource(rich.Get()), 0);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace lt::editor
