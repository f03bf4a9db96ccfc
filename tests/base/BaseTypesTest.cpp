/*
 * Checks the base helpers: GUID text and byte conversion, calendar conversion to file time and
 * back, bounded byte reading and writing, and COM-style reference counting. The tests are
 * independent, but the reference-counting test works through CTest, whose destructor bumps a
 * shared counter, so it resets that counter before creating an object.
 */
#include <gtest/gtest.h>

#include "lt/compat.h"
#include "lt/endian.h"
#include "lt/guid.h"
#include "lt/unknown.h"

namespace {

// The two IDs differ only in the last digit of Data1, so a comparison that skipped part of that
// field would confuse the interfaces.
LT_DEFINE_GUID(IID_ITestA, 0x11111111, 0x2222, 0x3333, 1, 2, 3, 4, 5, 6, 7, 8);
LT_DEFINE_GUID(IID_ITestB, 0x11111112, 0x2222, 0x3333, 1, 2, 3, 4, 5, 6, 7, 8);

struct ITestA : IUnknown {
    LT_INTERFACE_ID(IID_ITestA)
    virtual int A() = 0;
};
struct ITestB : IUnknown {
    LT_INTERFACE_ID(IID_ITestB)
    virtual int B() = 0;
};

int g_destroyed = 0;

class CTest : public lt::CUnknownImpl<CTest, ITestA, ITestB> {
public:
    int A() override { return 1; }
    int B() override { return 2; }
    ~CTest() override { ++g_destroyed; }
};

}  // namespace

TEST(Guid, TextFormRoundTripsAndRejectsBraces) {
    GUID g{0x98500190, 0xD23C, 0xB04F, {0xD6, 0x96, 0x3F, 0x7D, 0x28, 0xE1, 0x7F, 0x72}};
    EXPECT_EQ(lt::GuidToString(g), "98500190-D23C-B04F-D696-3F7D28E17F72");
    GUID back;
    ASSERT_TRUE(lt::GuidFromString("98500190-d23c-b04f-d696-3f7d28e17f72", back));
    EXPECT_EQ(back, g);
    // Only the bare form with hyphens is accepted; braces fail here, and the final G below fails
    // as a non-hex digit.
    EXPECT_FALSE(lt::GuidFromString("{98500190-D23C-B04F-D696-3F7D28E17F72}", back));
    EXPECT_FALSE(lt::GuidFromString("98500190-D23C-B04F-D696-3F7D28E17F7G", back));
    auto bytes = lt::GuidToBytes(g);
    EXPECT_EQ(bytes[0], 0x90);  // Data1 little-endian
    EXPECT_EQ(bytes[3], 0x98);
    // Data4 is a byte array, so it keeps its order, unlike the integer fields before it.
    EXPECT_EQ(bytes[8], 0xD6);
    EXPECT_EQ(lt::GuidFromBytes(bytes.data()), g);
}

TEST(Compat, FileTimeConversionRoundTripsAndRefusesImpossibleDates) {
    struct Case {
        SYSTEMTIME st;
        uint16_t dayOfWeek;
    } cases[] = {
        {{1601, 1, 0, 1, 0, 0, 0, 0}, 1},
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 4},
        {{2024, 2, 0, 29, 23, 59, 59, 999}, 4},
        {{2026, 12, 0, 21, 14, 37, 14, 5}, 1},
    };
    for (auto& c : cases) {
        FILETIME ft;
        ASSERT_TRUE(lt::SystemTimeToFileTime(c.st, ft));
        SYSTEMTIME back;
        ASSERT_TRUE(lt::FileTimeToSystemTime(ft, back));
        SYSTEMTIME expect = c.st;
        // The inputs carry weekday 0; the conversion back has to work it out, for example 4
        // (Thursday) for 1 January 1970.
        expect.wDayOfWeek = c.dayOfWeek;
        EXPECT_EQ(back, expect) << c.st.wYear;
    }
    FILETIME ft;
    EXPECT_EQ(lt::SystemTimeToFileTime({1970, 1, 0, 1, 0, 0, 0, 0}, ft), true);
    EXPECT_EQ(ft.Value(), uint64_t(lt::kFileTimeUnixEpoch));
    // 2023 is no leap year, so 29 February must be refused rather than rolled over to 1 March.
    EXPECT_FALSE(lt::SystemTimeToFileTime({2023, 2, 0, 29, 0, 0, 0, 0}, ft));
    EXPECT_FALSE(lt::SystemTimeToFileTime({2023, 13, 0, 1, 0, 0, 0, 0}, ft));
}

TEST(Endian, ReaderRefusesToReadPastItsEnd) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    lt::ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.LE32(), 0x04030201u);
    EXPECT_EQ(r.BE16(), 0u);  // only one byte left
    EXPECT_FALSE(r.Ok());
    // One byte is still unread, yet the result is 0: after a failed read the reader stays failed.
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_EQ(lt::ReadBE32(bytes), 0x01020304u);
    lt::ByteWriter w;
    w.BE16(0x8301);
    w.LE32(0xAABBCCDD);
    EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{0x83, 0x01, 0xDD, 0xCC, 0xBB, 0xAA}));
}

TEST(Unknown, QueryInterfaceCountsAndFreesOnLastRelease) {
    g_destroyed = 0;
    {
        auto a = lt::ComPtr<ITestA>::Adopt(new CTest);
        lt::ComPtr<ITestB> b = a.As<ITestB>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->B(), 2);
        lt::ComPtr<IUnknown> u;
        EXPECT_EQ(a->QueryInterface(IID_IUnknown, u.PutVoid()), S_OK);
        // Starts non-null, so the check below proves that a failed query clears the pointer.
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(a->QueryInterface(GUID{}, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(a->QueryInterface(IID_ITestA, nullptr), E_POINTER);
        // a, b and u still hold references here; leaving the block drops them, and just one
        // destruction must follow.
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}
