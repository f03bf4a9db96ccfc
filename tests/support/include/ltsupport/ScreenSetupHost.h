// The main program's side of the administration library for its tests: a
// host implementing IScreenSetupCallback over real objects (its own settings
// file and parameter set in a scratch folder, the shipped product-name table)
// and the real sending engine. Every slot called is recorded with its
// arguments; answers can be scripted per slot.
//
// Tests link lt_screensetup_host.
//
//   lt::test::CScreenSetupHost host;           // settings in a scratch folder
//   host.UseSerialLink(1);                     // RestartSender(1) opens COM1
//   IZk4ScreenSetup* entry; GetZk4ScreenSetup(&entry); entry->Init(&host);
#pragma once

#include <QByteArray>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screensetup/IScreenSetupCallback.h"
#include "screensetup/IShowSource.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ProductName.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::test {

// Most slots funnel through Answer, which appends the call to m_calls and returns the scripted
// number for that slot name, while the getters hand out the host's own members. With a serial port
// set, RestartSender drives the real engine instead, whose events come back through the static
// OnEngineEvent and are queued to the window given to SetNotifyWindow. A second path, started by
// StartWizardShow, copies frames from an IShowSource on a thread of the host. Records written by
// slots, puller and engine events share m_lock. Scripts, screens and the frame source are set
// before the slots that use them are called.
class CScreenSetupHost final : public IScreenSetupCallback {
public:
    // args holds the recorded parameters in slot order. Some object pointers are left out: for
    // SendRcvParam index 0 is firstCard, and DetectRcvCards records no arguments.
    struct Call {
        std::string slot;
        QVariantList args;
    };

    // dataDir holds ProductName.dat (the source tree's data/ folder).
    explicit CScreenSetupHost(const QString& dataDir = QStringLiteral(LT_SCREENSETUP_HOST_DATA)) {
        m_config.Init(m_folder.filePath(QStringLiteral("LUMENTIDE.cfg")));
        m_products.LoadFromFile(QDir(dataDir).filePath(QStringLiteral("ProductName.dat")));
        // The engine's callback carries no context pointer, so OnEngineEvent finds the host here;
        // it is set before the callback is registered. One host exists at a time, since a second
        // would take over the pointer.
        s_current = this;
        Zk4SetCallBackFun(&CScreenSetupHost::OnEngineEvent);
    }
    ~CScreenSetupHost() override {
        // The puller goes first because it uses members of this object, and destroying a
        // std::thread that is still joinable ends the process. The callback and s_current are
        // cleared before the engine stops, so events raised during the shutdown find no host.
        StopPulling();
        Zk4SetCallBackFun(nullptr);
        s_current = nullptr;
        // Without a serial port RestartSender only records and never touches the engine, so there
        // is nothing to stop.
        if (m_serialPort) {
            Zk4SenderStop();
            Zk4DestroyAllScreen();
        }
    }
    CScreenSetupHost(const CScreenSetupHost&) = delete;
    CScreenSetupHost& operator=(const CScreenSetupHost&) = delete;

