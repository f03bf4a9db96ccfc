/*
 * Drives the port routing dialog, the fixed routings and the custom routing file, and checks the
 * result in the three swap tables of the test host's parameter set. The port count follows from
 * the output mode and extension, so tests set these with Ports() before they build a dialog.
 * Button clicks and list choices change the tables, and Tables() reads them back as one row of
 * ports. The custom routing is a file found through LUMENTIDE_HOME, which SetUp() points at a
 * temporary folder, so a test can write, read or damage it alone.
 */
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>

#include "DataSwap.h"
#include "Fixture.h"
#include "RcvSettingHigh.h"

namespace lt::screensetup::test {
namespace {

// Saved() puts these 16 bytes in front of the entries. The foreign-file test changes only the
// first of them in otherwise valid content, so a refusal there comes from the signature.
constexpr uint8_t kSignature[16] = {0xE8, 0x12, 0x1D, 0xD2, 0x22, 0x80, 0xB7, 0x47,
                                    0xBA, 0x70, 0xCE, 0x3E, 0x5B, 0x04, 0xEE, 0x32};

class DataSwapTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Without the temporary folder the routing file would have no place of its own, so the
        // test stops here. The value set next ends in a slash, and File() expects default.exch
        // directly in that folder.
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", m_home.path().toUtf8() + "/");
    }
    // Environment variables belong to the whole process, and the temporary folder goes away with
    // the fixture. Left set, the variable would lead later tests to a deleted folder.
    void TearDown() override { qunsetenv("LUMENTIDE_HOME"); }

    // Both values together decide the port count: with mode 0, extension 0x31 gives 32 ports and
    // 0x30 gives 16.
    void Ports(uint8_t mode, uint8_t extend) {
        G().SetBCDAsClock(mode);
        G().SetOutputExtendEx(extend);
    }
    QString File() const { return m_home.filePath("default.exch"); }
    // Opening with WriteOnly truncates, so each call replaces the former content. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void WriteFile(const QByteArray& bytes) {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Builds the bytes a save should produce: the signature, then total entries of four bytes,
    // with zero for those not given. With the default of 64 this is 16 + 64 * 4 = 272 bytes.
    static QByteArray Saved(const std::vector<int32_t>& entries, int total = 64) {
        QByteArray b(reinterpret_cast<const char*>(kSignature), 16);
        for (int k = 0; k < total; ++k) {
            const int32_t v = k < int(entries.size()) ? entries[size_t(k)] : 0;
            // Shifting puts the lowest byte first whatever the byte order of the machine: 64
            // becomes 40 00 00 00, and -1 becomes four FF bytes.
            for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        }
        return b;
    }
    // Joins the tables in port order: ports 0 to 15 come from the first, 16 to 31 from the second
    // at k - 16, and 32 to 63 from the third at k - 32. Port 40, for example, is byte 8 of the
    // third table.
    std::vector<int> Tables(int n) {
        std::vector<int> out;
        for (int k = 0; k < n; ++k)
            out.push_back(k < 16   ? G().GetDataSwap()[k]
                          : k < 32 ? G().GetDataSwapEx32()[k - 16]
                                   : G().GetDataSwapEx64()[k - 32]);
        return out;
    }
    static std::vector<int> Seq(std::initializer_list<int> v) { return v; }

    QTemporaryDir m_home;
};

TEST_F(DataSwapTest, PortCountFollowsTheOutputModeAndExtension) {
    // The lowest extension bit separates 32 from 16 ports at mode 0, while at mode 2 it changes
    // nothing. The four-column control does not depend on the count alone, since 16 ports occur
    // both with and without it.
    struct Case {
        uint8_t mode, extend;
        int ports;
        bool fourColumns;
    } cases[] = {{1, 0, 32, false}, {0, 0x31, 32, false}, {0, 0x30, 16, false},
                 {3, 0, 64, true},  {2, 0, 16, true},     {2, 0x01, 16, true}};
    for (const Case& c : cases) {
        Ports(c.mode, c.extend);
        CDataSwapDlg dlg(&G());
        EXPECT_EQ(dlg.PortCount(), c.ports) << int(c.mode) << " " << int(c.extend);
        // Finding the list of the last port but none at the next id pins the count from both
        // sides: with 16 ports, kFirstList + 15 exists and kFirstList + 16 does not.
        EXPECT_EQ(FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList + c.ports - 1) != nullptr, true);
        EXPECT_EQ(FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList + c.ports), nullptr);
        // The dialog is never shown here, so isVisible() would be false for all its controls;
        // isHidden() tells whether this one was itself hidden.
        EXPECT_EQ(!FindControl(&dlg, 8254)->isHidden(), c.fourColumns) << int(c.mode);
        EXPECT_EQ(FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList)->count(), c.ports);
    }
}

