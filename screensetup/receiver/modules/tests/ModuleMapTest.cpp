// The module map drawn offscreen: scale, colours, selection and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "IntelliModuleInfoWnd.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;

// fontconfig keeps its caches for the life of the process; that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by name, so it must keep C linkage and default visibility. A
    // leak is dropped from the report when its stack passes through the named library.
    return "leak:libfontconfig.so\n";
}

namespace {

// QApplication keeps references to argc and argv for its whole life, so they are static. The
// platform has to be chosen before the application is constructed, and a value already in the
// environment wins. Later calls find the existing instance and do nothing.
void App() {
    static int argc = 1;
    static char name[] = "screensetup_modules_map_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// A card of 2 x 2 modules of half its size, numbered and all present but the last.
std::unique_ptr<RcvMoudleIndexInfo> Card(int x, int y, int size) {
    auto card = std::make_unique<RcvMoudleIndexInfo>();
    card->x = x;
    card->y = y;
    card->width = card->height = size;
    card->moduleWidth = card->moduleHeight = uint16_t(size / 2);
    card->presence.fill(0xFF);
    card->modules.resize(4);
    CardList one;
    // NumberModules works on a list, so the card moves into a list of one and out again at the
    // end. The module rectangles it fills in stay with the card.
    one.push_back(std::move(card));
    NumberModules(one, 1, 0);
    // Group and position 0xFF together mark a module as absent. This has to follow NumberModules,
    // which has just given module 3 a real number.
    one[0]->modules[3].group = one[0]->modules[3].position = 0xFF;
    return std::move(one[0]);
}

// The map holds pointers to m_cards and m_selection, so a test changes what is drawn by changing
// these members and rendering again. What the map reports goes to m_parent, where the listener
// stores it in order of arrival.
class ModuleMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        m_parent.resize(500, 500);
        m_map = new CIntelliModuleInfoWnd(&m_cards, &m_selection, &m_parent);
        m_map->resize(423, 433);
        lt::MessageBus::Listen(&m_parent, [this](uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
            m_messages.push_back({message, w, l});
            return 0;
        });
    }
    // The press is delivered synchronously, so selection and messages can be checked right after
    // the call. No release follows: the press alone has to select.
    void Click(QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), m_map->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_map, &press);
    }

    struct Message {
        uint32_t number;
        uintptr_t w;
        intptr_t l;
    };
    QWidget m_parent;
    CardList m_cards;
    SModuleSelection m_selection;
    CIntelliModuleInfoWnd* m_map = nullptr;
    std::vector<Message> m_messages;
};

TEST_F(ModuleMapTest, OneCardAtTwiceItsSizeInItsColours) {
    m_cards.push_back(Card(0, 0, 64));
    const QImage image = m_map->Render(QSize(423, 433));
    // 423 / 64 would allow a scale above 6, yet this card is drawn at 2.
    EXPECT_FLOAT_EQ(m_map->Scale(), 2.0f);
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    // Module cells of 64 x 64 pixels: fills away from the card number, grey frames.
    EXPECT_EQ(image.pixel(3, 3), 0xFF000080u);
    // At scale 2 each module is 64 pixels wide, so x = 67 is three pixels into module 1.
    EXPECT_EQ(image.pixel(67, 3), 0xFF000080u);
    EXPECT_EQ(image.pixel(3, 124), 0xFF000080u);
    // This pixel is in module 3, the absent one, hence red instead of navy.
    EXPECT_EQ(image.pixel(124, 124), 0xFFA80000u);
    EXPECT_EQ(image.pixel(0, 20), 0xFF646464u);
    EXPECT_EQ(image.pixel(64, 3), 0xFF646464u);
    EXPECT_EQ(image.pixel(20, 64), 0xFF646464u);
    // Outside the card nothing is drawn.
    EXPECT_EQ(image.pixel(200, 200), 0x00000000u);
    EXPECT_EQ(image.pixel(130, 20), 0x00000000u);
    // The card's number, half-transparent dark red over the navy of module 0.
    bool number = false;
    // The search stays inside module 0 and off its grey frame. Plain navy has red 0 and blue 0x80,
    // so a pixel passes only if something reddish was blended over it.
    for (int y = 20; y < 64; ++y)
        for (int x = 20; x < 64; ++x)
            number = number || (qRed(image.pixel(x, y)) > 0x20 && qBlue(image.pixel(x, y)) < 0x70);
    EXPECT_TRUE(number);

    // The selected module under a white veil and a 2-pixel white frame.
    m_selection.card = m_cards[0].get();
    m_selection.module = &m_cards[0]->modules[0];
    const QImage selected = m_map->Render(QSize(423, 433));
    const QRgb veiled = selected.pixel(3, 3);
    // White at alpha 0x50 over navy: red and green rise from 0 to 80, blue from 128 to 128 + 127 *
    // 80 / 255 = 167. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(qRed(veiled), 0x50, 1);
    EXPECT_NEAR(qGreen(veiled), 0x50, 1);
    EXPECT_NEAR(qBlue(veiled), 0x80 + (0xFF - 0x80) * 0x50 / 0xFF, 1);
    EXPECT_EQ(selected.pixel(0, 20), 0xFFFFFFFFu);
    // The frame lies inside the module's own cell: 63 is its last column, and module 1 beside it
    // keeps its navy.
    EXPECT_EQ(selected.pixel(63, 3), 0xFFFFFFFFu);
    EXPECT_EQ(selected.pixel(20, 63), 0xFFFFFFFFu);
    EXPECT_EQ(selected.pixel(67, 3), 0xFF000080u);
}

