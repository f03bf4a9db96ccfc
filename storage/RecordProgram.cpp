/*
 * Records a program by letting a render engine play it into this dialog, which is the engine's
 * frame receiver. OnSend runs the checks, makes the writer and starts the engine; the frames then
 * reach the inherited handlers, which pass them to the writer. EndRecording and the destructor
 * both stop the engine before they release the writer, since the render thread uses it. Each
 * recording gets a new engine.
 */
#include "RecordProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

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

}  // namespace

CRecordProgramDlg::CRecordProgramDlg(IZk4StorageCallbacker* callback, CScrnInfo* screen, IProgram* program,
                                     QWidget* parent)
    : CFrameRecorder(340, callback, screen, parent), m_program(program) {
    setWindowTitle(QStringLiteral("Record the program"));
    // Counted once, at the interval in force when the dialog is made. The capacity check uses this
    // number, and OnBegin gets the same one through FramesToRecord.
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
    // Capacity times interval: 1500 pictures at 40.0 ms give 60000 ms.
    m_longestEdit->SetTotalInMS(int64_t(double(m_capacity) * double(FrameInterval())));
    m_durationEdit->SetTotalInMS(program->GetDuration());
}

CRecordProgramDlg::~CRecordProgramDlg() {
    m_callback->SetRecordWnd(nullptr);
    StopEngine();
    ReleaseWriter();
}

void CRecordProgramDlg::OnSend() {
    if (m_frameCount <= 0) return Message("ZK4STORAGE_COMMEN_NOCONTENT");
    if (!EnsureNetCard(kAnyLink)) return;
    if (!WithinCapacity(uint64_t(m_frameCount))) return;
    if (!EraseAgreed()) return;
    // The writer has to exist before the engine plays; without one, OnFrame would treat the frames
    // as a preview.
    if (!MakeWriter(0, 0)) return;
    SetButtonsRecording();
    m_callback->EnterRecordMode();
    if (!StartEngine()) {
        // Nothing would ever end a recording without an engine.
        Message("ZK4STORAGE_VideoPic_SendError1");
        EndRecording();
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
        // Receiver and buffer are set before Play, so the first frame already arrives here.
        provider->SetReceiver(this);
        provider->EnableBuffer(1);
        // Kept only once it is fully connected: a failure above releases the engine and leaves
        // m_engine empty.
        m_engine = std::move(engine);
    }
    return LT_SUCCEEDED(m_engine->Play());
}

// Works without an engine too, as after a failed start, and leaves the record mode in either case.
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

int32_t CRecordProgramDlg::FramesToRecord() {
    return m_frameCount;
}

void CRecordProgramDlg::EndRecording() {
    StopEngine();
    ReleaseWriter();
    SetButtonsIdle();
}

}  // namespace lt::storage
