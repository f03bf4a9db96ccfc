// Reading and writing a module's information block through the real engine
// on a veth pair, the fake card's module flash at the other end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "LibraryState.h"
#include "LinkDown.h"
#include "ModuleRecords.h"
#include "lt/endian.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/WaitFor.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
using Bytes = std::vector<uint8_t>;

namespace {

// Checks the two block functions at both ends: their status and the engine's block flags on this
// side, the 0x0E frames and the flash content on the card's side. Plant fills the flash without
// WriteModuleBlock, so that reads can be tried on blocks with a wrong signature, size or CRC. The
// flags read -1 while exclusive mode is held and 0 otherwise, and each test ends by seeing them at
// 0, after a failure too. Frames can arrive after a call has returned, so the card's side is
// polled.
class ModuleFlash : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or failure inside the base's SetUp does not stop this one, so it is asked for
        // here.
        if (IsSkipped() || HasFatalFailure()) return;
        // The engine starts only with a screen to send.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        SetWaitPercent(0);
    }
    void TearDown() override {
        SetWaitPercent(100);
        m_flash.SetModuleWriteHook(nullptr);
        CardLinkTest::TearDown();
    }
    // Plants raw bytes at module page 0x0700 with the engine's own commands.
    void Plant(uint8_t g, uint8_t p, const Bytes& bytes) {
        ASSERT_EQ(Zk4MClearFlashSector4KB(255, 0, g, p, 7, 0), S_OK);
        // Bytes go out in pages of 256, a short last one filled up with zeros: 1024 bytes make
        // pages 0x0700 to 0x0703.
        for (size_t page = 0; page * 256 < bytes.size(); ++page) {
            Bytes chunk(256, 0);
            std::copy(bytes.begin() + long(page * 256),
                      bytes.begin() + long(std::min(bytes.size(), page * 256 + 256)), chunk.begin());
            ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, g, p, 7, int(page), chunk.data()), S_OK);
        }
        // Waits until the fake flash holds the bytes, lest the read that follows meet the old
        // content.
        ASSERT_TRUE(
            lt::test::WaitFor([&] { return m_flash.ReadModule(0, g, p, 0x0700, bytes.size()) == bytes; }));
    }
    // The module commands (0x0E) of one sub-command the engine sent.
    std::vector<Bytes> ModuleCommands(uint8_t sub) {
        std::vector<Bytes> out;
        for (const auto& f : m_card.FramesOfType(0x0E))
            if (f.bytes.size() > 24 && f.bytes[17] == sub) out.push_back(f.bytes);
        return out;
    }

    lt::test::CFakeCardFlash m_flash{m_card};
};

TEST_F(ModuleFlash, AWriteErasesThenSendsTheFourPagesOfTheImage) {
    ModuleInfoBlock block = NewModuleInfoBlock();
    block.SetText(ModuleInfoBlock::kSupplier, 16, QStringLiteral("Lumen"));
    block.SetI32(ModuleInfoBlock::kWavelength + 4, 630);
    const std::array<uint8_t, 1024> image = BuildFlashPages(block);
    EXPECT_EQ(WriteModuleBlock(255, 0, 2, 5, block), S_OK);
    EXPECT_EQ(BlockFlags(), 0);

    ASSERT_TRUE(lt::test::WaitFor([&] { return ModuleCommands(0x85).size() == 4; }));
    const auto erases = ModuleCommands(0xED);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0][19], 2);  // group
    EXPECT_EQ(erases[0][20], 5);  // position
    EXPECT_EQ(erases[0][21], 7);  // page address high byte
    EXPECT_EQ(erases[0][22], 0);  // low byte
    const auto pages = ModuleCommands(0x85);
    for (int page = 0; page < 4; ++page) {
        // Bytes 21 and 22 hold the page address, high byte first; the 256 data bytes start at 24.
        EXPECT_EQ(lt::ReadBE16(pages[size_t(page)].data() + 21), 0x0700 + page);
        EXPECT_EQ(Bytes(pages[size_t(page)].begin() + 24, pages[size_t(page)].begin() + 24 + 256),
                  Bytes(image.begin() + 256 * page, image.begin() + 256 * (page + 1)));
    }
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return m_flash.ReadModule(0, 2, 5, 0x0700, 1024) == Bytes(image.begin(), image.end()); }));

    // And it reads back as written.
    ModuleInfoBlock read;
    EXPECT_EQ(ReadModuleBlock(255, 0, 2, 5, read), S_OK);
    EXPECT_EQ(read, block);
    EXPECT_EQ(BlockFlags(), 0);
}

