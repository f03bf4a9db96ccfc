// The shared player-protocol functions against the message layouts spelled
// out here on their own, so a field the definition moves fails here even when
// its reader and writer moved together.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lt/endian.h"
#include "walllink/PlayerProtocol.h"

using namespace walllink;

namespace {

// Data1 tells the test guids apart, while the marks in Data2 and in the last byte of Data4 show a
// field that is swapped or cut short.
GUID Guid(uint32_t d1) {
    GUID g;
    g.Data1 = d1;
    g.Data2 = 0x1234;
    g.Data4[7] = 0x77;
    return g;
}

// Checks no bounds, so callers assert the size of the buffer first.
GUID GuidAt(const std::vector<uint8_t>& b, size_t at) {
    return lt::GuidFromBytes(b.data() + at);
}

QString TextAt(const std::vector<uint8_t>& b, size_t at, int chars) {
    QString s;
    // Reads 16-bit units up to the first zero. The limit is tested before the read, so a field
    // without a zero gives exactly chars units and nothing behind it is touched.
    for (int i = 0; i < chars && lt::ReadLE16(b.data() + at + 2 * i); ++i)
        s += QChar(lt::ReadLE16(b.data() + at + 2 * i));
    return s;
}

}  // namespace

TEST(PlayerProtocol, WritersPutEveryFieldWhereThePeerReadsIt) {
    const QString longText(70, QChar('x'));
    const std::vector<uint8_t> logon = WriteLogon({Guid(7), "Hall", "admin", longText});
    // 2 for the size word, 16 for the guid and three text fields of 64 units at 128 bytes each: 2
    // + 16 + 384 = 402. The texts therefore start at 18, 146 and 274.
    ASSERT_EQ(logon.size(), 402u);
    EXPECT_EQ(lt::ReadLE16(logon.data()), 402);
    EXPECT_EQ(GuidAt(logon, 2), Guid(7));
    EXPECT_EQ(TextAt(logon, 18, 64), "Hall");
    EXPECT_EQ(TextAt(logon, 146, 64), "admin");
    EXPECT_EQ(TextAt(logon, 274, 64), longText.left(63));  // the field keeps its zero

    const uint8_t data[3] = {9, 8, 7};
    const std::vector<uint8_t> command = WriteCommand(Guid(3), data, 3);
    // 2 + 16 + 4 bytes of head, then the three data bytes from 22 on.
    ASSERT_EQ(command.size(), 25u);
    EXPECT_EQ(lt::ReadLE16(command.data()), 0);
    EXPECT_EQ(GuidAt(command, 2), Guid(3));
    EXPECT_EQ(lt::ReadLE32(command.data() + 18), 3u);
    EXPECT_EQ(command[22], 9);

    SLogonReply reply;
    reply.screenCount = 2;
    reply.screens[1][0] = 1920;
    // Entry 7 lies beyond the screenCount of 2 but is still expected on the wire: all eight
    // entries are written, which keeps the result at 6 + 8 * 8 = 70.
    reply.screens[7][1] = 1080;
    reply.result = -5;
    const std::vector<uint8_t> r = WriteLogonReply(reply);
    ASSERT_EQ(r.size(), 74u);
    EXPECT_EQ(lt::ReadLE16(r.data()), 1);
    EXPECT_EQ(lt::ReadLE32(r.data() + 2), 2u);
    EXPECT_EQ(lt::ReadLE32(r.data() + 6 + 8), 1920u);
    EXPECT_EQ(lt::ReadLE32(r.data() + 6 + 7 * 8 + 4), 1080u);
    EXPECT_EQ(int32_t(lt::ReadLE32(r.data() + 70)), -5);

    const std::vector<uint8_t> status = WriteStatusRecord({Guid(4), 0x80004005});
    ASSERT_EQ(status.size(), 22u);
    EXPECT_EQ(lt::ReadLE16(status.data()), 1);
    EXPECT_EQ(GuidAt(status, 2), Guid(4));
    EXPECT_EQ(lt::ReadLE32(status.data() + 18), 0x80004005u);

    // Count 3 and original 40 differ on purpose, so swapping the two neighbouring fields would
    // show. The head is 4 + 16 + 4 + 4 = 28 bytes and the data ends at byte 30.
    const std::vector<uint8_t> block = WriteDataBlock({-2, Guid(5), 3, 40, data});
    ASSERT_EQ(block.size(), 31u);
    EXPECT_EQ(int32_t(lt::ReadLE32(block.data())), -2);
    EXPECT_EQ(GuidAt(block, 4), Guid(5));
    EXPECT_EQ(lt::ReadLE32(block.data() + 20), 3u);
    EXPECT_EQ(lt::ReadLE32(block.data() + 24), 40u);
    EXPECT_EQ(block[30], 7);

    const std::vector<uint8_t> values = WritePlayerValues({11, 12});
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(lt::ReadLE16(values.data()), 1);
    EXPECT_EQ(lt::ReadLE32(values.data() + 2), 11u);
    EXPECT_EQ(lt::ReadLE32(values.data() + 6), 12u);

    const std::vector<uint8_t> names = WriteNames("A|B|");
    // Four characters and a closing zero, two bytes each. Reading gives the text back without the
    // zero.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(lt::ReadLE16(names.data() + 8), 0);
    EXPECT_EQ(ReadNames(names.data(), int32_t(names.size())), "A|B|");

    const std::vector<uint8_t> play = WritePlay(QString(300, QChar('p')));
    ASSERT_EQ(play.size(), 520u);
    // The field is 260 units, 520 bytes, and the last is kept for the zero, so 300 characters are
    // cut to 259.
    EXPECT_EQ(TextAt(play, 0, 260).size(), 259);

    Fingerprint print{};
    print[15] = 0xAB;
    // The low half of 5 << 32 is zero, so a size cut to 32 bits would read back as 0. The
    // fingerprint starts at 520 + 8 = 528 and its marked last byte is the last of the 544.
    const std::vector<uint8_t> begin = WriteFileBegin({"a\\b.txt", int64_t(5) << 32, print});
    ASSERT_EQ(begin.size(), 544u);
    EXPECT_EQ(TextAt(begin, 0, 260), "a\\b.txt");
    EXPECT_EQ(lt::ReadLE64(begin.data() + 520), uint64_t(5) << 32);
    EXPECT_EQ(begin[528 + 15], 0xAB);

    // 2^33 + 3 has bits in both halves, so a lost or swapped half of the offset changes the value.
    const auto fileReply = WriteFileReply({1, (int64_t(1) << 33) + 3, -1});
    EXPECT_EQ(lt::ReadLE32(fileReply.data()), 1u);
    EXPECT_EQ(lt::ReadLE64(fileReply.data() + 4), (uint64_t(1) << 33) + 3);
    EXPECT_EQ(int32_t(lt::ReadLE32(fileReply.data() + 12)), -1);
    const auto head = WriteFileDataHead(int64_t(1) << 40, 8192);
    EXPECT_EQ(lt::ReadLE64(head.data()), uint64_t(1) << 40);
    EXPECT_EQ(lt::ReadLE32(head.data() + 8), 8192u);
    const auto ack = WriteFileAcknowledge({-1, 77});
    EXPECT_EQ(int32_t(lt::ReadLE32(ack.data())), -1);
    EXPECT_EQ(lt::ReadLE32(ack.data() + 4), 77u);
}

