/*
 * Fills the main window's message table and holds the helpers behind its rows. A message carries
 * two integers, which a row reads as numbers, flags or addresses, and it hands the work to
 * playback, the render engine, the card detectors or the panes. Requests from the daemon arrive
 * separately through OnDaemonRequest as byte blocks; card reads among them run on the thread pool
 * and send their answer back to the requesting window. The entry-point functions give replaceable
 * access to the screen setup, storage, hue tuning and preview table.
 */
#include "MainMessages.h"

#include <QCursor>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <vector>

#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainTray.h"
#include "PageSearch.h"
#include "SendingCardWatch.h"
#include "huetune/HueTune.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/EnviInfoDetector.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/screentools/PreviewConfig.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/copydata/copydata.h"
#include "render/IRenderEngine.h"
#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "showmodel/PrjNode.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"
#include "zk4storage/Zk4Storage.h"

namespace lt::shell {
using namespace lt::output;

// Returns a reference to a static that is set on the first call, so assigning to the result
// redirects later calls of ScreenSetup.
ScreenSetupEntry& ScreenSetupEntryPoint() {
    static ScreenSetupEntry entry = &GetZk4ScreenSetup;
    return entry;
}

StorageEntries& StorageEntryPoints() {
    static StorageEntries entries{&SetLanguagePara, &DoRecordProgram, &DoRecordPicVideo, &DoRecordGvxFile};
    return entries;
}

HueTuneEntries& HueTuneEntryPoints() {
    static HueTuneEntries entries{&SetColLanguagePara, &DoManualCorrection, &DoChroamCalibration,
                                  &GetHueTuneShowSource};
    return entries;
}

namespace {
// False for a null target or an index without an entry; the target is then left unchanged.
bool TablePreviewInfo(int32_t index, SPreviewInfo* out) {
    lt::screentools::SPreviewWnd e;
    if (!out || !lt::screentools::GetPreviewWndInfo(index, &e)) return false;
    *out = SPreviewInfo{e.x, e.y, e.width, e.height, e.srcIndex, e.rotate};
    return true;
}
}  // namespace

PreviewInfoEntry& PreviewInfoEntryPoint() {
    static PreviewInfoEntry entry = &TablePreviewInfo;
    return entry;
}

IZk4ScreenSetup* ScreenSetup() {
    IZk4ScreenSetup* setup = nullptr;
    // The entry is read afresh on each call, so a replaced one takes effect at once. An empty
    // entry or a failed call gives null, which callers must expect.
    const ScreenSetupEntry entry = ScreenSetupEntryPoint();
    if (!entry || LT_FAILED(entry(&setup))) return nullptr;
    return setup;
}

ILedSysInfoDetector* CardStateDetector() {
    IZk4ScreenSetup* setup = ScreenSetup();
    ILedSysInfoDetector* detector = nullptr;
    // Only S_OK counts here; another success code is also treated as no detector.
    if (!setup || setup->GetSysInfoDetector(&detector) != S_OK) return nullptr;
    return detector;
}

namespace {
// Level 2 and everything above share the last icon.
int AlarmIcon(uint32_t level) {
    return level == 0 ? kIconAlarm0 : level == 1 ? kIconAlarm1 : kIconAlarm2;
}

lt::ComPtr<IProgram> ProgramOf(CMainDialog& w, uintptr_t index) {
    lt::ComPtr<IProgram> program;
    // The index is compared unsigned, so a negative message value turns into a huge one and is
    // refused before the cast to int32_t.
    if (!w.Project() || index >= uintptr_t(w.Project()->GetProgramCount()) ||
        LT_FAILED(w.Project()->GetProgram(program.Put(), int32_t(index))))
        return {};
    return program;
}

// The page of the program that is or holds the node to play; -1 for none.
int32_t PageOfNodeToPlay(IProgram* program, const GUID& node) {
    for (int32_t i = 0; i < program->GetPageCount(); ++i) {
        lt::ComPtr<IPage> page;
        // A page that cannot be fetched is passed over, and the search goes on with the next.
        if (LT_FAILED(program->GetPage(page.Put(), i)) || !page) continue;
        lt::ComPtr<IPrjNode> inside;
        if (page->GetId() == node || (LT_SUCCEEDED(page->FindById(inside.Put(), node, 1)) && inside))
            return i;
    }
    return -1;
}

// 0 after playing page index of the program, 1 when there is no such page.
intptr_t PlayPage(CMainDialog& w, IProgram* program, int32_t index) {
    lt::ComPtr<IPage> page;
    // Everything is checked before playback is touched, so a refused page leaves the current show
    // running.
    if (!program || index < 0 || index >= program->GetPageCount() ||
        LT_FAILED(program->GetPage(page.Put(), index)) || !page || !w.Playback())
        return 1;
    // The page becomes the node to play before the restart. StepPage later looks for this node to
    // find where next and previous count from.
    w.Playback()->SetNodeToPlay(page->GetId());
    w.Playback()->StopPlayback();
    w.Playback()->StartPlayback(true);
    return 0;
}

bool PreviewInfo(int32_t index, SPreviewInfo* out) {
    // The entry may be empty, which counts as no preview at all.
    const PreviewInfoEntry entry = PreviewInfoEntryPoint();
    return entry && entry(index, out);
}

// Every preview window to the engine, added (or updated) with its entry's
// source and rotation; E_FAIL without an engine.
intptr_t AttachPreviews(CMainDialog& w, bool update) {
    lt::ComPtr<IRenderEngine> engine;
    lt::ComPtr<IPreviewWnd> previews;
    // The preview interface is asked of the engine itself, so both are needed before a window can
    // be attached.
    if (!w.Playback() || LT_FAILED(w.Playback()->GetRenderEngine(engine.Put())) || !engine ||
        LT_FAILED(engine->QueryInterface(IID_IPreviewWnd, previews.PutVoid())) || !previews)
        return E_FAIL;
    for (size_t i = 0; i < w.PreviewWnds().size(); ++i) {
        SPreviewInfo info;
        // Window i belongs to table entry i; one without an entry is skipped and the others are
        // still attached.
        if (!PreviewInfo(int32_t(i), &info)) continue;
        // The engine gets a plain pointer, while the main window's list keeps ownership.
        QWindow* window = w.PreviewWnds()[i].get();
        if (update)
            previews->UpdatePreviewWnd(info.source, window, info.rotation);
        else
            previews->AddPreviewWnd(info.source, window, info.rotation);
    }
    return 0;
}

// Next (+1) or previous (-1) page of the program; the first page when the
// node to play is none of its pages, nothing past either end.
intptr_t StepPage(CMainDialog& w, uintptr_t programIndex, int32_t step) {
    lt::ComPtr<IProgram> program = ProgramOf(w, programIndex);
    if (!program || !w.Playback()) return 1;
    const int32_t at = PageOfNodeToPlay(program.Get(), w.Playback()->NodeToPlay());
    // There is no wrapping: with three pages, a step of 1 from page 2 asks for page 3 and a step
    // of -1 from page 0 asks for -1, and PlayPage answers 1 to both. A node that was not found
    // gives page 0 in either direction.
    return PlayPage(w, program.Get(), at < 0 ? 0 : at + step);
}
}  // namespace

// Sends the switch to the sending card and records the state. Byte 5 of the command is the one
// that varies, 1 for on and 0 for off.
void SwitchScreenOutput(bool on) {
    // Show control, the sending card's command guard, the show byte.
    const uint8_t command[8] = {0x81, 0x11, 0x22, 0x33, 0x44, uint8_t(on ? 1 : 0), 0, 0};
    // Port 0 means that no card is known: nothing is sent, but the state below is still recorded.
    if (SendingCardState().port != 0) Zk4SendSendingCmd(command, int(sizeof command));
    PlaybackValues().screenOff = !on;
}

namespace {
// The requesting window of a card request (bytes 0-3) and the card (4-5).
uint32_t RequestWindow(const QByteArray& r) {
    // Reads without a length check, as RequestCard does; both callers have already refused
    // requests under 8 bytes.
    return lt::ReadLE32(reinterpret_cast<const uint8_t*>(r.constData()));
}
int RequestCard(const QByteArray& r) {
    return lt::ReadLE16(reinterpret_cast<const uint8_t*>(r.constData()) + 4);
}

// The answer is the status, then the length, both four bytes in little-endian order, then the
// data: a 2048-byte record makes 2056 bytes.
QByteArray CardAnswer(int32_t status, const uint8_t* bytes, uint32_t length) {
    QByteArray answer(8, 0);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(answer.data()), uint32_t(status));
    lt::WriteLE32(reinterpret_cast<uint8_t*>(answer.data()) + 4, length);
    answer.append(reinterpret_cast<const char*>(bytes), qsizetype(length));
    return answer;
}

void AnswerRequest(const QByteArray& request, int32_t sender, uint32_t kind, const QByteArray& answer) {
    const std::string requester = lt::copydata::WindowEndpointName(RequestWindow(request));
    // Only the requesting process's own window: the handle is only its word.
    lt::copydata::SPeer owner;
    // The handle in the request could name any window, so its owner's process must be the sender;
    // otherwise the answer is dropped without notice.
    if (!lt::copydata::IsLive(requester, &owner) || owner.pid != sender) return;
    lt::copydata::Send(requester, 0, kind, answer.constData(), uint32_t(answer.size()), true);
}
}  // namespace

