#include "RecordProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

#include "LibraryState.h"
#include "Messages.h"
#include "showmodel/PrjNode.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/TimeEdit.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage {

namespace {

constexpr int kAnyLink = 255;
constexpr int kAdapter = 1;

int Percent(int64_t part, int64_t whole) {
    return int((part * 200 + whole) / (whole * 2));
}

}  // namespace

CRecordProgramDlg::CRecordProgramDlg(IZk4StorageCallbacker* callback, CScrnInfo* screen, IProgram* program,
                                     QWidget* parent)
    : CRecorderBase(340, callback, screen, parent), m_program(program) {
    setWindowTitle(QStringLiteral("Record the program"));
    m_frameCount = program->GetFrameCount(FrameInterval());
    MakeSharedControls(1735, 1739, 1092);

    auto* grid = new QGridLayout(this);
    m_longestEdit = Numbered(new CTimeEdit(1, 0, this), 1741);
    m_longestEdit->setReadOnly(true);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Longest program"), this), 1740), 0, 0);
    grid->addWidget(m_longestEdit, 0, 1, 1, 2);
    m_durationEdit = Numbered(new CTimeEdit(1, 0, this), 1737);
    m_durationEdit->setReadOnly(true);
    grid->addWidget(Numbered(new QLabel(QStringLiteral("Program time"), this), 1736), 1, 0);
    grid->addWidget(m_durationEdit, 1, 1, 1, 2);
    LayOutShared(grid, 2);
    connect(m_send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });

    InitShared(Zk4IsSenderRunning(kAnyLink) == 0);
    // On the adapter already: nothing for the box to switch.
    m_netBox->setVisible(Zk4IsSenderRunning(kAdapter) != 0);
    m_longestEdit->SetTotalInMS(int64_t(double(m_capacity) * double(FrameInterval())));
    m_durationEdit->SetTotalInMS(program->GetDuration());
}

CRecordProgramDlg::~CRecordProgramDlg() {
    m_callback->SetRecordWnd(nullptr);
    StopEngine();
    ReleaseWriter();
}

HRESULT CRecordProgramDlg::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return HRESULT(0xE0830004);
}

void CRecordProgramDlg::OnSend() {
    if (m_frameCount <= 0) return Message("ZK4STORAGE_COMMEN_NOCONTENT");
    if (!EnsureNetCard(kAnyLink)) return;
    if (!WithinCapacity(uint64_t(m_frameCount))) return;
    if (!EraseAgreed()) return;
    if (!MakeWriter(0, 0)) return;
    SetButtonsRecording();
    m_callback->EnterRecordMode();
    if (!StartEngine()) {
        // Nothing would ever end a recording without an engine.
        Message("ZK4STORAGE_VideoPic_SendError1");
        BackToIdle();
    }
}

bool CRecordProgramDlg::StartEngine() {
    if (!m_engine) {
        QWindow* window = nullptr;
        m_callback->GetScreenWnd(&window);
        lt::ComPtr<IRenderEngine> engine;
        if (LT_FAILED(CreateProgramRenderEngine(engine.Put(), m_program.Get(), m_screen->GetIndex(), nullptr,
                                                window, 0, FrameInterval(), nullptr, 0, 0, nullptr, nullptr)))
            return false;
        lt::ComPtr<IScrnBufProvider> provider = engine.As<IScrnBufProvider>();
        if (!provider) return false;
        provider->SetReceiver(this);
        provider->EnableBuffer(1);
        m_engine = std::move(engine);
    }
    return LT_SUCCEEDED(m_engine->Play());
}

void CRecordProgramDlg::StopEngine() {
    if (m_engine) {
        if (lt::ComPtr<IScrnBufProvider> provider = m_engine.As<IScrnBufProvider>()) {
            provider->EnableBuffer(0);
            // An engine destroyed during its run still ends it at the
            // receiver; a stopped recording writes no header pages.
            provider->SetReceiver(nullptr);
        }
        m_engine.Reset();
    }
    m_callback->LeaveRecordMode();
}

void CRecordProgramDlg::BackToIdle() {
    StopEngine();
    ReleaseWriter();
    SetButtonsIdle();
}

HRESULT CRecordProgramDlg::OnBegin() {
    IStorageWriter* writer = Writer();
    if (!writer) return S_FALSE;
    m_received = 0;
    const HRESULT hr = writer->Begin(uint32_t(m_frameCount));
    if (LT_FAILED(hr)) MessageBus::Post(this, kMsgStorageBeginFailed, 0, 0);
    return hr;
}

HRESULT CRecordProgramDlg::OnFrame(int32_t, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                                   int32_t durationMs) {
    IStorageWriter* writer = Writer();
    if (!writer) {
        // Previewing: every screen gets the frame, only the recorded one its
        // pixels.
        HRESULT hr = S_FALSE;
        const int32_t own = m_screen->GetIndex();
        for (int32_t s = 0; s < m_screen->GetTotalScrnCount(); ++s)
            hr = s == own ? m_callback->ShowScreenFrame(s, pixels, byteCount, timeMs, durationMs)
                          : m_callback->ShowScreenFrame(s, nullptr, 0, timeMs, durationMs);
        return hr;
    }
    const int32_t received = ++m_received;
    if (m_frameCount > 0)
        MessageBus::Post(this, kMsgStorageProgress, uintptr_t(Percent(received, m_frameCount)), 0);
    return writer->Frame(pixels, uint64_t(std::max(byteCount, 0)), timeMs, uint32_t(durationMs));
}

HRESULT CRecordProgramDlg::OnEnd() {
    IStorageWriter* writer = Writer();
    return writer ? writer->End() : S_FALSE;
}

void CRecordProgramDlg::OnSendOver(bool pagesDropped) {
    Message(pagesDropped ? "ZK4STORAGE_VideoPic_SendError1" : "ZK4STORAGE_COMMEN_SendOver");
    BackToIdle();
}

void CRecordProgramDlg::OnBeginFailedMessage() {
    // Posted from the render thread: a stop may have come first.
    if (!HasWriter()) return;
    Message("ZK4STORAGE_VideoPic_SendError1");
    BackToIdle();
}

void CRecordProgramDlg::OnStop() {
    BackToIdle();
}

}  // namespace lt::storage
