// The program operations of the maintenance dialog: the receiving cards'
// upgrade keeping each card's own record, and the sending card's program
// read back and upgraded, each upgrade verified by reading it back.
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "lt/endian.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/HWSet.h"
#include "ltapp/maintenance/Prompts.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/maintenance/SendingCardCaps.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance {
namespace {

constexpr int kImageBytes = 0x30000;
constexpr int kRecordOffset = kImageBytes - 32;
constexpr int kFlashReadBytes = 1024;

enum class EImage { kOk, kOpenFailed, kInvalid, kShortRead };

// A program image: exactly size bytes, the first 0xFF.
EImage ReadImage(const QString& path, qint64 size, std::vector<uint8_t>& image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return EImage::kOpenFailed;
    if (file.size() != size) return EImage::kInvalid;
    image.assign(size_t(size), 0);
    const qint64 got = file.read(reinterpret_cast<char*>(image.data()), size);
    if (got >= 1 && image[0] != 0xFF) return EImage::kInvalid;
    if (got != size) return EImage::kShortRead;
    return EImage::kOk;
}

const char* ImageErrorKey(EImage e) {
    switch (e) {
        case EImage::kOpenFailed:
            return "IDS_VezodedOr4_HWSet_OpenProgramFileFailed";
        case EImage::kInvalid:
            return "IDS_VezodedOr4_HWSet_InvalidFile";
        default:
            return "IDS_VezodedOr4_HWSet_ReadFileError";
    }
}

// Write-back packets go out directly, not through the queue, so that each
// one's send result is known: a lost packet leaves a card without its record.
bool SendWriteBack(const std::vector<uint8_t>& packet, int port) {
    const int32_t r = Zk4SendRTCSetting(packet.data(), int(packet.size()), port);
    // The direct send lifts every block when it ends; the write-back keeps
    // the pictures out until it is done.
    Zk4SetBlockFlags(-3);
    return r == 0;
}

std::vector<uint8_t> EdgePacket(uint8_t mode, bool begin) {
    std::vector<uint8_t> p(128, 0);
    p[0] = mode;
    p[3] = 0xFF;
    p[4] = 0xFF;
    p[5] = begin ? 0xFF : 0x00;
    return p;
}

std::vector<uint8_t> RecordPacket(int card, const std::array<uint8_t, 32>& record) {
    std::vector<uint8_t> p(266, 0xFF);
    p[0] = 6;
    p[1] = 0;
    p[2] = 0;
    p[3] = uint8_t(card >> 8);
    p[4] = uint8_t(card);
    p[5] = 0x85;
    // Flash byte address 0x0002FF00.
    p[6] = 0x00;
    p[7] = 0x02;
    p[8] = 0xFF;
    p[9] = 0x00;
    std::copy(record.begin(), record.end(), p.begin() + 234);
    return p;
}

}  // namespace

bool CHWSet::ReadCardRecords(int index, bool all, int& allowed) {
    m_records.clear();
    const int port = m_port.load();
    auto readRecord = [&](int card) {
        uint8_t buffer[kFlashReadBytes] = {};
        Zk4SetBlockFlags(-1);
        const int32_t r = Zk4ReadFlashToBuffer(card, 0x02, 0xFC, kFlashReadBytes, buffer, port, 0);
        Zk4SetBlockFlags(0);
        if (r < 0) return false;
        std::array<uint8_t, 32> record{};
        std::copy(buffer + kFlashReadBytes - 32, buffer + kFlashReadBytes, record.begin());
        m_records.push_back(record);
        return true;
    };
    auto line = [&](bool ok, int number) {
        Insert(FormatKey(QString::fromLatin1(ok ? "IDS_READCARD_SUC" : "IDS_READCARD_FAILED"), {number}));
    };
    if (!all) {
        bool ok = false;
        for (int attempt = 0; attempt < 4 && !ok && !m_closing; ++attempt) ok = readRecord(index);
        line(ok, index + 1);
        allowed = 1;
        return ok;
    }
    bool family16 = false, family8 = false, familyChips = false;
    for (int n = 0; n < 2048 && !m_closing; ++n) {
        uint8_t answer[2048] = {};
        if (Zk4Ctrl_DetectRcvCardEx2(n, answer, port) >= 0) {
            if (output::IsRcvCardModelCode16(answer))
                family16 = true;
            else if (output::IsRcvCardModelCode8(answer))
                family8 = true;
            else if (output::IsRcvCardWithChipInfo(answer))
                familyChips = true;
        }
        bool ok = false;
        for (int attempt = 0; attempt < 2 && !ok; ++attempt) ok = readRecord(n);
        line(ok, n + 1);
        if (!ok) break;
    }
    allowed = int(family16) + int(family8) + int(familyChips) <= 1 ? 1 : 0;
    return true;
}