// Blocks until the card has answered, so it belongs on a worker thread. The answer is also
// returned, and it is empty only for a request that is too short.
QByteArray ReadCardParamsForRequest(const QByteArray& request, int32_t sender) {
    if (request.size() < 8) return {};
    constexpr int kImageBytes = 32768;
    std::vector<uint8_t> image(kImageBytes, 0);
    // Passed by address: it starts as the buffer's size and afterwards holds what the read
    // reported.
    int length = kImageBytes;
    const int32_t status = Zk4ReadHWParamToBuffer(RequestCard(request), 0, image.data(), &length);
    // Never past the buffer, whatever length the read reports.
    const uint32_t n = uint32_t(std::clamp(length, 0, kImageBytes));
    // A failed read is answered too, with its status in the header, so the requester learns of the
    // failure.
    const QByteArray answer = CardAnswer(status, image.data(), n);
    AnswerRequest(request, sender, lt::daemon::kCardParamsAnswer, answer);
    return answer;
}

QByteArray DetectCardForRequest(const QByteArray& request, int32_t sender) {
    if (request.size() < 8) return {};
    constexpr uint32_t kAnswerBytes = 2048;
    // Zeroed first, because all 2048 bytes are sent whatever the status; parts the detection
    // leaves unwritten arrive as zeros.
    std::vector<uint8_t> record(kAnswerBytes, 0);
    const int32_t status = Zk4Ctrl_DetectRcvCardEx2(RequestCard(request), record.data(), 255);
    const QByteArray answer = CardAnswer(status, record.data(), kAnswerBytes);
    AnswerRequest(request, sender, lt::daemon::kDetectCardAnswer, answer);
    return answer;
}