TEST_F(ModuleMapTest, ClicksSelectTheLaterOfOverlappingCards) {
    m_cards.push_back(Card(0, 0, 64));
    m_cards.push_back(Card(32, 0, 64));
    m_map->Render(m_map->size());
    const float s = m_map->Scale();
    ASSERT_GT(s, 0.0f);
    // (40, 8) lies in card 0's module 1 and in card 1's module 0: the later wins.
    Click(QPoint(int(40 * s), int(8 * s)));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].number, kMsgModuleSelected);
    // The message carries the card's index in w and the module's index within that card in l.
    EXPECT_EQ(m_messages[0].w, 1u);
    EXPECT_EQ(m_messages[0].l, 0);
    // Selection and list share the card objects. The list holds unique_ptrs, so a card keeps its
    // address when the list grows.
    EXPECT_EQ(m_selection.card, m_cards[1].get());
    EXPECT_EQ(m_selection.module, &m_cards[1]->modules[0]);
    // Only card 0 lies here.
    Click(QPoint(int(8 * s), int(40 * s)));
    EXPECT_EQ(m_messages.back().w, 0u);
    // Row 1, column 0 of a card two modules wide gives index 1 * 2 + 0 = 2.
    EXPECT_EQ(m_messages.back().l, 2);

    // Empty space clears the selection.
    Click(QPoint(int(200 * s), int(200 * s)));
    // A miss is reported too, with 0xFFFF in place of both indices.
    EXPECT_EQ(m_messages.back().w, 0xFFFFu);
    EXPECT_EQ(m_messages.back().l, 0xFFFF);
    EXPECT_FALSE(m_selection.IsSet());
}

TEST_F(ModuleMapTest, MergedModulesAreHitThroughTheirFirst) {
    auto card = std::make_unique<RcvMoudleIndexInfo>();
    card->width = 32;
    card->height = 64;
    card->moduleWidth = card->moduleHeight = 32;
    card->presence.fill(0xFF);
    card->mergeFactor = 2;
    card->modules.resize(2);
    m_cards.push_back(std::move(card));
    NumberModules(m_cards, 0, 0);
    m_map->Render(m_map->size());
    const float s = m_map->Scale();
    // Unmerged, y = 48 would fall into module 1, which covers 32 to 63. With factor 2, module 0
    // spans the full height of 64 and module 1 has no area left to hit.
    EXPECT_EQ(m_map->HitTest(QPoint(int(16 * s), int(48 * s))).module, 0);
}

TEST_F(ModuleMapTest, WithoutCardsTheMapStaysClear) {
    const QImage image = m_map->Render(QSize(423, 433));
    // With nothing to fit, the scale is 1 and not 0, so the click below still has a usable scale.
    EXPECT_FLOAT_EQ(m_map->Scale(), 1.0f);
    // Every seventh pixel in both directions is sampled, which keeps the loop short.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixel(x, y), 0x00000000u);
    Click(QPoint(10, 10));
    EXPECT_FALSE(m_selection.IsSet());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].w, 0xFFFFu);
}

}  // namespace