TEST(PlayerProtocol, ReadersTakeWhatWritersMade) {
    SLogon logon;
    const std::vector<uint8_t> l = WriteLogon({Guid(1), "n", "u", "p"});
    ASSERT_TRUE(ReadLogon(l.data(), int32_t(l.size()), logon));
    EXPECT_EQ(logon.entry, Guid(1));
    // Joined in this order, the three one-letter texts also show two fields that were exchanged.
    EXPECT_EQ(logon.name + logon.user + logon.password, "nup");

    const uint8_t data[2] = {1, 2};
    SCommand command;
    const std::vector<uint8_t> c = WriteCommand(Guid(2), data, 2);
    ASSERT_TRUE(ReadCommand(c.data(), int32_t(c.size()), command));
    EXPECT_EQ(command.command, Guid(2));
    // Stops the test here on a wrong count, before data is indexed.
    ASSERT_EQ(command.count, 2u);
    EXPECT_EQ(command.data[1], 2);

    SDataBlock block;
    const std::vector<uint8_t> d = WriteDataBlock({3, Guid(3), 2, 9, data});
    ASSERT_TRUE(ReadDataBlock(d.data(), int32_t(d.size()), block));
    EXPECT_EQ(block.result, 3);
    EXPECT_EQ(block.command, Guid(3));
    EXPECT_EQ(block.original, 9u);
    EXPECT_EQ(block.data[0], 1);

    SFileBegin begin;
    // The cut to 259 characters must survive the round trip without disturbing the size that
    // follows the path.
    const std::vector<uint8_t> b = WriteFileBegin({QString(300, QChar('q')), 12, {}});
    ASSERT_TRUE(ReadFileBegin(b.data(), int32_t(b.size()), begin));
    EXPECT_EQ(begin.path.size(), 259);
    EXPECT_EQ(begin.size, 12);
}