bool CHWSet::WriteBackRecords(int index, bool all, uint8_t mode) {
    const int port = m_port.load();
    if (!SendWriteBack(EdgePacket(mode, true), port)) return false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        AddDotToTop();
        const int card = all ? int(i) : index;
        if (!SendWriteBack(RecordPacket(card, m_records[i]), port)) return false;
        ProtocolPause(15);
    }
    ProtocolPause(100);
    return SendWriteBack(EdgePacket(mode, false), port);
}

void CHWSet::VerifyReceiving(std::vector<uint8_t>& image, int index, bool all) {
    const int port = m_port.load();
    std::vector<uint8_t> back(kImageBytes, 0);
    auto readBack = [&](int card) {
        int length = kImageBytes;
        return Zk4ReadRcvCardFPGA2Ex(back.data(), &length, card, port, 0, 0) >= 0 && length == kImageBytes;
    };
    if (!all) {
        Insert(FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_StartVerifyOne"), {index + 1}));
        if (!readBack(index)) {
            InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_ReadBackError"));
            ScrollToLast();
            return;
        }
        std::copy(m_records[0].begin(), m_records[0].end(), image.begin() + kRecordOffset);
        if (back == image) {
            InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyOneOk"));
            Insert(QString());
            ScrollToLast();
        } else {
            InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyOneFailed"));
        }
        return;
    }
    int good = 0;
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        // The stop button ends the walk before the next card, with no summary.
        if (m_stop.load() || m_closing) return;
        ClearDots();
        if (!readBack(i)) break;
        std::copy(m_records[size_t(i)].begin(), m_records[size_t(i)].end(), image.begin() + kRecordOffset);
        if (back == image) {
            ++good;
            Insert(FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyOneOk_1"), {i + 1}));
            ScrollToLast();
        }
    }
    Insert(QString());
    Insert(FormatKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyTotal"), {good}));
    ScrollToLast();
}

void CHWSet::UpgradeReceiving(bool all) {
    if (!ReceivingGuard("IDS_VezodedOr4_Commen_SenderRunFail")) return;
    QString code;
    if (!AskCode(code)) return;
    if (!AccessCodes::Verify(m_config, CZk4Config::AccessCode::ServiceCode, code)) {
        BoxKey(QStringLiteral("IDS_KEYERROR"));
        return;
    }
    int index = 0xFFFF;
    if (!all) {
        int number = 1;
        if (!AskCardNumber(number)) return;
        index = number - 1;
    }
    const QString path = AskFile(false, QStringLiteral("new"), QStringLiteral("hex"));
    if (path.isEmpty()) return;
    ClearLines();
    Insert(path);
    InsertKey(QStringLiteral("Lumentide_HwSet_CutPower"));

    const int port = m_port.load();
    uint8_t first[2048] = {};
    if (Zk4Ctrl_DetectRcvCardEx2(0, first, port) < 0) return;
    // The first card decides, also when another one is to be upgraded.
    if (output::IsRcvCardModelCode8(first)) {
        BoxKey(QStringLiteral("IDS_NOT_SUPPORT_IJx6"));
        return;
    }
    if (output::IsRcvCardModelCode16(first)) {
        BoxKey(QStringLiteral("IDS_NOT_SUPPORT_Kv2"));
        return;
    }
    std::vector<uint8_t> image;
    if (const EImage e = ReadImage(path, kImageBytes, image); e != EImage::kOk) {
        InsertKey(QString::fromLatin1(ImageErrorKey(e)));
        return;
    }

    ClearDots();
    TakeNotifyWindow();
    m_stop = false;
    OnUi([this] { Button(kStop)->setEnabled(false); });
    InsertKey(QStringLiteral("IDS_READING_RCVCARD"));

    int allowed = 0;
    ReadCardRecords(index, all, allowed);
    if (all && !allowed) {
        BoxKey(QStringLiteral("IDS_NOT_SUPPORT_UPGRADE"));
        return;
    }
    if (all) {
        if (m_records.empty()) {
            Box(FormatKey(QStringLiteral("IDS_NO_RCVCARD"), {65536}), QMessageBox::Warning);
            return;
        }
        if (Box(FormatKey(QStringLiteral("IDS_QUERY_UPDATE"), {int(m_records.size())}), QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (m_records.size() != 1) {
        Box(FormatKey(QStringLiteral("IDS_GET_CARDINFO_FAILD"), {index + 1}), QMessageBox::Warning);
        return;
    }

    std::fill(image.begin() + kRecordOffset, image.end(), 0xFF);
    const bool blank =
        std::all_of(m_records[0].begin(), m_records[0].end(), [](uint8_t b) { return b == 0xFF; });
    const int state = blank ? 1 : 2;
    const int32_t result = Zk4UpgradeRcvCardFPGA2Ex(image.data(), kImageBytes, index, port, state, 0, 0);
    Zk4SetBlockFlags(-3);
    InsertKey(QStringLiteral("IDS_WRITING_WAIT"));
    const bool written = result >= 0 && WriteBackRecords(index, all, blank ? 0x20 : 0x23);
    Zk4SetBlockFlags(0);
    OnUi([this] { Button(kStop)->setEnabled(true); });
    if (UpgradeWritten(written)) VerifyReceiving(image, index, all);
}

bool CHWSet::UpgradeWritten(bool written) {
    if (!written) {
        InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_UpgradeFileE"));
        Insert(QString());
        return false;
    }
    InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_UpgradeOk"));
    Insert(QString());
    InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_StartVerify"));
    ClearDots();
    return true;
}

bool CHWSet::SendingProgramGuard(uint8_t type, int major, int minor) {
    if (!(GetSendingCardFeatures(type, major, minor) & kFeatureProgram)) {
        BoxKey(QStringLiteral("IDS_SENDING_CARD_NOT_SUPPORT_THIS_FUNCTION"));
        return false;
    }
    return SendingGuard();
}

void CHWSet::SendingReadBack() {
    const uint8_t type = CurrentSendingCardType();
    const int major = CurrentSendingCardMajor(), minor = CurrentSendingCardMinor();
    if (!SendingProgramGuard(type, major, minor)) return;
    const QString path = AskFile(true, QStringLiteral("send"), QStringLiteral("hex"));
    if (path.isEmpty()) return;
    BeginRead(path);
    SFlashBlock block;
    if (!GetSendingCardFlashBlock(type, kFlashBlockProgram, major, minor, block)) return;
    std::vector<uint8_t> buffer(size_t(block.length), 0);
    // Only a whole read makes the file, and it replaces an old one at once.
    if (Zk4ReadSendingFlash(block.address, buffer.data(), block.length, 0, block.flashSelect) < 0) {
        InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_ReadBackError"));
        return;
    }
    WriteFileAtomically(path,
                        QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size())));
}

void CHWSet::SendingUpgrade() {
    const uint8_t type = CurrentSendingCardType();
    const int major = CurrentSendingCardMajor(), minor = CurrentSendingCardMinor();
    if (!SendingProgramGuard(type, major, minor)) return;
    QString code;
    if (!AskCode(code)) return;
    if (!AccessCodes::Verify(m_config, CZk4Config::AccessCode::ServiceCode, code)) {
        BoxKey(QStringLiteral("IDS_KEYERROR"));
        return;
    }
    const QString path = AskFile(false, QStringLiteral("sending"), QStringLiteral("hex"));
    if (path.isEmpty()) return;
    ClearLines();
    Insert(path);
    InsertKey(QStringLiteral("Lumentide_HwSet_CutPower"));
    std::vector<uint8_t> image;
    const qint64 size = IsSendingCardType12(type) ? 0x140000 : kImageBytes;
    if (const EImage e = ReadImage(path, size, image); e != EImage::kOk) {
        InsertKey(QString::fromLatin1(ImageErrorKey(e)));
        return;
    }
    ClearDots();
    TakeNotifyWindow();
    SFlashBlock block;
    int32_t result = -1;
    if (GetSendingCardFlashBlock(type, kFlashBlockProgram, major, minor, block) &&
        block.length <= int(image.size()))
        result = block.style4k
                     ? Zk4WriteSendingFlash4kBStyle(nullptr, block.address, image.data(), block.length, 0,
                                                    block.flashSelect)
                     : Zk4WriteSendingFlash(block.address, image.data(), block.length, 0, block.flashSelect);
    if (!UpgradeWritten(result >= 0)) return;
    std::vector<uint8_t> back(size_t(block.length), 0);
    if (Zk4ReadSendingFlash(block.address, back.data(), block.length, 0, block.flashSelect) < 0) {
        InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_ReadBackError"));
        ScrollToLast();
    } else if (std::equal(back.begin(), back.end(), image.begin())) {
        InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyOneOk"));
        Insert(QString());
        ScrollToLast();
    } else {
        InsertKey(QStringLiteral("IDS_VezodedOr4_HWSet_VerifyOneFailed"));
    }
}

}  // namespace lt::maintenance
