// A fetched timed table and program path on their way to the FTP player.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CmdTransceiver.h"
#include "FtpHandOver.h"
#include "FtpTestFiles.h"
#include "MainFrame.h"
#include "lt/endian.h"

namespace {

struct SRecorded {
    uint32_t message;
    std::vector<uint8_t> block;
    bool ftp;
};

class CRecordingRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t> block, bool ftp, std::function<void(bool)>) override {
        relayed.push_back({message, std::move(block), ftp});
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done({}); }
    std::vector<SRecorded> relayed;
};

QString Write(const QTemporaryDir& dir, const QByteArray& bytes) {
    return WriteFetched(dir, "action_remote.dat", bytes);
}

TEST(FtpHandOver, ATableGoesCompressedToTheFtpPlayer) {
    QTemporaryDir dir;
    CRecordingRelay relay;
    QByteArray table;
    for (int i = 0; i < 5000; ++i) table += QByteArray::number(i * 7919 % 1000) + ';';
    ASSERT_EQ(SendTimingTableToPlayer(relay, Write(dir, table)), S_OK);
    ASSERT_EQ(relay.relayed.size(), 1u);
    const SRecorded& r = relay.relayed[0];
    EXPECT_EQ(r.message, kFrameRelayCompressedFile);
    EXPECT_TRUE(r.ftp);
    ASSERT_GE(r.block.size(), 26u);
    EXPECT_EQ(lt::ReadLE16(r.block.data()), 0);
    GUID sender;
    std::memcpy(&sender, r.block.data() + 2, 16);
    EXPECT_EQ(sender, kFtpSenderId);
    EXPECT_EQ(Uncompressed(r.block), table);
}

TEST(FtpHandOver, ATableTooLargeOrMissingSendsNothing) {
    QTemporaryDir dir;
    CRecordingRelay relay;
    EXPECT_EQ(SendTimingTableToPlayer(relay, Write(dir, QByteArray(2097152 + 1, 'x'))), E_FAIL);
    EXPECT_EQ(SendTimingTableToPlayer(relay, dir.filePath(QStringLiteral("none.dat"))), E_FAIL);
    EXPECT_TRUE(relay.relayed.empty());
    // The limit itself still goes.
    EXPECT_EQ(SendTimingTableToPlayer(relay, Write(dir, QByteArray(2097152, 'x'))), S_OK);
    EXPECT_EQ(relay.relayed.size(), 1u);
}

TEST(FtpHandOver, AProgramPathGoesToTheFtpPlayer) {
    CRecordingRelay relay;
    SendProgramPathToPlayer(relay, QStringLiteral("/data/PrgData/Program/show.tdn"));
    ASSERT_EQ(relay.relayed.size(), 1u);
    EXPECT_EQ(relay.relayed[0].message, kFrameRelayPlayPath);
    EXPECT_TRUE(relay.relayed[0].ftp);
    EXPECT_EQ(relay.relayed[0].block.size(), 520u);
    EXPECT_EQ(lt::ReadLE16(relay.relayed[0].block.data()), u'/');
}

}  // namespace