TEST_F(ModuleFlash, ReadsJudgeSignatureAndSize) {
    ModuleInfoBlock stored = NewModuleInfoBlock();
    stored.SetI32(ModuleInfoBlock::kWhiteBrightness, 1234);
    Bytes image(stored.bytes.begin(), stored.bytes.end());
    image.resize(1024, 0);
    lt::WriteLE32(image.data() + 1020, 0xDEADBEEF);  // the CRC is never checked

    struct Case {
        const char* what;
        Bytes flash;
        HRESULT result;
        bool newBlock;
    };
    Bytes unsigned_ = image, sizeZero = image, size300 = image;
    // Each copy spoils one field: a byte of the signature, or the size at offset 8.
    unsigned_[0] = 0x12;
    lt::WriteLE32(sizeZero.data() + 8, 0);
    lt::WriteLE32(size300.data() + 8, 300);
    const std::vector<Case> cases = {
        {"wrong CRC", image, S_OK, false},
        {"no signature", unsigned_, lt::E_BADSIGNATURE, false},
        {"size 0", sizeZero, lt::E_BADSIGNATURE, false},
        {"size 300", size300, S_OK, true},
    };
    uint8_t position = 0;
    for (const Case& c : cases) {
        // Each case has a module of its own, positions 0 to 3 of group 1, so none sees another's
        // flash.
        Plant(1, position, c.flash);
        ModuleInfoBlock out;
        // The 0xAB filling shows that a failed read leaves out as it was, and that a good one
        // replaces all of it.
        out.bytes.fill(0xAB);
        const ModuleInfoBlock untouched = out;
        EXPECT_EQ(ReadModuleBlock(255, 0, 1, position, out), c.result) << c.what;
        if (c.result != S_OK)
            EXPECT_EQ(out, untouched) << c.what;
        else
            EXPECT_EQ(out, c.newBlock ? NewModuleInfoBlock() : stored) << c.what;
        EXPECT_EQ(BlockFlags(), 0) << c.what;
        ++position;
    }

    // A module that gives nothing (the card answers it has no data).
    m_flash.SetModuleEmpty(0, 1, 9, true);
    ModuleInfoBlock out;
    EXPECT_EQ(ReadModuleBlock(255, 0, 1, 9, out), lt::E_BADSIGNATURE);
    EXPECT_EQ(BlockFlags(), 0);
}

TEST_F(ModuleFlash, AFailedPageEndsTheWriteAndFreesTheEngine) {
    // The pause after a page gives the hook time to take the link down
    // before the next page goes out.
    SetWaitPercent(20);
    // Atomic because the hook runs on the fake card's thread while the test reads the count on its
    // own.
    std::atomic<int> pagesSeen{0};
    m_flash.SetModuleWriteHook([&](int, uint16_t) {
        // Only the first page finds 0 here and cuts the link.
        if (pagesSeen++ == 0) SetLinkDown("lteng0");
    });
    const HRESULT hr = WriteModuleBlock(255, 0, 0, 0, NewModuleInfoBlock());
    EXPECT_TRUE(LT_FAILED(hr)) << std::hex << hr;
    // One page arrived and no more: the write stopped at the failure.
    EXPECT_EQ(pagesSeen.load(), 1);
    EXPECT_EQ(BlockFlags(), 0);
}

TEST_F(ModuleFlash, NestedHoldsKeepExclusiveModeToTheOutermost) {
    {
        CModuleExclusive outer;
        EXPECT_EQ(BlockFlags(), -1);
        // Any hold the write takes for itself ends inside the outer one, so the flags must still
        // be -1 afterwards.
        EXPECT_EQ(WriteModuleBlock(255, 0, 0, 1, NewModuleInfoBlock()), S_OK);
        EXPECT_EQ(BlockFlags(), -1);
        ModuleInfoBlock out;
        // The status is left aside, as only the flags matter here.
        ReadModuleBlock(255, 0, 0, 1, out);
        EXPECT_EQ(BlockFlags(), -1);
    }
    EXPECT_EQ(BlockFlags(), 0);
}

}  // namespace