TEST_F(DataSwapTest, FixedRoutingsFillListsAndTables) {
    // A routing has room for 64 ports whatever count is asked for, so the comparisons take only
    // the first 16 entries. The three modes give the even ports first, the odd ports first, and
    // the two halves exchanged.
    const PortRouting mode1 = FixedRouting(8026, 16), mode2 = FixedRouting(8029, 16),
                      mode3 = FixedRouting(8030, 16);
    EXPECT_EQ(std::vector<int>(mode1.begin(), mode1.begin() + 16),
              Seq({0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(std::vector<int>(mode2.begin(), mode2.begin() + 16),
              Seq({1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(std::vector<int>(mode3.begin(), mode3.begin() + 16),
              Seq({8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}));
    // With 64 ports the step is 4 instead of 2: the first 16 entries are 0, 4, 8 and so on up to
    // 60, and entry 16 opens the next group at 1.
    const PortRouting mode1of64 = FixedRouting(8026, 64);
    EXPECT_EQ(std::vector<int>(mode1of64.begin(), mode1of64.begin() + 5), Seq({0, 4, 8, 12, 16}))
        << "four groups with 64 ports";
    EXPECT_EQ(mode1of64[16], 1);
    // Both ids give the reversed order at each size, so entry 0 is the last port: 15, 31 or 63.
    for (int n : {16, 32, 64}) {
        EXPECT_EQ(FixedRouting(8031, n), FixedRouting(8025, n)) << n;
        EXPECT_EQ(FixedRouting(8025, n)[0], n - 1);
    }

    Ports(3, 0);
    CDataSwapDlg dlg(&G());
    // This routing exchanges neighbours: ports 0 and 1 trade places, and port 63 gets 62.
    FindControl<QPushButton>(&dlg, 8028)->click();
    const std::vector<int> tables = Tables(64);
    EXPECT_EQ(tables[0], 1);
    EXPECT_EQ(tables[1], 0);
    EXPECT_EQ(tables[63], 62) << "the 64-port extension is written too";
    EXPECT_EQ(FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList + 63)->currentData().toInt(), 62);

    // A list's choice writes its port's byte.
    auto* list = FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList + 40);
    // findData() looks the choice up by its port number, so the test does not depend on the order
    // of the entries. Port 40 lies in the third table at 40 - 32 = 8.
    list->setCurrentIndex(list->findData(7));
    EXPECT_EQ(G().GetDataSwapEx64()[8], 7);
}

TEST_F(DataSwapTest, CustomRoutingFileRoundTripsAllEntries) {
    Ports(0, 0);
    CDataSwapDlg dlg(&G());
    // Reversing first gives the 16 ports the values 15 down to 0, so the saved file differs from
    // an untouched one. The other 48 entries are expected as zeros.
    FindControl<QPushButton>(&dlg, 8025)->click();
    FindControl<QPushButton>(&dlg, 8032)->click();
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    std::vector<int32_t> expected;
    for (int k = 0; k < 16; ++k) expected.push_back(15 - k);
    EXPECT_EQ(bytes, Saved(expected)) << "272 bytes, all 64 entries, little-endian behind the signature";
    EXPECT_EQ(bytes.size(), 272);

    // Saved with 64 ports, loaded with 16: only the first table changes.
    std::vector<int32_t> wide;
    // Entries 0 to 47 count 0 to 15 three times, and 48 to 63 run from 15 down to 0. No entry
    // exceeds 15, so each one fits a dialog with 16 ports.
    for (int k = 0; k < 64; ++k) wide.push_back(63 - k < 16 ? 63 - k : k % 16);
    WriteFile(Saved(wide));
    FindControl<QPushButton>(&dlg, 8027)->click();
    // The nines mark the second table; a load that wrote past port 15 would overwrite them.
    std::memset(G().GetDataSwapEx32(), 9, 16);
    FindControl<QPushButton>(&dlg, 8033)->click();
    EXPECT_EQ(Tables(16), std::vector<int>(wide.begin(), wide.begin() + 16));
    EXPECT_EQ(G().GetDataSwapEx32()[0], 9);
    EXPECT_EQ(FindControl<QComboBox>(&dlg, CDataSwapDlg::kFirstList)->currentData().toInt(), wide[0]);
}

TEST_F(DataSwapTest, ForeignOrShortFilesAreIgnored) {
    PortRouting kept{};
    // The starting routing must come back unchanged from each refused file, so it holds varied
    // values rather than zeros, which a cleared result would match.
    for (int k = 0; k < 64; ++k) kept[k] = k % 16;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool read;
    };
    QByteArray wrongFirst = Saved({1, 2, 3});
    wrongFirst[0] = char(0xE9);
    // 272 + 28 = 300 bytes: the length is ample, so only the signature can be the reason for the
    // refusal.
    wrongFirst.append(QByteArray(28, 0));
    // Entries count ports from 0, so 63 is the highest one allowed. The valid 3 in front shows
    // that one bad entry rejects the whole file.
    QByteArray withPort64 = Saved({3, 64});
    std::vector<Case> cases = {{"300 bytes, wrong first byte", wrongFirst, false},
                               {"an entry naming port 65", withPort64, false},
                               {"shorter than 256 bytes", Saved({1}).left(255), false},
                               {"negative entry", Saved({-1}), false}};
    for (const Case& c : cases) {
        WriteFile(c.bytes);
        // A fresh copy for each file, so that a partly applied routing would show up in the
        // comparison.
        PortRouting r = kept;
        EXPECT_FALSE(ReadCustomRouting(File(), r)) << c.what;
        EXPECT_EQ(r, kept) << c.what;
    }
    EXPECT_FALSE(ReadCustomRouting(m_home.filePath("none.exch"), kept));

    // 260 bytes: 244 bytes of routing, the rest stays.
    std::vector<int32_t> entries(64, 5);
    // 260 - 16 = 244 bytes make 61 whole entries. Entries 61 to 63 keep their former values 13, 14
    // and 15.
    WriteFile(Saved(entries).left(260));
    PortRouting r = kept;
    ASSERT_TRUE(ReadCustomRouting(File(), r));
    for (int k = 0; k < 61; ++k) EXPECT_EQ(r[k], 5) << k;
    for (int k = 61; k < 64; ++k) EXPECT_EQ(r[k], kept[k]) << k;

    Ports(0, 0);
    // The refused file starts with 1, 2, 3, so a table of twos would reveal any part of it being
    // loaded.
    std::memset(G().GetDataSwap(), 2, 16);
    CDataSwapDlg dlg(&G());
    WriteFile(wrongFirst);
    FindControl<QPushButton>(&dlg, 8033)->click();
    EXPECT_EQ(Tables(16), std::vector<int>(16, 2));
    EXPECT_TRUE(m_prompter.Messages().isEmpty()) << "a foreign file is ignored silently";
}

TEST_F(DataSwapTest, FailedSaveIsReported) {
    // The program folder under a plain file cannot hold the routing.
    WriteFile("x");
    // The file must exist before the variable names it as a folder. The save then aims at
    // default.exch/default.exch, which cannot be created below a plain file.
    qputenv("LUMENTIDE_HOME", File().toUtf8() + "/");
    CDataSwapDlg dlg(&G());
    FindControl<QPushButton>(&dlg, 8032)->click();
    ASSERT_EQ(m_prompter.Messages().size(), 1);
    EXPECT_FALSE(QFile::exists(m_home.filePath("default.exch/default.exch")));
}

TEST_F(DataSwapTest, CancelFromTheAdvancedDialogRestoresTheTables) {
    Ports(0, 0x31);
    // Each of the 32 ports starts routed to itself, with 0 to 15 in the first table and 16 to 31
    // in the second.
    for (int k = 0; k < 16; ++k)
        G().GetDataSwap()[k] = uint8_t(k), G().GetDataSwapEx32()[k] = uint8_t(16 + k);
    bool seen = false;
    // Cancelling comes first because it leaves the tables as they were for the second round;
    // accepting leaves them reversed.
    for (bool accept : {false, true}) {
        // The progress of filling 32 lists turns the event loop before the dialog runs.
        std::function<void()> answer = [&] {
            // The click on 8057 returns only when the routing dialog has closed, so the answer has
            // to be queued beforehand and run from that dialog's event loop. While no routing
            // dialog is active it tries again after 10 ms.
            auto* dlg = qobject_cast<CDataSwapDlg*>(QApplication::activeModalWidget());
            if (!dlg) return QTimer::singleShot(10, answer);
            seen = dlg->PortCount() == 32;
            FindControl<QPushButton>(dlg, 8025)->click();
            FindControl<QPushButton>(dlg, accept ? 1 : 2)->click();
        };
        QTimer::singleShot(0, answer);
        // Clears the mark so that Modified() reports this round only.
        m_host.RcvParam().SetModified(0);
        CRcvSettingHigh high(&G());
        FindControl<QPushButton>(&high, 8057)->click();
        EXPECT_TRUE(seen);
        // Reversing 32 ports sends port 0 to 31 and port 31, the last byte of the second table, to
        // 0. After cancelling, both bytes hold their own numbers again and the parameter set is
        // not marked as modified.
        EXPECT_EQ(G().GetDataSwap()[0], accept ? 31 : 0) << accept;
        EXPECT_EQ(G().GetDataSwapEx32()[15], accept ? 0 : 31) << accept;
        EXPECT_EQ(Modified(), accept ? 1 : 0);
    }
}

}  // namespace
}  // namespace lt::screensetup::test
