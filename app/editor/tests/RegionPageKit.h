// What the page suites on items in a region share: a program of one page
// with one region, the item pages shown through the property container, and
// a main window that records each commit with the page count the page showed
// at that moment and the picture count the item had, and each project change.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

namespace lt::editor::test {

class RegionPages : public ::testing::Test {
protected:
    struct Commit {
        uintptr_t node;
        QString name;
        QString countShown;  // the page's page count as the main window heard of it
        int32_t picCount;
    };

    // A program 320 wide of programHeight, its region 160 x regionHeight.
    RegionPages(int32_t programHeight, int32_t regionHeight)
        : m_programHeight(programHeight), m_regionHeight(regionHeight) {}
    static void SetUpTestSuite() { StartPageSuite(); }
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_dir.path()));
        ASSERT_EQ(Prj_CreateProgram(m_program.Put()), S_OK);
        m_program->SetWidth(320);
        m_program->SetHeight(m_programHeight);
        ASSERT_EQ(Prj_CreatePage(m_page.Put()), S_OK);
        m_program->AddPage(m_page.Get());
        ASSERT_EQ(Prj_CreateRegion(m_region.Put()), S_OK);
        m_region->SetRect(0, 0, 160, m_regionHeight);
        ASSERT_EQ(m_page->InsertRegion(0, m_region.Get()), S_OK);
        MessageBus::SetMainWindow(&m_main);
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            if (m == kMsgProjectChanged) ++projectChanges;
            if (m != kMsgNodeChanged) return 0;
            Commit c{w, NameOfParam(l), m_watched ? m_watched->text() : QString(), -1};
            lt::ComPtr<IItem> item;
            lt::ComPtr<IMultiPic> pages;
            auto* node = reinterpret_cast<IPrjNode*>(w);
            if (node && LT_SUCCEEDED(node->QueryInterface(IID_IItem, item.PutVoid())) && item &&
                LT_SUCCEEDED(item->GetMultiPic(pages.Put())) && pages)
                c.picCount = pages->GetPicCount();
            commits.push_back(c);
            return 0;
        });
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(520, 900);
        m_pane->show();
    }
    void TearDown() override {
        m_pane.reset();
        MessageBus::SetMainWindow(nullptr);
        qunsetenv("LUMENTIDE_HOME");
    }
    // A new item of the kind at the end of the region.
    lt::ComPtr<IItem> Add(int32_t kind) {
        lt::ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        EXPECT_GE(m_region->AddItem(item.Get()), 0);
        return item;
    }
    // The item selected in the container, and its page.
    template <class P>
    P* Open(IItem* item) {
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)), 0);
        auto* page = dynamic_cast<P*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    QTemporaryDir m_dir;
    lt::ComPtr<IProgram> m_program;
    lt::ComPtr<IPage> m_page;
    lt::ComPtr<IRegion> m_region;
    QObject m_main;
    // The edit whose text each commit records.
    QLineEdit* m_watched = nullptr;
    std::unique_ptr<CPropertiesContainer> m_pane;
    std::vector<Commit> commits;
    int projectChanges = 0;

private:
    int32_t m_programHeight;
    int32_t m_regionHeight;
};

}  // namespace lt::editor::test