// Each reader refuses a body one byte short of its fields, and a count one
// past the bytes that follow it.
TEST(PlayerProtocol, ReadersRefuseBodiesThatDoNotHoldTheirFields) {
    struct Case {
        std::string name;
        // The fixed part of the body, without the bytes that a count announces.
        size_t size;
        // Offset of the 32-bit count within the body.
        int countAt;  // -1: no count
        std::function<bool(const uint8_t*, int32_t)> read;
    };
    // The readers below fill these through reference captures, so they must outlive the table.
    SLogon logon;
    SCommand command;
    SCompressed compressed;
    QString path;
    SLogonReply reply;
    SStatusRecord status;
    int32_t result = 0;
    SDataBlock block;
    SPlayerValues values;
    SFileBegin begin;
    SFileReply fileReply;
    SFileData fileData;
    SFileAcknowledge ack;
    const std::vector<Case> cases = {
        {"logon", 402, -1, [&](const uint8_t* b, int32_t n) { return ReadLogon(b, n, logon); }},
        {"command", 22, 18, [&](const uint8_t* b, int32_t n) { return ReadCommand(b, n, command); }},
        {"compressed", 8, 0, [&](const uint8_t* b, int32_t n) { return ReadCompressed(b, n, compressed); }},
        {"play", 520, -1, [&](const uint8_t* b, int32_t n) { return ReadPlay(b, n, path); }},
        {"logon reply", 74, -1, [&](const uint8_t* b, int32_t n) { return ReadLogonReply(b, n, reply); }},
        {"status", 22, -1, [&](const uint8_t* b, int32_t n) { return ReadStatusRecord(b, n, status); }},
        {"result", 4, -1, [&](const uint8_t* b, int32_t n) { return ReadResult(b, n, result); }},
        {"data block", 28, 20, [&](const uint8_t* b, int32_t n) { return ReadDataBlock(b, n, block); }},
        {"values", 10, -1, [&](const uint8_t* b, int32_t n) { return ReadPlayerValues(b, n, values); }},
        {"file begin", 544, -1, [&](const uint8_t* b, int32_t n) { return ReadFileBegin(b, n, begin); }},
        {"file reply", 16, -1, [&](const uint8_t* b, int32_t n) { return ReadFileReply(b, n, fileReply); }},
        {"file data", 12, 8, [&](const uint8_t* b, int32_t n) { return ReadFileData(b, n, fileData); }},
        {"file ack", 8, -1, [&](const uint8_t* b, int32_t n) { return ReadFileAcknowledge(b, n, ack); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact sizes, so the sanitizer sees a read past the end.
        std::vector<uint8_t> whole(c.size + 4, 0x11);
        // Without this the filler would be read as a count of 0x11111111, far more than the body
        // holds.
        if (c.countAt >= 0) lt::WriteLE32(whole.data() + c.countAt, 4);
        EXPECT_TRUE(c.read(whole.data(), int32_t(whole.size())));
        // For the command this leaves 21 of 22 bytes, which cuts into the count itself.
        std::vector<uint8_t> shortBody(whole.begin(), whole.begin() + long(c.size) - 1);
        EXPECT_FALSE(c.read(shortBody.data(), int32_t(shortBody.size())));
        // The length given would be enough, so the refusal has to come from the null pointer.
        EXPECT_FALSE(c.read(nullptr, int32_t(c.size)));
        if (c.countAt >= 0) {
            // One more than the four bytes that follow: a command of 26 bytes would now need 27.
            lt::WriteLE32(whole.data() + c.countAt, 5);
            EXPECT_FALSE(c.read(whole.data(), int32_t(whole.size())));
        }
    }
    SPayload p;
    const uint8_t one = 1;
    // One byte cannot hold the two-byte type.
    EXPECT_FALSE(ReadPayload(&one, 1, p));
    // A message without a body is valid: null with length 0 gives a payload of just its type.
    const std::vector<uint8_t> payload = WritePayload(kMsgLogon, nullptr, 0);
    ASSERT_TRUE(ReadPayload(payload.data(), int32_t(payload.size()), p));
    // Spelled as a number so that changing the constant fails here, though writer and reader would
    // still agree.
    EXPECT_EQ(p.type, 1005);
    EXPECT_EQ(p.length, 0);
}
