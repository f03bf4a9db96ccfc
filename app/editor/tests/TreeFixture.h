// The project tree on real projects, offscreen, with a spy as the main
// window that records what the tree tells it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {

using lt::ComPtr;

// Asks a node for another of its interfaces. The result is empty when the node is null or does not
// support T; otherwise the ComPtr holds the reference that QueryInterface added and releases it.
template <class T>
ComPtr<T> Face(IUnknown* node) {
    ComPtr<T> face;
    if (node) node->QueryInterface(T::Iid(), face.PutVoid());
    return face;
}

// One message as the listener saw it. The name is filled in for kMsgNodeChanged only and is empty
// for other messages; l keeps the raw parameter.
struct Sent {
    uint32_t message;
    uintptr_t w;
    QString name;
    intptr_t l = 0;
};

class TreeFixture : public ::testing::Test {
protected:
    // QApplication keeps references to argc and argv for its whole life, hence the statics. There
    // can be one instance per process, so later suites reuse the first and nobody deletes it.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "TreeTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        MessageBus::SetMainWindow(&m_main);
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            // The message is recorded before answer is called, so a test's answer function already
            // finds it in sent. The name is decoded on arrival, while the parameter is at hand.
            sent.push_back({m, w, m == kMsgNodeChanged ? NameOfParam(l) : QString(), l});
            return answer ? answer(m, w) : 0;
        });
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            boxes.push_back(m);
            return QMessageBox::Ok;
        });
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        // The callbacks read the members when they are called, so a test can change mayEdit or
        // videoSupport after SetUp() and the tree sees the new value.
        m_tree.SetHost({[this] { return mayEdit; }, [this] { return m_dir.path() + u'/'; },
                        [this](const QUrl& url) {
                            opened << url;
                            return true;
                        },
                        [this] { return videoSupport; }});
        m_tree.resize(300, 400);
    }
    void TearDown() override {
        // The sink captures this, so it is removed before the fixture is destroyed.
        lt::ui::SetMessageSink({});
        MessageBus::SetMainWindow(nullptr);
        SetLanguageFilePath(QString());
    }
    // Changes the model only; call Rebuild() before looking for the nodes in the tree. With pages
    // = 2 the program gets "Page 1" and "Page 2".
    ComPtr<IProgram> AddProgram(const QString& name, int pages) {
        ComPtr<IProgram> program;
        EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetName(name);
        for (int i = 0; i < pages; ++i) {
            ComPtr<IPage> page;
            EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
            page->SetName(QStringLiteral("Page %1").arg(i + 1));
            program->AddPage(page.Get());
        }
        m_project->AddProgram(program.Get());
        return program;
    }
    // The program needs at least one page, as the region goes on page 0. The items are pictures
    // named from "Item 1" upwards, and items = 0 leaves the region empty.
    ComPtr<IRegion> AddRegion(IProgram* program, const QString& name, int items, int32_t type = 1) {
        ComPtr<IPage> page;
        program->GetPage(page.Put(), 0);
        ComPtr<IRegion> region;
        EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
        region->SetName(name);
        region->SetRegionType(type);
        for (int i = 0; i < items; ++i) {
            ComPtr<IItem> item;
            EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
            item->SetName(QStringLiteral("Item %1").arg(i + 1));
            region->AddItem(item.Get());
        }
        page->AddRegion(region.Get(), 1);
        return region;
    }
    void Rebuild() {
        m_tree.SetProject(m_project.Get());
        m_tree.RebuildTree();
    }
    // Walks the whole tree and compares node pointers, so it needs the same interface pointer the
    // tree holds; null means the node is not shown.
    QTreeWidgetItem* ItemOfNode(IPrjNode* node) {
        for (QTreeWidgetItemIterator it(&m_tree); *it; ++it)
            if (m_tree.NodeOf(*it) == node) return *it;
        return nullptr;
    }
    // Returns copies in the order of arrival, so index 0 is the earliest such message since sent
    // was last cleared.
    std::vector<Sent> Of(uint32_t message) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.message == message) out.push_back(s);
        return out;
    }
    // Messages carry a node as an integer in w; this gives the same form for comparing.
    static uintptr_t P(IPrjNode* node) { return reinterpret_cast<uintptr_t>(node); }
    // Clearing comes after the selection change, so messages caused by selecting are not counted
    // in what a test checks next.
    QTreeWidgetItem* Select(IPrjNode* node) {
        QTreeWidgetItem* item = ItemOfNode(node);
        m_tree.setCurrentItem(item);
        sent.clear();
        return item;
    }
    QLineEdit* Editor() { return m_tree.findChild<QLineEdit*>(); }
    // The view commits and closes its editor through queued calls.
    static void Press(QWidget* editor, Qt::Key key) {
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletes posted at this level, so they are sent
        // explicitly; otherwise Editor() could still find the closed line edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the tree goes before the project, the main window
    // object and the directory it works with.
    QTemporaryDir m_dir;
    QObject m_main;
    ComPtr<IProject> m_project;
    CProjectTree m_tree;
    std::vector<Sent> sent;
    QList<QUrl> opened;
    bool mayEdit = true;
    HRESULT videoSupport = S_OK;
    // The main window's answer to a message (empty: 0).
    std::function<intptr_t(uint32_t, uintptr_t)> answer;
    std::vector<lt::ui::ShellMessage> boxes;
};

}  // namespace lt::editor
