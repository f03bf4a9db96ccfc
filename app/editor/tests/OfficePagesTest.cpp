// The Word, Excel and PowerPoint pages on real items in a region, inside the
// property container; the pages' picture generation is counted instead of
// converting documents.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "pages/OfficeProperty.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Tests the office pages without converting a document: the Word and Excel pages are replaced by
// Counting versions whose picture generation only notes the call and its size in g_made. SetUp
// installs them through the page makers before the container exists, and TearDown puts the former
// makers back. Item() places an item in a 320 x 200 region, with or without a picture path, and
// Open() selects it. The tests then tell apart the edits that make the pictures again from those
// that only store a value or commit it.
struct SMade {
    int count = 0;
    int width = 0, height = 0;
};
// Global because the container creates the pages through makers that capture nothing; SetUp clears
// it so that counts do not carry over between tests.
SMade g_made;

template <class Page>
class Counting final : public Page {
public:
    using Page::Page;
    // Only the last size is kept, while the count covers every call. S_OK lets the page carry on
    // as after a real generation.
    HRESULT GenerateMultiPictures(IItem*, int32_t width, int32_t height, const QString&) override {
        ++g_made.count;
        g_made.width = width;
        g_made.height = height;
        return S_OK;
    }
};

class RedPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    // Answers at once with red and reports a choice, so a colour button can be clicked without a
    // dialog waiting for input.
    bool ChooseColor(const QString&, COLORREF& colour) override {
        colour = LtRgb(255, 0, 0);
        return true;
    }
};

class OfficePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        g_made = {};
        SetHostPrompter(&m_prompter);
        m_saved[0] = SetPageMaker(CWordProperty::kPage, [](QWidget* p) -> CPropertiesBase* {
            return new Counting<CWordProperty>(p);
        });
        m_saved[1] = SetPageMaker(CExcelProperty::kPage, [](QWidget* p) -> CPropertiesBase* {
            return new Counting<CExcelProperty>(p);
        });
        // Made after the makers are swapped, so the Word and Excel pages it shows are the counting
        // ones.
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(400, 800);
        Prj_CreateRegion(m_region.Put());
        // The width and height the pages hand on for their pictures come from here.
        m_region->SetRect(0, 0, 320, 200);
    }
    void TearDown() override {
        // The pane goes first, while the prompter and the makers its pages were built with are
        // still in place.
        m_pane.reset();
        SetPageMaker(CWordProperty::kPage, m_saved[0]);
        SetPageMaker(CExcelProperty::kPage, m_saved[1]);
        SetHostPrompter(nullptr);
    }
    // An item of the kind in the region; "generated" gives its pictures a path.
    ComPtr<IItem> Item(int32_t kind, bool generated = true) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        // The item has to be in the region, as the page takes the picture size from there.
        m_region->AddItem(item.Get());
        ComPtr<IMultiPic> pictures;
        if (generated && LT_SUCCEEDED(item->GetMultiPic(pictures.Put())) && pictures)
            pictures->SetFilePath(QStringLiteral("/tmp/pages.cache"));
        return item;
    }
    COfficeProperty* Open(IItem* item) {
        // The node travels as an integer, so the pointer is first converted to IPrjNode;
        // converting the IItem pointer directly could give another address.
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)), 0);
        auto* page = dynamic_cast<COfficeProperty*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    RedPrompter m_prompter;
    test::CMainWindowSpy m_main;
    PageMaker m_saved[2];
    std::unique_ptr<CPropertiesContainer> m_pane;
    ComPtr<IRegion> m_region;
};

