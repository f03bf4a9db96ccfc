#include "HueTuneCallbacker.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "CardOperations.h"
#include "DaemonLink.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "lt/endian.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/ChipBrightness.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using lt::maintenance::ProtocolPause;
using lt::screensetup::kMsgEvent9;

namespace {
constexpr int kTuneBufferBytes = 16384;
constexpr int kDaemonKindCalibration = 15;

QByteArray CoefFile(const char* extension) {
    return QFile::encodeName(GetModuleFolder() +
                             QStringLiteral("%1.%2").arg(1).arg(QLatin1String(extension)));
}

// The card's rectangle inside a set of width x height; empty when outside.
bool ClipToSet(const CRcvCardInfo& card, int width, int height, int& w, int& h) {
    const int64_t right = std::min<int64_t>(int64_t(card.GetX()) + card.GetWidth(), width);
    const int64_t bottom = std::min<int64_t>(int64_t(card.GetY()) + card.GetHeight(), height);
    w = int(std::max<int64_t>(right - std::max(card.GetX(), 0), 0));
    h = int(std::max<int64_t>(bottom - std::max(card.GetY(), 0), 0));
    return card.GetX() >= 0 && card.GetY() >= 0 && w > 0 && h > 0;
}
}  // namespace

CCalibrationMsgWnd::CCalibrationMsgWnd(CHueTuneCallbacker& owner) : m_owner(owner) {
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t l) -> intptr_t {
        if (message != kMsgEvent9) return 0;
        const uint32_t window = m_owner.DaemonWindow();
        if (!window) return 0;
        QByteArray block(26, '\0');
        auto* bytes = reinterpret_cast<uint8_t*>(block.data());
        std::memcpy(bytes + 2, &m_owner.ControllerGuid(), 16);
        lt::WriteLE32(bytes + 18, uint32_t(w));
        lt::WriteLE32(bytes + 22, uint32_t(l));
        SendDaemonBlock(kDaemonKindCalibration, &block, window);
        return 0;
    });
}

CCalibrationMsgWnd::~CCalibrationMsgWnd() {
    lt::MessageBus::Forget(this);
}

CHueTuneCallbacker::CHueTuneCallbacker(CMainDialog& main, CZk4Config& config)
    : m_main(main), m_config(config) {}

CHueTuneCallbacker::~CHueTuneCallbacker() {
    CloseMsgWindow();
}

int CHueTuneCallbacker::CoefByteCount(int width, int height) {
    const int64_t bytes = int64_t(std::max(width, 0)) * std::max(height, 0) * 4;
    return int(std::min<int64_t>(bytes, kCoefBytesCap));
}

int CHueTuneCallbacker::ChromaByteCount(int width, int height, bool halfSize) {
    const int64_t bytes = int64_t(std::max(width, 0)) * std::max(height, 0) * 36;
    return int(std::min<int64_t>(bytes, halfSize ? kChromaHalfBytesCap : kChromaBytesCap));
}

void CHueTuneCallbacker::LoadCoefFiles() {
    const RECT r = m_config.GetScreenRect(0);
    const int width = r.right - r.left, height = r.bottom - r.top;
    m_coef.ChangeWidthHeight(width, height);
    m_chroma.ChangeWidthHeight(width, height);
    CHueTuneCoef coef;
    if (LT_SUCCEEDED(coef.LoadFromFile(CoefFile("ccc").constData()))) m_coef.ImportFrom(coef, 0, 0);
    CChromaCorrectCoef chroma;
    if (LT_SUCCEEDED(chroma.LoadFromFile(CoefFile("chcc").constData()))) m_chroma.ImportFrom(chroma, 0, 0);
}

void CHueTuneCallbacker::SaveCoefFiles() {
    m_coef.SaveToFile(CoefFile("ccc").constData());
    m_chroma.SaveToFile(CoefFile("chcc").constData());
}

int CHueTuneCallbacker::CreateMsgWindow() {
    if (!m_msgWnd) m_msgWnd = std::make_unique<CCalibrationMsgWnd>(*this);
    return 1;
}

void CHueTuneCallbacker::CloseMsgWindow() {
    if (m_msgWnd && output::SenderNotifyWindow() == m_msgWnd.get()) output::SetSenderNotifyWindow(&m_main);
    m_msgWnd.reset();
}

HRESULT CHueTuneCallbacker::StartShowSource() {
    const HueTuneEntries& entries = HueTuneEntryPoints();
    IShowSource* source = nullptr;
    if (!entries.getShowSource || LT_FAILED(entries.getShowSource(&source)) || !source || !m_main.Playback())
        return E_FAIL;
    return m_main.Playback()->BeginCalibrationShow(source);
}

HRESULT CHueTuneCallbacker::StopShowSource() {
    if (!m_main.Playback()) return E_FAIL;
    m_main.Playback()->EndCalibrationShow();
    return S_OK;
}