void OnDaemonRequest(CMainDialog* window, uint32_t kind, const QByteArray& request, int32_t sender) {
    // Checked once against the size for the kind, so the reads below stay inside the request.
    if (request.size() < int(lt::daemon::RequestBytes(kind))) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(request.constData());
    switch (kind) {
        case lt::daemon::kBrightness: {
            const uint32_t bits = lt::ReadLE32(bytes);
            float value;
            // The four bytes are the bits of a float, copied rather than cast to respect aliasing
            // rules: 00 00 00 3F reads as 0x3F000000, which is 0.5.
            std::memcpy(&value, &bits, sizeof value);
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(value >= 0.f && value <= 1.f)) return;
            // SendBrightness takes no argument, so the value has to be stored before the call.
            PlaybackValues().brightness = value;
            SendBrightness();
            return;
        }
        case lt::daemon::kScreenOutput:
            SwitchScreenOutput(lt::ReadLE32(bytes) != 0);
            return;
        case lt::daemon::kPlayMode:
            // The only kind that needs the window; without one the request is ignored.
            if (window) window->SetPlayModeByRequest(int32_t(lt::ReadLE32(bytes)));
            return;
        // A card read waits for the card: never on the window's thread.
        case lt::daemon::kReadCardParams:
            // The task holds its own copy of the request, since this function returns before the
            // task has finished, and it does not touch the window.
            QThreadPool::globalInstance()->start(
                [request, sender] { ReadCardParamsForRequest(request, sender); });
            return;
        case lt::daemon::kDetectCard:
            QThreadPool::globalInstance()->start(
                [request, sender] { DetectCardForRequest(request, sender); });
            return;
        default:
            return;
    }
}