TEST_F(OfficePage, TransparencyCommitsByNameAndChoicesMakeThePicturesAgain) {
    ComPtr<IItem> item = Item(ITEM_WORD);
    COfficeProperty* page = Open(item.Get());
    ASSERT_EQ(g_made.count, 0) << "pictures already made are kept";
    Control<QSlider>(page, COfficeProperty::kAlpha)->setValue(40);
    // The slider counts in percent: 40 is stored as 0.4.
    EXPECT_FLOAT_EQ(item->GetAlpha(), 0.4f);
    ASSERT_EQ(m_main.commits.size(), 1u);
    EXPECT_EQ(m_main.commits[0].name, "Alhpa");
    EXPECT_EQ(g_made.count, 0);

    Control<QCheckBox>(page, COfficeProperty::kInvert)->click();
    // Compared with the checkbox and not with a fixed value, so the test does not depend on the
    // flag's initial state.
    EXPECT_EQ(item.As<IWord>()->GetIsReversClr() != 0,
              Control<QCheckBox>(page, COfficeProperty::kInvert)->isChecked());
    EXPECT_EQ(g_made.count, 1);
    EXPECT_EQ(g_made.width, 320);
    EXPECT_EQ(g_made.height, 200);
    ASSERT_EQ(m_main.commits.size(), 2u);
    // Remade pictures are announced by a commit without a property name.
    EXPECT_TRUE(m_main.commits[1].name.isNull());
}

TEST_F(OfficePage, WordFitAndPicturesNeverMade) {
    ComPtr<IItem> item = Item(ITEM_WORD, false);
    // Fit is switched off first, so the click below switches it on and with it the aspect
    // checkbox.
    item.As<IWord>()->SetIsFitWnd(0);
    COfficeProperty* page = Open(item.Get());
    EXPECT_EQ(g_made.count, 1) << "made while the page fills";
    EXPECT_EQ(g_made.width, 320);
    EXPECT_TRUE(m_main.commits.empty()) << "without telling the main window";
    EXPECT_FALSE(Control<QCheckBox>(page, COfficeProperty::kAspect)->isEnabled());
    Control<QCheckBox>(page, COfficeProperty::kFit)->click();
    EXPECT_TRUE(Control<QCheckBox>(page, COfficeProperty::kAspect)->isEnabled());
}

TEST_F(OfficePage, ExcelRowsPerPageWaitForTheirButton) {
    ComPtr<IItem> item = Item(ITEM_EXCEL);
    COfficeProperty* page = Open(item.Get());
    auto* rows = Control<QLineEdit>(page, COfficeProperty::kRowsPerPage);
    rows->setText(QStringLiteral("25"));
    // QLineEdit emits textEdited for typing but not for setText, so the test emits it itself.
    emit rows->textEdited(rows->text());
    // The number is stored at once; the pictures follow only when the button is clicked.
    EXPECT_EQ(item.As<IExcel>()->GetPerPageRow(), 25);
    EXPECT_EQ(g_made.count, 0);
    EXPECT_TRUE(m_main.commits.empty());
    Control<QPushButton>(page, COfficeProperty::kApplyRows)->click();
    EXPECT_EQ(g_made.count, 1);
}

TEST_F(OfficePage, ColourIntervalAndOpen) {
    ComPtr<IItem> item = Item(ITEM_EXCEL);
    COfficeProperty* page = Open(item.Get());
    Control<CButtonColor>(page, COfficeProperty::kBackground)->click();
    // Red with full opacity, alpha in the top byte.
    EXPECT_EQ(item->GetBackColor(), 0xFFFF0000u);
    auto* interval = Control<QLineEdit>(page, COfficeProperty::kInterval);
    interval->setText(QStringLiteral("30"));
    emit interval->textEdited(interval->text());
    // The edit takes seconds and the item stores milliseconds: 30 becomes 30000.
    EXPECT_EQ(item->GetUpdateInterval(), 30000);
    EXPECT_EQ(m_main.commits.back().name, "UpdateInterval");

    uintptr_t opened = 0;
    MessageBus::Listen(MessageBus::MainWindow(), [&](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        if (m == kMsgOpenSource) opened = w;
        return 0;
    });
    Control<QPushButton>(page, CExcelProperty::kOpen)->click();
    EXPECT_EQ(opened, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())));

    // The PowerPoint page has neither background nor inversion.
    ComPtr<IItem> slides = Item(ITEM_POWERPOINT);
    COfficeProperty* show = Open(slides.Get());
    // The PowerPoint maker was not swapped, so this is the page as the program builds it.
    EXPECT_EQ(show->PageNumber(), CPPTProperty::kPage);
    for (QWidget* w : show->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = lt::ui::ControlId(w);
        EXPECT_TRUE(id != COfficeProperty::kBackground && id != COfficeProperty::kInvert) << id;
    }
}

}  // namespace
}  // namespace lt::editor
