// The picture page on real picture and GIF items, inside the property
// container's page table, with a spy as the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <vector>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/ui/LangText.h"
#include "pages/PicProperty.h"
#include "showmodel/ShowModel.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// One node-changed message as the main window received it: the node's address as an integer and
// the name of the parameter that changed.
struct Sent {
    uintptr_t node;
    QString name;
};

// Puts a real container in front of a recording main window. A test builds an item with
// WithFile(), shows it with Open(), works the controls found by C(), and checks the item and the
// sent list.
class PicPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function. Only one application may exist in a process, so one already made by another
        // suite is used.
        static int argc = 1;
        static char name[] = "PicPropertyTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        MessageBus::SetMainWindow(&m_main);
        // Only node changes are recorded. Other messages get the same 0 but leave no trace, so the
        // counts in the tests speak of commits alone.
        MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            if (m == kMsgNodeChanged) sent.push_back({w, NameOfParam(l)});
            return 0;
        });
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(400, 600);
    }
    void TearDown() override {
        // The container goes before the main window is cleared, so anything it sends while closing
        // still has a receiver.
        m_pane.reset();
        MessageBus::SetMainWindow(nullptr);
    }
    // Builds an item of the given kind with its path and size. The size is set through whichever
    // interface the item offers, so the same call serves pictures and GIFs; a kind with neither
    // would ignore w and h.
    ComPtr<IItem> WithFile(int32_t kind, const QString& path, int32_t w, int32_t h) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        ComPtr<IFileSource> source;
        item.As<IFileItem>()->GetFileSource(source.Put());
        EXPECT_TRUE(source);
        source->SetFilePath(path);
        item.As<IFileItem>()->SetFileSource(source.Get());
        if (auto pic = item.As<IPic>()) {
            pic->SetWidth(w);
            pic->SetHeight(h);
        }
        if (auto gif = item.As<IGif>()) {
            gif->SetWidth(w);
            gif->SetHeigth(h);
        }
        return item;
    }
    // The cast to IPrjNode fixes which interface pointer travels in the message; the receiver can
    // only turn the integer back into that same type.
    CPicProperty* Open(IItem* item) {
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)), 0);
        auto* page = dynamic_cast<CPicProperty*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Searches the whole page, nested widgets included, and compares control numbers. A miss is a
    // recorded failure and a null result, which callers here use without a further check.
    template <class W>
    static W* C(QWidget* page, int id) {
        for (W* w : page->findChildren<W*>())
            if (lt::ui::ControlId(w) == id) return w;
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }

    QObject m_main;
    std::unique_ptr<CPropertiesContainer> m_pane;
    std::vector<Sent> sent;
};

TEST_F(PicPage, PictureAndGifShowTheirFile) {
    ComPtr<IItem> picture = WithFile(ITEM_PICTURE, QStringLiteral("/srv/show/a.png"), 640, 480);
    picture.As<IPic>()->SetReserveAS(1);
    CPicProperty* page = Open(picture.Get());
    ASSERT_TRUE(page);
    EXPECT_EQ(C<QLineEdit>(page, CPicProperty::kPath)->text(), u"/srv/show/a.png");
    EXPECT_EQ(C<QLineEdit>(page, CPicProperty::kWidth)->text(), u"640");
    EXPECT_EQ(C<QLineEdit>(page, CPicProperty::kHeight)->text(), u"480");
    QCheckBox* keep = C<QCheckBox>(page, CPicProperty::kKeepAspect);
    EXPECT_TRUE(keep->isChecked());
    // The container is never shown in these tests, so isVisible() would be false for every
    // control; isHidden() tells whether the page itself hid this one.
    EXPECT_FALSE(keep->isHidden());
    EXPECT_EQ(C<QGroupBox>(page, CPicProperty::kGroup)->title(),
              lt::ui::LoadLangString(QStringLiteral("IDS_IMAGE_PROPERTIES")));

    ComPtr<IItem> gif = WithFile(ITEM_GIF, QStringLiteral("/srv/show/b.gif"), 32, 16);
    // Getting the same page object back also keeps the check box pointer valid for the test below.
    EXPECT_EQ(Open(gif.Get()), page) << "kinds 2 and 6 share the page";
    EXPECT_EQ(C<QLineEdit>(page, CPicProperty::kPath)->text(), u"/srv/show/b.gif");
    EXPECT_EQ(C<QLineEdit>(page, CPicProperty::kHeight)->text(), u"16");
    EXPECT_TRUE(keep->isHidden());
    const QString gifTitle = lt::ui::LoadLangString(QStringLiteral("IDS_GIF_PROPERTIES"));
    EXPECT_NE(gifTitle, u"Not found");
    EXPECT_EQ(C<QGroupBox>(page, CPicProperty::kGroup)->title(), gifTitle);
    EXPECT_TRUE(sent.empty()) << "showing an item changes nothing";
}