    // What the test looks at and scripts.
    CZk4Config& Config() { return m_config; }
    CHWParamReceiver& RcvParam() { return m_rcvParam; }
    CProductNameManager& ProductNames() { return m_products; }
    QString Folder() const { return m_folder.path(); }
    void SetLanguageFile(const QString& path) { m_languageFile = path; }
    // The screens' rectangles (left, top, width, height).
    void SetScreens(std::vector<std::array<int32_t, 4>> screens) { m_screens = std::move(screens); }
    // The answer of an integer slot by its name ("AskAdminPassword",
    // "SendRcvParam", "GetEditionCode", ...); 0 unless set.
    void SetAnswer(const std::string& slot, int64_t answer) { m_answers[slot] = answer; }
    // RestartSender(non-zero) starts the engine on this COM port's serial
    // link, RestartSender(0) stops it; 0 (the default) only records.
    void UseSerialLink(int comPort) { m_serialPort = comPort; }
    QObject* NotifyWindow() const { return m_notify.data(); }
    // From now on StartWizardShow starts a thread that pulls the source's
    // frame every periodMs as the main program's output thread does (lock,
    // height, width, copy, unlock) and StopWizardShow ends it. The last
    // kMaxPulled frames are kept.
    static constexpr size_t kMaxPulled = 512;
    // Only stores the pointer: the source stays the caller's and must live until StopWizardShow or
    // the host's end. Call it before StartWizardShow, because a running puller reads both values
    // without a lock.
    void PullWizardFrames(IShowSource* source, int periodMs = 40) {
        m_pullSource = source;
        m_pullPeriodMs = periodMs;
    }
    std::vector<std::vector<uint32_t>> PulledFrames() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_pulled;
    }
    // True from StartWizardShow until the thread has been joined, not merely asked to stop.
    bool IsPulling() const { return m_puller.joinable(); }

    std::vector<Call> Calls() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        // Calls() returns a copy made under m_lock, so the loop runs unlocked and slots may go on
        // recording meanwhile.
        for (const Call& c : Calls()) names.push_back(c.slot);
        return names;
    }
    // The calls of one slot, in order.
    std::vector<QVariantList> CallsOf(const std::string& slot) const {
        std::vector<QVariantList> out;
        for (const Call& c : Calls())
            if (c.slot == slot) out.push_back(c.args);
        return out;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.clear();
    }
    // PostMonitorResult's records, in order.
    std::vector<std::pair<int32_t, SSCDetectBack>> MonitorResults() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_monitorResults;
    }

    // IScreenSetupCallback
    CHWParamReceiver* GetRcvParam() override { return Record("GetRcvParam"), &m_rcvParam; }
    // The comma operator records the call first, then yields the address. The object stays the
    // host's, and a test sees the library's changes to it through Config().
    CZk4Config* GetConfig() override { return Record("GetConfig"), &m_config; }
    CProductNameManager* GetProductNameManager() override {
        return Record("GetProductNameManager"), &m_products;
    }
    QString GetLanguageFile() override { return Record("GetLanguageFile"), m_languageFile; }
    int32_t GetScreenCount() override { return Record("GetScreenCount"), int32_t(m_screens.size()); }
    const int32_t* GetScreenRect(int32_t screen) override {
        Record("GetScreenRect", {screen});
        // An index outside SetScreens' list gives null, yet the call is already recorded.
        if (screen < 0 || screen >= int32_t(m_screens.size())) return nullptr;
        const auto& s = m_screens[size_t(screen)];
        // The pointer returned leads into m_rect, which the next call overwrites, so a caller
        // needing two rectangles copies the first. The fifth number is 0.
        m_rect = {s[0], s[1], s[2], s[3], 0};
        return m_rect.data();
    }
    HRESULT SetCurrentScreen(int32_t screen) override { return Answer("SetCurrentScreen", {screen}); }
    HRESULT Reserved7() override { return Answer("Reserved7"); }
    HRESULT AskAdminPassword(int32_t value) override { return Answer("AskAdminPassword", {value}); }
    // Recorded and answered only: m_screens keeps what SetScreens gave it, so GetScreenRect still
    // returns the old rectangle afterwards.
    HRESULT SetScreenRect(int32_t screen, int32_t x, int32_t y, int32_t width, int32_t height) override {
        return Answer("SetScreenRect", {screen, x, y, width, height});
    }
    HRESULT SetScreenCount(int32_t count) override {
        // A count of 0 or less fails with this fixed code whatever answer was scripted; a count of
        // 1 or more gets the scripted one. Neither changes what GetScreenCount returns.
        if (count <= 0) return Record("SetScreenCount", {count}), HRESULT(0xE0830002);
        return Answer("SetScreenCount", {count});
    }
    HRESULT SetScreenLineDir(int32_t screen, int32_t lineDir) override {
        return Answer("SetScreenLineDir", {screen, lineDir});
    }
    HRESULT DetectRcvCards(QObject*) override { return Answer("DetectRcvCards"); }
    HRESULT SetUseNetCard(int32_t use) override { return Answer("SetUseNetCard", {use}); }
    HRESULT SetSendingMode(int32_t mode) override { return Answer("SetSendingMode", {mode}); }
    HRESULT RestartSender(int32_t start) override {
        if (!m_serialPort) return Answer("RestartSender", {start});
        // With a serial port set, a scripted answer is ignored and the engine's own result is
        // returned. The old link and its screens are torn down for any argument, so a second
        // RestartSender(1) is a full restart.
        Record("RestartSender", {start});
        Zk4ClearSendCache();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        if (!start) return S_OK;
        int port = m_serialPort;
        return Zk4SenderStart(ZK4_LINK_SERIAL, &port);
    }
    HRESULT SetNetAdapter(const QString& number, const QString& name, const QString& description) override {
        return Answer("SetNetAdapter", {number, name, description});
    }
    HRESULT FindNetAdapter(const QStringList& names, const QStringList& descriptions,
                           int32_t* index) override {
        Record("FindNetAdapter", {names, descriptions});
        // Both lists must be non-empty and of equal length, otherwise the call fails before the
        // script is consulted and index is left untouched.
        if (names.isEmpty() || names.size() != descriptions.size()) return HRESULT(0x80004005);
        // A negative answer: no adapter reached a card.
        const int64_t found = AnswerValue("FindNetAdapter");
        // The sign is tested on the 64-bit value, so script -1 for a failure: 0x80004005 stored as
        // a positive number counts as an index here. Unscripted, the answer is index 0.
        if (found < 0) return HRESULT(0x80004005);
        if (index) *index = int32_t(found);
        return S_OK;
    }
    HRESULT SetFpsSel(int32_t choice) override { return Answer("SetFpsSel", {choice}); }
    HRESULT SendRcvParam(QObject*, int32_t firstCard, int32_t port, const QString* basicParamFile,
                         int32_t scanMethod, int32_t markedOnly) override {
        // A null file pointer is recorded as an invalid QVariant at index 2, which keeps it
        // distinct from an empty path.
        return Answer("SendRcvParam",
                      {firstCard, port, basicParamFile ? QVariant(*basicParamFile) : QVariant(), scanMethod,
                       markedOnly});
    }
    HRESULT StartCardMapShow(CRcvLayout*) override { return Answer("StartCardMapShow"); }
    HRESULT StopCardMapShow() override { return Answer("StopCardMapShow"); }
    // Purely scripted: it does not follow StartCardMapShow and StopCardMapShow, so a test that
    // wants 1 sets it.
    int32_t IsCardMapShowing() override { return Answer("IsCardMapShowing"); }
    HRESULT StartWizardShow() override {
        // A second start while the thread runs leaves that thread alone. The flag can be reset
        // without m_pullLock because no puller exists at this point. A scripted failure changes
        // only the return value; pulling starts all the same.
        if (m_pullSource && !m_puller.joinable()) {
            m_stopPulling = false;
            m_puller = std::thread([this] { Pull(); });
        }
        return Answer("StartWizardShow");
    }
    HRESULT StopWizardShow() override {
        // Joins the thread before answering, so no frame is added after this slot returns.
        StopPulling();
        return Answer("StopWizardShow");
    }
    intptr_t PostMonitorResult(int32_t port, SSCDetectBack record) override {
        {
            // The record is kept whole for MonitorResults and again as raw bytes in the call's
            // arguments. The lock ends with this block because Answer takes the same non-recursive
            // mutex.
            std::lock_guard<std::mutex> hold(m_lock);
            m_monitorResults.emplace_back(port, record);
        }
        return Answer("PostMonitorResult",
                      {port, QByteArray(reinterpret_cast<const char*>(record.bytes), SSCDetectBack::kSize)});
    }
    HRESULT GetSenderVersion(uint8_t* major, uint8_t* minor) override {
        Record("GetSenderVersion");
        if (major) *major = 1;
        if (minor) *minor = 0;
        return S_OK;
    }
    HRESULT SetNotifyWindow(QObject* window) override {
        // Recorded before the lock is taken, since Record locks m_lock itself. The window appears
        // in the arguments as a plain void pointer.
        Record("SetNotifyWindow", {QVariant::fromValue(static_cast<void*>(window))});
        std::lock_guard<std::mutex> hold(m_lock);
        m_notify = window;
        return S_OK;
    }
    int32_t IsSendWayChoosable() override { return Answer("IsSendWayChoosable"); }
    int32_t IsScanMethodChoosable() override { return Answer("IsScanMethodChoosable"); }
    int32_t GetEditionCode() override { return Answer("GetEditionCode"); }