// Rows other modules add as they come, answered 0 until then: the project
// editor's of 1254-1287 not registered here and 1325; the command
// executor's and agent link's 1324 and 1574; the daemon blocks' 1575-1580
// and 1597; the hot keys' 2024. The LED test's are MainLedTest.cpp's.
void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& w) {
    lt::ui::MessageTable& t = tables.messages;

    // The second value is the address of the card's record, while the port comes as a plain
    // number.
    t.Add(kMsgSendingCardResult, [&w](uintptr_t port, intptr_t record) {
        ApplySendingCardResult(int32_t(port), reinterpret_cast<const uint8_t*>(record));
        // The next restart of the sender opens the port found.
        if (w.Playback()) w.Playback()->SetSendingCardPort(int32_t(port));
        return intptr_t(0);
    });
    t.Add(kMsgDetectSendingCard, [&w](uintptr_t, intptr_t) {
        w.m_watch->DetectNow();
        return intptr_t(0);
    });
    t.Add(kMsgRcvCardAnswer, [&w](uintptr_t answer, intptr_t value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(answer);
        // The first value is an address, and a null one ends the handling before any receiver sees
        // it.
        if (!bytes) return intptr_t(0);
        if (IZk4ScreenSetup* setup = ScreenSetup()) {
            // The detector takes the answer before the alarm level is asked for, so the level can
            // already reflect it.
            if (ILedSysInfoDetector* detector = CardStateDetector())
                detector->OnAnswer(bytes, int32_t(value));
            uint32_t level = 2;
            // The icon changes only when the level differs from the one remembered in the watch,
            // not with every answer.
            if (setup->GetMaxAlarmLevel(&level) == S_OK && int32_t(level) != w.m_watch->AlarmLevel()) {
                w.ShowAlarmIcon(AlarmIcon(level));
                w.m_watch->SetAlarmLevel(int32_t(level));
            }
        }
        // Recording and environment data do not depend on the screen setup and go on without it.
        w.m_rcvRecorder->Record(bytes, w.m_config.GetScreenCount());
        CEnviInfoDetector::Instance().OnRcvCardData(bytes, kAnswerFrameBytes - kAnswerCardOffset);
        return intptr_t(0);
    });
    t.Add(kMsgFunCardAnswer, [](uintptr_t, intptr_t) {
        SetAnswerSeen();
        CEnviInfoDetector::Instance().OnFunCardData();
        return intptr_t(0);
    });
    t.Add(kMsgTrayIcon, [&w](uintptr_t icon, intptr_t mouse) -> intptr_t {
        // Only icon 1 is this window's; 0 tells the caller that the message was not handled, 1
        // that it was.
        if (icon != 1) return 0;
        if (mouse == kWmContextMenu || mouse == kWmRButtonDown)
            w.m_tray->PopupMenu(QCursor::pos());
        else if (mouse == kWmLButtonDown)
            w.m_tables.commands.Dispatch(kCmdTrayShow);
        return 1;
    });
    t.Add(kMsgSendBacklog, [&w](uintptr_t drop, intptr_t) {
        lt::ComPtr<IRenderEngine> engine;
        if (w.Playback() && LT_SUCCEEDED(w.Playback()->GetRenderEngine(engine.Put())) && engine)
            engine->NeedDrop(int32_t(drop));
        return intptr_t(0);
    });
    // Texts from the engines and the adapter come from outside: plain text.
    t.Add(kMsgNotice, [&w](uintptr_t warning, intptr_t text) {
        lt::ComPtr<IRenderEngine> engine;
        // True when the node to play is the project itself rather than one of its parts; the
        // notice is then not shown, so no message box appears over the show.
        const bool playingProject = w.Playback() &&
                                    LT_SUCCEEDED(w.Playback()->GetRenderEngine(engine.Put())) && engine &&
                                    w.Project() && w.Project()->GetId() == w.Playback()->NodeToPlay();
        if (!playingProject && text)
            lt::ui::ShowShellMessage({QString(), QString::fromUtf16(reinterpret_cast<const char16_t*>(text)),
                                      warning == 1 ? QMessageBox::Warning : QMessageBox::Information,
                                      QMessageBox::Ok, QString(), Qt::PlainText});
        return intptr_t(0);
    });
    // Answers 0 when the mode may be entered and -1 when not; a non-zero second value also tells
    // the user why a graphics check failed.
    t.Add(kMsgPlayModeCheck, [&w](uintptr_t mode, intptr_t tell) -> intptr_t {
        // Until saving can be asked, a modified project keeps play mode 2
        // from emptying it.
        if (mode == 2) return w.m_modified ? -1 : 0;
        if (!w.m_options.direct3dUsable) {
            if (tell) lt::ui::MessageByKey(QStringLiteral("IDS_CMainDailog_GraphicsError"));
            return -1;
        }
        // Width and height are each held against the texture limit, and equality passes: with a
        // limit of 8192 by 8192, a window of 10000 by 600 is refused for its width alone.
        const QSize largest = w.GetMaxScreenWndSize();
        if (largest.width() <= w.m_options.maxTexture.width() &&
            largest.height() <= w.m_options.maxTexture.height())
            return 0;
        if (tell) lt::ui::MessageByKey(QStringLiteral("VezodedOr4_MainDlg_ScrnSizeErro"));
        return -1;
    });
    t.Add(kMsgPlayModeChanged, [&w](uintptr_t, intptr_t) {
        w.ApplyPlayMode();
        return intptr_t(0);
    });
    // A property page changed the project.
    t.Add(1266, [&w](uintptr_t, intptr_t) {
        // The play-mode check above reads this flag and refuses mode 2 while it is set.
        w.m_modified = true;
        lt::screentools::BackupOnModified(w.m_config.GetBackupInterval());
        return intptr_t(0);
    });
    t.Add(1267, [&w](uintptr_t program, intptr_t page) {
        // The first value is the program's index, the second the page's; an unknown program
        // arrives as null and gives the answer 1.
        return PlayPage(w, ProgramOf(w, program).Get(), int32_t(page));
    });
    t.Add(1268, [&w](uintptr_t program, intptr_t) { return StepPage(w, program, 1); });
    t.Add(1269, [&w](uintptr_t program, intptr_t) { return StepPage(w, program, -1); });
    t.Add(1301, [&w](uintptr_t, intptr_t) {
        if (w.Playback()) w.Playback()->ApplyFrameRate();
        return intptr_t(0);
    });
    t.Add(1293, [&w](uintptr_t screen, intptr_t) {
        if (w.Playback()) w.Playback()->SetScreenHollow(int32_t(screen));
        return intptr_t(0);
    });
    t.Add(1296, [&w](uintptr_t, intptr_t) {
        w.ShowCurrentUser();
        return intptr_t(0);
    });
    t.Add(1543, [&w](uintptr_t out, intptr_t) -> intptr_t {
        // The first value is the address of the caller's engine pointer. It is filled just as the
        // ComPtr targets elsewhere are, so the caller holds a reference to release.
        if (!out) return lt::E_PARAM;
        if (!w.Playback()) return E_FAIL;
        return w.Playback()->GetRenderEngine(reinterpret_cast<IRenderEngine**>(out));
    });
    // Passed on to the panes that own them.
    t.Add(1258, [&w](uintptr_t a, intptr_t b) { return lt::MessageBus::Send(w.PropertyPane(), 1258, a, b); });
    t.Add(1287, [&w](uintptr_t a, intptr_t b) { return lt::MessageBus::Send(w.ProjectTree(), 1287, a, b); });
    // A non-zero value forces the output on.
    t.Add(3153, [](uintptr_t value, intptr_t) {
        if (value != 0) {
            // The true written here is passed on as the request to switch on, and
            // SwitchScreenOutput then leaves screenOff false.
            PlaybackValues().screenOff = true;
            SwitchScreenOutput(PlaybackValues().screenOff);
        }
        return intptr_t(0);
    });
    // The value names an entry of the page search, never an item by address.
    t.Add(kMsgPageSearchChosen, [&w](uintptr_t high, intptr_t low) {
        // The entry's number is split to fit two message values: high 3 and low 25 give
        // 3000000025. Widening before the multiplication keeps it from overflowing on 32-bit
        // builds.
        w.m_pageSearchList->Select(uint64_t(high) * 1000000000u + uint32_t(low));
        return intptr_t(0);
    });
    // The preview windows and the preview table.
    t.Add(1549, [&w](uintptr_t, intptr_t) { return AttachPreviews(w, false); });
    t.Add(1550, [&w](uintptr_t, intptr_t) {
        QList<QRect> layout;
        SPreviewInfo info;
        // Stops at the first index without an entry, so entries after a gap are not laid out.
        for (int32_t i = 0; PreviewInfo(i, &info); ++i)
            layout << QRect(info.x, info.y, info.width, info.height);
        // The windows must match the table before 1549 attaches them, because attaching goes
        // through the existing windows by index.
        w.SyncPreviewWnds(layout);
        return w.m_tables.messages.Dispatch(1549, 0, 0);
    });
    t.Add(1551, [&w](uintptr_t index, intptr_t) -> intptr_t {
        SPreviewInfo info;
        // The index needs both a window and a table entry; if either is lacking, nothing moves and
        // the answer is -1.
        if (index >= w.PreviewWnds().size() || !PreviewInfo(int32_t(index), &info)) return -1;
        w.PreviewWnds()[index]->setGeometry(info.x, info.y, info.width, info.height);
        return 0;
    });
    t.Add(1552, [&w](uintptr_t, intptr_t) { return AttachPreviews(w, true); });
    t.Add(1831, [&w](uintptr_t show, intptr_t) {
        w.ShowMonitoringButton(show != 0);
        // The button follows the value even when there is no detector to switch.
        if (ILedSysInfoDetector* detector = CardStateDetector()) detector->Enable(show != 0);
        return intptr_t(0);
    });
}

}  // namespace lt::shell