TEST_F(PicPage, AlphaReadsBackAsWritten) {
    // 99.6 percent is cut to 99, so full opacity is shown only when it is reached. Cutting alone
    // is not enough for the loop: 0.29f times 100 in double is just under 29 and must still give
    // 29.
    EXPECT_EQ(CPicProperty::AlphaPercent(0.996f), 99);
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(CPicProperty::AlphaPercent(float(p) / 100.0f), p) << p;

    ComPtr<IItem> picture = WithFile(ITEM_PICTURE, QStringLiteral("/srv/a.png"), 1, 1);
    picture->SetAlpha(0.996f);
    CPicProperty* page = Open(picture.Get());
    ASSERT_TRUE(page);
    QSlider* slider = C<QSlider>(page, CPicProperty::kAlpha);
    EXPECT_EQ(slider->value(), 99);
    EXPECT_EQ(C<QLabel>(page, CPicProperty::kAlphaText)->text(), u"99%");
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->tickInterval(), 4);

    // The slider's signal writes the item and the label and sends one commit. Opening the page
    // must have sent none, or the count below would be two.
    slider->setValue(40);
    EXPECT_FLOAT_EQ(picture->GetAlpha(), 0.4f);
    EXPECT_EQ(C<QLabel>(page, CPicProperty::kAlphaText)->text(), u"40%");
    ASSERT_EQ(sent.size(), 1u);
    // The name is compared letter by letter, so the sender has to use exactly this spelling.
    EXPECT_EQ(sent[0].name, u"Alhpa");
    EXPECT_EQ(sent[0].node, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(picture.Get())));
}

TEST_F(PicPage, KeepAspectAndFlipCommit) {
    ComPtr<IItem> picture = WithFile(ITEM_PICTURE, QStringLiteral("/srv/a.png"), 1, 1);
    CPicProperty* page = Open(picture.Get());
    ASSERT_TRUE(page);
    QCheckBox* keep = C<QCheckBox>(page, CPicProperty::kKeepAspect);
    // The value is taken before the click, so the test does not depend on how a new picture starts
    // out.
    const int32_t before = picture.As<IPic>()->GetReserveAS();
    keep->click();
    EXPECT_NE(picture.As<IPic>()->GetReserveAS(), before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].name.isEmpty());

    QComboBox* flip = C<QComboBox>(page, CPicProperty::kFlip);
    ASSERT_EQ(flip->count(), 5);
    int i = 0;
    // The order matters as well as the texts, because the index is what the item stores: entry 3,
    // the left rotation, is saved as 3.
    for (const char* key : {"IDS_REVERSE_NONE", "IDS_REVERSE_Mirror", "IDS_REVERSE_Handstand",
                            "IDS_REVERSE_RotateLf90", "IDS_REVERSE_RotateRt90"}) {
        const QString text = lt::ui::LoadLangString(QString::fromLatin1(key));
        EXPECT_NE(text, u"Not found") << key;
        EXPECT_EQ(flip->itemText(i++), text);
    }
    // Selecting in code does not emit activated, the signal a user's pick sends, so it is emitted
    // by hand.
    flip->setCurrentIndex(3);
    emit flip->activated(3);
    EXPECT_EQ(picture->GetMirrorOrHandstand(), 3);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].name, u"MirrorOrHandstand");

    // The embedded effects block commits through this page.
    page->Effects()->ApplyAndNotify();
    EXPECT_EQ(sent.size(), 3u);
}

}  // namespace
}  // namespace lt::editor
