/*
 * Gives the storage recorder its view of the running program. SetScreenInfo picks the screen, and
 * the getters then answer from that copy and the program found with it. Recording mode, the sender
 * and incoming frames are passed on to the playback control, while windows and the project are
 * looked up through the host's functions at each call.
 */
#include "StorageCallbacker.h"

#include "MainDialogPlayback.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/serial/SerialPort.h"
#include "showmodel/PrjNode.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
using output::PlaybackValues;

// config and playback are kept as references and must outlive this object. The empty screen record
// made here lets the getters work before SetScreenInfo is called.
CZk4StorageCallbacker::CZk4StorageCallbacker(CZk4Config& config, CPlaybackControl& playback, SHost host)
    : m_config(config),
      m_playback(playback),
      m_host(std::move(host)),
      m_screen(std::make_unique<CScrnInfo>()) {}

CZk4StorageCallbacker::~CZk4StorageCallbacker() = default;

void CZk4StorageCallbacker::SetScreenInfo(const CScrnInfo& info) {
    *m_screen = info;
    // The program follows the screen: a screen without one records nothing
    // rather than the program of the screen chosen before.
    lt::ComPtr<IProgram> program;
    // program stays null when there is no project, the index is out of range or a call fails, and
    // the assignment at the end then clears the former program.
    IProject* project = m_host.project ? m_host.project() : nullptr;
    const int32_t index = info.GetIndex();
    if (project && index >= 0 && index < project->GetProgramCount()) {
        lt::ComPtr<IProgram> node;
        if (LT_SUCCEEDED(project->GetProgram(node.Put(), index)) && node)
            node->QueryInterface(IID_IProgram, program.PutVoid());
    }
    m_program = std::move(program);
}

int32_t CZk4StorageCallbacker::EnterRecordMode() {
    // Only S_OK itself counts as entered; another success code answers 1 as well.
    return m_playback.BeginStorageShow() == S_OK ? 0 : 1;
}

int32_t CZk4StorageCallbacker::LeaveRecordMode() {
    if (m_playback.ShowMode() != output::kShowStorage) return 1;
    // The mode is set back before StartPlayback, so playback starts with it already in place.
    PlaybackValues().showMode = output::kShowPlayback;
    m_playback.StartPlayback(false);
    return 0;
}

HRESULT CZk4StorageCallbacker::GetScreenWnd(QWindow** window) {
    // Only a null out pointer is an error. A screen without a window gives S_OK and null, so the
    // caller must test the pointer.
    if (!window) return lt::E_PARAM;
    *window = m_host.screenWnd ? m_host.screenWnd(m_screen->GetIndex()) : nullptr;
    return S_OK;
}

HRESULT CZk4StorageCallbacker::GetProgram(IProgram** program) {
    // The temporary copy adds a reference and Detach hands it to the caller, who must release it.
    // The result may be null.
    if (!program) return lt::E_PARAM;
    *program = lt::ComPtr<IProgram>(m_program).Detach();
    return S_OK;
}

HRESULT CZk4StorageCallbacker::GetScreenInfo(CScrnInfo** info) {
    // The pointer is lent, not given: the record stays owned here, and a later SetScreenInfo
    // changes it in place.
    if (!info) return lt::E_PARAM;
    *info = m_screen.get();
    return S_OK;
}

HRESULT CZk4StorageCallbacker::SetUseNetCard(int32_t on) {
    // The setting is stored before the restart and stays stored even when the restart fails.
    m_config.SetUseNetCard(on);
    return m_playback.RestartSender();
}

HRESULT CZk4StorageCallbacker::ShowScreenFrame(int32_t screen, const uint8_t* pixels, int32_t byteCount,
                                               int32_t timeMs, int32_t durationMs) {
    // Null pixels are accepted only together with a count of 0.
    if (byteCount < 0 || (!pixels && byteCount != 0)) return lt::E_PARAM;
    const HRESULT hr = m_playback.Receiver().OnFrame(screen, pixels, byteCount, timeMs, durationMs);
    // The receiver gets frames of every screen; a window is filled directly only for screens other
    // than the recorded one. The result is the receiver's alone.
    if (screen != m_screen->GetIndex() && m_host.screenWnd)
        if (output::CScreenWnd* window = m_host.screenWnd(screen)) window->SetFrameBits(pixels, byteCount);
    return hr;
}

int32_t CZk4StorageCallbacker::HasRcvCards() {
    return m_screen->GetRcvCardCount() > 0 ? 1 : 0;
}

QString CZk4StorageCallbacker::GetLanguagePath() {
    return GetLanguageFilePath();
}

float CZk4StorageCallbacker::GetFrameInterval() {
    return PlaybackValues().framePeriodMs;
}

HRESULT CSerialPortCreator::CreateSerialPort(ISerialPort** port) {
    if (!port) return lt::E_PARAM;
    *port = lt::serial::GetNormalSerialPort();
    return S_OK;
}

}  // namespace lt::shell