HRESULT CHueTuneCallbacker::GetCorrectCoef(CHueTuneCoef** out) {
    if (!out) return 0xE0830002;
    *out = &m_coef;
    return S_OK;
}

HRESULT CHueTuneCallbacker::GetChromaCoef(CChromaCorrectCoef** out) {
    if (!out) return 0xE0830002;
    *out = &m_chroma;
    return S_OK;
}

bool CHueTuneCallbacker::SenderRuns() {
    if (Zk4IsSenderRunning(255) == S_OK) return true;
    lt::ui::MessageByKey(m_config.IsUseSendCard() ? QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail2")
                                                  : QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail"));
    return false;
}

namespace {
// Each card of the screen (or only the one asked for) gets its part of
// the set, cut at its place; add queues it for the engine.
template <class Set, class Add>
void AddCardParts(const CScrnInfo& screen, const Set& set, uint16_t card, Add add) {
    for (int i = 0; i < screen.GetRcvCardCount(); ++i) {
        const CRcvCardInfo* info = screen.GetRcvCardInfo(i);
        if (card != lt::huetune::kAllCards && info->GetIndex() != card) continue;
        int w = 0, h = 0;
        if (!ClipToSet(*info, set.GetWidth(), set.GetHeight(), w, h)) continue;
        Set part;
        part.ChangeWidthHeight(w, h);
        part.ImportFrom(set, info->GetX(), info->GetY());
        add(info->GetIndex(), part, w, h);
    }
}
}  // namespace

HRESULT CHueTuneCallbacker::WriteCoefToRcvCard(QWidget* window, uint16_t card, int32_t port) {
    if (!SenderRuns()) return E_FAIL;
    output::SetSenderNotifyWindow(window);
    HRESULT hr = Zk4ClearCCCoefData();
    if (LT_FAILED(hr)) return hr;
    const CHueTuneCoef copy = m_coef;
    AddCardParts(m_screen, copy, card, [](int index, CHueTuneCoef& part, int w, int h) {
        Zk4AddCCCoef(index, part.Get4BytesCoef(), CoefByteCount(w, h));
    });
    hr = RunAside([port] { return Zk4WriteCCCoefToRcvCard(port); });
    if (LT_FAILED(hr)) return hr;
    Zk4ClearCCCoefData();
    return S_OK;
}

HRESULT CHueTuneCallbacker::WriteChromaCoefToRcvCard(QWidget* window, uint16_t card, int32_t port,
                                                     int32_t halfSize) {
    if (!SenderRuns()) return E_FAIL;
    output::SetSenderNotifyWindow(window);
    HRESULT hr = Zk4ClearChromaCCoefData();
    if (LT_FAILED(hr)) return hr;
    const CChromaCorrectCoef copy = m_chroma;
    AddCardParts(m_screen, copy, card, [halfSize](int index, CChromaCorrectCoef& part, int w, int h) {
        Zk4AddChromaCCoef8(index, part.GetParamBuf(0, 0), ChromaByteCount(w, h, halfSize != 0), halfSize);
    });
    hr = RunAside([port] { return Zk4WriteChromaCCoefToRcvCard(port); });
    if (LT_FAILED(hr)) return hr;
    Zk4ClearChromaCCoefData();
    return S_OK;
}

HRESULT CHueTuneCallbacker::WriteCoefToModules(QWidget* window, int32_t port) {
    if (!SenderRuns()) return E_FAIL;
    output::SetSenderNotifyWindow(window);
    const HRESULT hr = RunAside([port] { return Zk4WriteCCCoefToRcvCardMoudle(port); });
    if (LT_SUCCEEDED(hr)) Zk4ClearCCCoefData();
    return hr;
}

HRESULT CHueTuneCallbacker::WriteChromaCoefToModules(QWidget* window, int32_t port) {
    if (!SenderRuns()) return E_FAIL;
    output::SetSenderNotifyWindow(window);
    const HRESULT hr = RunAside([port] { return Zk4WriteChromaCCoefToRcvCardMoudle(port); });
    if (LT_SUCCEEDED(hr)) Zk4ClearChromaCCoefData();
    return hr;
}

HRESULT CHueTuneCallbacker::WriteChipCurrentTune(QWidget* window, int32_t port) {
    CHWParamReceiver* params = m_screen.GetHwParamReceiver();
    const CHWParamRcvGeneral* general = params ? params->GetParamGeneral() : nullptr;
    if (!general || general->GetChipType() != 21) return E_FAIL;
    if (!general->IsSwapOneOneCorresponding()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_Is_Swap_One_One_Corresponding"), QMessageBox::Critical);
        return E_FAIL;
    }
    QObject* to = window;
    auto report = [to](uintptr_t value) { lt::MessageBus::Send(to, kMsgEvent9, value, 0); };
    CScrnChipBrightness chips;
    const SChipCustom custom = general->GetChipCustom();
    chips.SetGlobalCurrent(custom.bytes[3], custom.bytes[5], custom.bytes[7]);
    const HRESULT init = chips.Init(general, &m_screen, &m_chroma);
    if (LT_FAILED(init)) {
        lt::MessageBus::Post(to, kMsgEvent9, 512, 0);
        return init;
    }
    chips.CalAverage();
    const int cards = chips.GetRcvCount();
    std::vector<std::vector<uint8_t>> buffers;
    buffers.resize(size_t(cards));
    int longest = 0;
    for (int j = 0; j < cards; ++j) {
        buffers[size_t(j)].assign(kTuneBufferBytes, 0);
        int length = kTuneBufferBytes;
        if (LT_FAILED(chips.GetCurrentTuneBuffer(j, buffers[size_t(j)].data(), length)) || length < 0)
            length = 0;
        length = std::min(length, kTuneBufferBytes);
        // Beyond its own table a card's pages are written as erased flash.
        std::fill(buffers[size_t(j)].begin() + length, buffers[size_t(j)].end(), uint8_t(0xFF));
        longest = std::max(longest, length);
    }
    if (longest == 0) return E_FAIL;

    const int sectors = (longest + 4095) / 4096;
    const int pages = (longest + 255) / 256;
    const double total = double(pages) * (cards + 100) + double(sectors) * 1000;
    double done = 0;
    auto percent = [&] { return uintptr_t(std::lround(done * 100.0 / total)); };
    report(0);
    Zk4SetBlockFlags(int(0xFFFFFFFF));
    auto fail = [&](HRESULT hr) {
        Zk4SetBlockFlags(0);
        report(lt::huetune::kCoefFailed);
        return hr;
    };
    for (int s = 0; s < sectors; ++s) {
        const HRESULT hr = RunAside(
            [&] { return Zk4ClearFlashSector4KB(port, lt::huetune::kAllCards, kTuneBlock, s * 16); });
        if (LT_FAILED(hr)) return fail(hr);
        for (int k = 0; k < 10; ++k) {
            RunAside([] {
                ProtocolPause(100);
                return S_OK;
            });
            done += 100;
            report(percent());
        }
    }
    for (int i = 0; i < pages; ++i) {
        for (int j = 0; j < cards; ++j) {
            const int card = chips.GetRcv(j)->GetCardIndex();
            const uint8_t* page = buffers[size_t(j)].data() + size_t(i) * 256;
            const HRESULT hr = RunAside([&] {
                const HRESULT written = Zk4Write256BytesToFlash(port, card, kTuneBlock, i, page);
                ProtocolPause(1);
                return written;
            });
            if (LT_FAILED(hr)) return fail(hr);
            done += 1;
        }
        RunAside([] {
            ProtocolPause(100);
            return S_OK;
        });
        done += 100;
        report(percent());
    }
    Zk4SetBlockFlags(0);
    report(100);
    RunAside([port] {
        ProtocolPause(100);
        return Zk4LoadRcvCurrent(port);
    });
    report(lt::huetune::kCoefDone);
    return init;
}

HRESULT CHueTuneCallbacker::LoadRcvCoef(int32_t port) {
    Zk4LoadRcvCCCoef(port);
    return S_OK;
}

HRESULT CHueTuneCallbacker::LoadRcvChromaCoef(int32_t port) {
    Zk4LoadRcvChromaCCoef(port);
    return S_OK;
}

int32_t CHueTuneCallbacker::GetManualCorrectionMode() {
    CHWParamReceiver* params = m_screen.GetHwParamReceiver();
    return params ? params->GetParamGeneral()->IsEnableHueTune() : 0;
}

int32_t CHueTuneCallbacker::GetChromaCalibrationMode() {
    CHWParamReceiver* params = m_screen.GetHwParamReceiver();
    return params ? params->GetParamGeneral()->IsEnableChromaCorrect() : 0;
}

HRESULT CHueTuneCallbacker::GetConfig(CZk4Config** out) {
    if (!out) return 0xE0830002;
    *out = &m_config;
    return S_OK;
}

HRESULT CHueTuneCallbacker::ShowCorrectCoef(const void*, int32_t) {
    if (const uint8_t* coef = m_coef.Get4BytesCoef()) Zk4SendScreenCorrectCoef(1, coef);
    return S_OK;
}

QString CHueTuneCallbacker::GetLanguagePath() {
    return lt::ui::LanguageFilePath();
}

HRESULT CHueTuneCallbacker::GetScreenInfo(CScrnInfo** out) {
    if (!out) return 0xE0830002;
    *out = &m_screen;
    return S_OK;
}

}  // namespace lt::shell