private:
    void Pull() {
        // Held for the whole loop except while waiting, so StopPulling can set the flag only
        // during a wait and its wake-up cannot be lost.
        std::unique_lock<std::mutex> wait(m_pullLock);
        while (!m_stopPulling) {
            const uint8_t* pixels = nullptr;
            m_pullSource->LockFrame(&pixels);
            // Counted in 32-bit pixels, in 64 bits so that height times width cannot overflow. A
            // null pointer or a zero size still adds an entry, an empty frame.
            const int64_t count = int64_t(m_pullSource->GetHeight()) * m_pullSource->GetWidth();
            std::vector<uint32_t> frame;
            if (pixels && count > 0)
                frame.assign(reinterpret_cast<const uint32_t*>(pixels),
                             reinterpret_cast<const uint32_t*>(pixels) + count);
            // The pixels are copied before the unlock, and m_lock is taken only after it, so the
            // source's lock is never held while waiting for a reader of PulledFrames.
            m_pullSource->UnlockFrame();
            {
                std::lock_guard<std::mutex> hold(m_lock);
                // The oldest frame makes room at 512; at the default 40 ms that is a window of
                // roughly 20 seconds.
                if (m_pulled.size() == kMaxPulled) m_pulled.erase(m_pulled.begin());
                m_pulled.push_back(std::move(frame));
            }
            // The period is a pause after each copy, so frames come slightly further apart than
            // periodMs. A stop ends the pause at once.
            m_pullWake.wait_for(wait, std::chrono::milliseconds(m_pullPeriodMs),
                                [this] { return m_stopPulling; });
        }
    }
    void StopPulling() {
        // Covers a puller never started as well as a repeated stop, such as the destructor after
        // StopWizardShow.
        if (!m_puller.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(m_pullLock);
            m_stopPulling = true;
        }
        m_pullWake.notify_all();
        m_puller.join();
    }
    void Record(const char* slot, QVariantList args = {}) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back({slot, std::move(args)});
    }
    int64_t AnswerValue(const std::string& slot) const {
        auto it = m_answers.find(slot);
        return it == m_answers.end() ? 0 : it->second;
    }
    int32_t Answer(const char* slot, QVariantList args = {}) {
        Record(slot, std::move(args));
        // Narrowed to 32 bits, so an answer scripted as 0x80004005 comes out as the negative
        // HRESULT.
        return int32_t(AnswerValue(slot));
    }

    // The engine's events, on its threads: queued to the notify window's
    // thread as the messages the main program sends (an answer copied, for
    // the window reads it after the engine has moved on).
    static void OnEngineEvent(int code, intptr_t value, intptr_t data) {
        CScreenSetupHost* host = s_current;
        if (!host) return;
        // 0 marks a code without a message. Codes 3 to 7 become 1527 to 1531; a code outside the
        // table, such as 11, is dropped below.
        uint32_t message = 0;
        if (code >= 3 && code <= 7)
            message = 1524 + uint32_t(code);
        else if (code == 8)
            message = 1533;
        else if (code == 9)
            message = 1535;
        else if (code == 10)
            message = 1523;
        else if (code == 12)
            message = 1604;
        if (!message) return;
        QPointer<QObject> window;
        {
            // Copied under the lock because SetNotifyWindow may replace the window on another
            // thread.
            std::lock_guard<std::mutex> hold(host->m_lock);
            window = host->m_notify;
        }
        if (!window) return;
        std::shared_ptr<QByteArray> copy;
        // Only code 7 with a value below 0x10000 and non-null data has its bytes copied; otherwise
        // data travels as the bare number it came as.
        if (code == 7 && value < 0x10000 && data)
            copy = std::make_shared<QByteArray>(reinterpret_cast<const char*>(data), SSCDetectBack::kSize);
        const bool valueOnly = code == 8 || code == 9;
        QObject* target = window.data();
        QMetaObject::invokeMethod(
            target,
            [window, message, value, data, copy, valueOnly] {
                // The window may have been destroyed between queueing and delivery.
                if (!window) return;
                // The lambda owns a share of copy, which keeps this address valid during the Send.
                // Codes 8 and 9 pass 0 in place of their data.
                const intptr_t l = copy        ? reinterpret_cast<intptr_t>(copy->constData())
                                   : valueOnly ? 0
                                               : data;
                lt::MessageBus::Send(window.data(), message, uintptr_t(value), l);
            },
            Qt::QueuedConnection);
    }

    static inline std::atomic<CScreenSetupHost*> s_current{nullptr};

    // Declared before m_config so that it is destroyed after it: the folder is removed once the
    // settings object is gone.
    QTemporaryDir m_folder;
    CZk4Config m_config;
    CHWParamReceiver m_rcvParam;
    CProductNameManager m_products;
    QString m_languageFile;
    std::vector<std::array<int32_t, 4>> m_screens;
    std::array<int32_t, 5> m_rect{};
    std::map<std::string, int64_t> m_answers;
    int m_serialPort = 0;

    // Separate from m_pullLock, which the puller holds while it copies; readers of the records
    // therefore need not wait for a frame.
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    std::vector<std::pair<int32_t, SSCDetectBack>> m_monitorResults;
    QPointer<QObject> m_notify;

    IShowSource* m_pullSource = nullptr;
    int m_pullPeriodMs = 40;
    std::mutex m_pullLock;
    std::condition_variable m_pullWake;
    bool m_stopPulling = false;
    std::thread m_puller;
    std::vector<std::vector<uint32_t>> m_pulled;
};

}  // namespace lt::test
