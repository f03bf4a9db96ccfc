/*
 * Turns each block the daemon relays into a row of the window's message table that does the work
 * and, for most kinds, sends an answer back through the daemon. RegisterDaemonBlocks fills the
 * rows; the compressed kinds share one wrapper around a worker that returns an HRESULT, while a
 * logon builds a longer answer of its own. A block is only borrowed through the message's first
 * parameter, so a handler uses it during the call and keeps no pointer to it. Text from the daemon
 * takes a separate route, OnDaemonText, which opens or replays the most recent file.
 */
#include "MainDaemonBlocks.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <mutex>

#include <sodium.h>
#include <zlib.h>

#include "Commands.h"
#include "DaemonLink.h"
#include "HueTuneCallbacker.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "RecentFiles.h"
#include "UserFile.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/ui/CommandTable.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {

namespace blocks = lt::daemon;

namespace {

// The controller whose leaving ends the colour-correction mode it started.
LT_DEFINE_GUID(kHueTuneController, 0x585C58E3, 0x8B77, 0x451C, 0x8C, 0x89, 0x93, 0xC9, 0x47, 0xAB, 0x3D,
               0xFF);

const uint8_t* Bytes(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// A block too short to hold the GUID gives the zero GUID instead of a read past its end, so
// callers need no length check of their own.
GUID ControllerOf(const QByteArray& block) {
    return block.size() >= int(blocks::kAfterGuid) ? blocks::BlockGuid(Bytes(block)) : GUID{};
}

bool WantsAnswer(const QByteArray& block) {
    return ControllerOf(block) != blocks::kNoReplyController;
}

// Kinds 6, 11 and 13: the controller and the status.
void AnswerResult(CMainDialog& w, uint32_t kind, const QByteArray& block, HRESULT status) {
    // Zero-filled, so the bytes not written below go out with a fixed value.
    QByteArray answer(int(blocks::kResultAnswerBytes), 0);
    auto* p = reinterpret_cast<uint8_t*>(answer.data());
    std::memcpy(p + blocks::kGuidAt, lt::GuidToBytes(ControllerOf(block)).data(), 16);
    lt::WriteLE32(p + blocks::kAfterGuid, uint32_t(status));
    SendDaemonBlock(kind, &answer, w.DaemonWindow());
}

// A text field of at most chars UTF-16 units, ending at its zero.
QString TextField(const QByteArray& block, uint32_t at, uint32_t chars) {
    // The whole field must lie inside the block: 10 units at offset 18 need 38 bytes. A shorter
    // block gives empty text, which the callers treat as a refusal.
    if (uint64_t(block.size()) < uint64_t(at) + 2u * chars) return {};
    return lt::copydata::TextFromBlock(Bytes(block) + at, 2 * chars);
}

// A hook in MainHooks takes the unpacked table if one is set; otherwise it replaces action.dat in
// the module folder, and a failed write comes back as plain E_FAIL.
HRESULT ReplaceTimedTable(CMainDialog&, const QByteArray& block) {
    QByteArray table;
    if (!DecompressDaemonBlock(block, kMaxTimedTableBytes, table)) return E_FAIL;
    if (const auto& replace = MainHooks().replaceTimedTable) return replace(table);
    return LT_SUCCEEDED(lt::WriteFileAtomically(GetModuleFolder() + QStringLiteral("action.dat"), table))
               ? S_OK
               : E_FAIL;
}

void WipeBytes(const QByteArray& bytes) {
    // Every copy of the block shares these bytes: none keeps the password.
    if (!bytes.isEmpty()) sodium_memzero(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
}

// The answer starts from E_FAIL and no screens, and improves only if both texts fit, the user
// matches and the user's kind carries the remote-login right. The controller GUID is copied out
// first because the block is wiped before the answer is finished.
QByteArray Logon(const CZk4Config& config, const QByteArray& block) {
    QByteArray answer(int(blocks::kLogonAnswerBytes), 0);
    auto* p = reinterpret_cast<uint8_t*>(answer.data());
    lt::WriteLE16(p, 1);
    std::memcpy(p + blocks::kGuidAt, lt::GuidToBytes(ControllerOf(block)).data(), 16);
    HRESULT status = E_FAIL;
    int32_t screens = 0;
    QString name = TextField(block, blocks::kAfterGuid, blocks::kLogonText);
    QString password = TextField(block, blocks::kAfterGuid + 2 * blocks::kLogonText, blocks::kLogonText);
    // The user file holds no longer name or password: a longer one would
    // match only its cut-off start.
    if (!name.isEmpty() && name.size() <= kMaxNameChars && password.size() <= kMaxNameChars) {
        user_info user;
        user.SetName(name);
        user.SetPlainPassword(password);
        if (FindUserByPassword(user) && (RightsOfKind(user.Kind()) & kRightRemoteLogin)) {
            status = S_OK;
            screens = config.GetScreenCount();
        }
        user.Wipe();
    }
    // Reached after a refused logon as well as a good one. The block holds nothing usable from
    // here on, so the lines below work from locals alone.
    WipeString(password);
    WipeBytes(block);
    lt::WriteLE32(p + blocks::kAfterGuid, uint32_t(status));
    lt::WriteLE32(p + 22, uint32_t(screens));
    // Each screen takes 8 bytes, width then height: screen 0 at 26 and 30, screen 1 at 34 and 38.
    // The count above may exceed the number of sizes listed here; a refused logon lists none.
    for (int32_t i = 0; i < std::min<int32_t>(screens, blocks::kAnswerScreens); ++i) {
        const RECT r = config.GetScreenRect(i);
        lt::WriteLE32(p + 26 + 8 * i, uint32_t(r.right - r.left));
        lt::WriteLE32(p + 30 + 8 * i, uint32_t(r.bottom - r.top));
    }
    return answer;
}

// The parameters are copied before the load and put back if the image is refused, so a partly read
// image does not stay in use. They are marked modified only after a good load.
HRESULT LoadParamImage(CMainDialog& w, const QByteArray& block) {
    QByteArray image;
    if (!DecompressDaemonBlock(block, kMaxParamImageBytes, image)) return E_FAIL;
    static std::mutex noReceiver;
    // Without playback there is no receiver lock to take, so a local static mutex gives the guard
    // something to hold.
    std::mutex& lock = w.Playback() ? w.Playback()->Receiver().ParamsLock() : noReceiver;
    std::lock_guard<std::mutex> guard(lock);
    CHWParamReceiver& params = ReceiverParams();
    const CHWParamReceiver before = params;
    const HRESULT hr = params.LoadFromBuffer(Bytes(image), uint32_t(image.size()), 255);
    if (LT_FAILED(hr))
        params = before;
    else
        params.SetModified(1);
    return hr;
}

HRESULT LoadCoefficients(CMainDialog& w, const QByteArray& block) {
    QByteArray coef;
    if (!DecompressDaemonBlock(block, kMaxCoefBytes, coef) || coef.size() < 8) return E_FAIL;
    const int32_t width = int32_t(lt::ReadLE32(Bytes(coef))), height = int32_t(lt::ReadLE32(Bytes(coef) + 4));
    // The picture is 3 bytes a pixel behind the two 4-byte sizes: 2 by 2 needs 8 + 12 = 20 bytes.
    // The product is taken in 64 bits because 65535 squared times 3 does not fit in 32.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        8 + 3 * uint64_t(width) * uint64_t(height) > uint64_t(coef.size()))
        return E_FAIL;
    CHueTuneCoef* target = nullptr;
    if (!w.HueTuneCallbacker() || LT_FAILED(w.HueTuneCallbacker()->GetCorrectCoef(&target)) || !target)
        return E_FAIL;
    // Until a calibration has run the set is empty: it takes screen 0's size
    // and the stored coefficients first, as a calibration would.
    if (target->GetWidth() == 0 || target->GetHeight() == 0) w.HueTuneCallbacker()->LoadCoefFiles();
    // Decoded into a set of its own first: data that fails to load returns before ImportFrom
    // changes the target.
    CHueTuneCoef incoming;
    incoming.ChangeWidthHeight(width, height);
    HRESULT hr = incoming.LoadForm3BytesLumiCoef(Bytes(coef) + 8, 0, 0, width, height);
    if (LT_FAILED(hr)) return hr;
    target->ImportFrom(incoming, 0, 0);
    // The engine reads a whole picture of screen 1 from the buffer.
    int sw = 0, sh = 0, reserved = 0;
    // Areas are compared, not sides, in 64 bits. The import above has already happened, so a
    // refusal here only keeps the coefficients from being sent.
    if (Zk4GetScreenInfo(1, &sw, &sh, &reserved) != 0 ||
        int64_t(sw) * sh > int64_t(target->GetWidth()) * target->GetHeight())
        return E_FAIL;
    const uint8_t* card = target->Get4BytesCoef();
    return card ? Zk4SendScreenCorrectCoef(1, card) : E_FAIL;
}

}  // namespace

bool DecompressDaemonBlock(const QByteArray& block, uint32_t limit, QByteArray& out) {
    out.clear();
    if (block.size() < int(blocks::kCompressedHead)) return false;
    const uint32_t compressed = lt::ReadLE32(Bytes(block) + blocks::kAfterGuid);
    const uint32_t stated = lt::ReadLE32(Bytes(block) + 22);
    // Summed in 64 bits: a compressed length near 4 GiB would wrap in 32 bits and pass the test.
    if (stated > limit || uint64_t(blocks::kCompressedHead) + compressed > uint64_t(block.size()))
        return false;
    // zlib is told only the stated length, not the 32 spare bytes, so data that unpacks to more is
    // refused. Data that unpacks to less is accepted and cut to size: stated 100 but produced 60
    // gives 60 bytes.
    QByteArray buffer(qsizetype(stated) + 32, 0);
    uLongf produced = stated;
    if (uncompress(reinterpret_cast<Bytef*>(buffer.data()), &produced, Bytes(block) + blocks::kCompressedHead,
                   compressed) != Z_OK)
        return false;
    buffer.truncate(qsizetype(produced));
    out = std::move(buffer);
    return true;
}

void OnDaemonText(CMainDialog& w, const QString& text) {
    if (!text.trimmed().startsWith(QLatin1String("play"))) return;
    const QString path = GetMruEntry(0);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    if (path != w.ProjectPath()) {
        // The pointer belongs to the local path and is good only until this function returns.
        lt::MessageBus::Send(&w, kMsgOpenProjectFile, reinterpret_cast<uintptr_t>(path.utf16()), 0);
    } else if (w.Playback()) {
        w.Playback()->PlayProject();
    }
}

void RegisterDaemonBlocks(lt::ui::WindowTables& tables, CMainDialog& w) {
    lt::ui::MessageTable& t = tables.messages;
    // The counterpart of the daemon callback, which passes the address of its QByteArray as the
    // message's first parameter.
    auto blockOf = [](uintptr_t p) -> const QByteArray* { return reinterpret_cast<const QByteArray*>(p); };

    t.Add(kMsgDaemonCommand, [&w, blockOf](uintptr_t p, intptr_t) -> intptr_t {
        if (const QByteArray* block = blockOf(p); block && MainHooks().daemonCommandBlock)
            MainHooks().daemonCommandBlock(*block, w);
        return 0;
    });
    t.Add(kMsgDaemonLogon, [&w, blockOf](uintptr_t p, intptr_t) -> intptr_t {
        const QByteArray* block = blockOf(p);
        if (!block) return lt::E_PARAM;
        // Answered whoever sent it: a controller waits for its logon.
        const QByteArray answer = Logon(w.Config(), *block);
        SendDaemonBlock(blocks::kLogonAnswer, &answer, w.DaemonWindow());
        // Logon returns only the answer's bytes, so the status for the caller is read back out of
        // them.
        return int32_t(lt::ReadLE32(Bytes(answer) + blocks::kAfterGuid));
    });
    t.Add(kMsgDaemonPlayPath, [&w, blockOf](uintptr_t p, intptr_t) -> intptr_t {
        const QByteArray* block = blockOf(p);
        if (!block) return lt::E_PARAM;
        const QString path = TextField(*block, 0, blocks::kPathChars);
        if (path.isEmpty() || !QFileInfo(path).isFile()) return lt::E_FILENOTEXIST;
        lt::MessageBus::Send(&w, kMsgOpenProjectFile, reinterpret_cast<uintptr_t>(path.utf16()), 0);
        return 0;
    });
    // The compressed blocks: the work's status, answered as kind unless the
    // controller wants no answer.
    auto compressed = [&t, &w, blockOf](uint32_t message, uint32_t kind,
                                        HRESULT (*work)(CMainDialog&, const QByteArray&)) {
        // kind and work are captured by value, since the parameters of the outer lambda are gone
        // by the time a message arrives.
        t.Add(message, [&w, blockOf, kind, work](uintptr_t p, intptr_t) -> intptr_t {
            const QByteArray* block = blockOf(p);
            if (!block) return lt::E_PARAM;
            const HRESULT status = work(w, *block);
            if (WantsAnswer(*block)) AnswerResult(w, kind, *block, status);
            return status;
        });
    };
    compressed(kMsgDaemonTimedTable, blocks::kFileAnswer, &ReplaceTimedTable);
    compressed(kMsgDaemonRcvParam, blocks::kBlockAnswer, &LoadParamImage);
    compressed(kMsgDaemonCoef, blocks::kThirdAnswer, &LoadCoefficients);
    // Only the departure of the hue-tune controller has an effect. Another controller, a missing
    // block or a missing hook returns 0 with nothing done.
    t.Add(kMsgDaemonControllerGone, [&w, blockOf](uintptr_t p, intptr_t) -> intptr_t {
        const QByteArray* block = blockOf(p);
        if (!block || ControllerOf(*block) != kHueTuneController || !MainHooks().executeCommand) return 0;
        MainHooks().executeCommand(CTdnCommand(QStringLiteral("TideCmd_DisableHueTuneMode")), w);
        return 0;
    });
}

}  // namespace lt::shell
