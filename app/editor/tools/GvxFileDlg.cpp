/*
 * Records a program into a gvx file by letting a render engine play it and writing each picture it
 * delivers. SetProgram must come before Start, which asks for the path, opens the file, creates
 * the engine and registers the dialog as its receiver. OnFrame then writes the pictures, while
 * progress and the end are queued to the dialog's event loop. A set m_engine means a recording is
 * running; finishing, cancelling, failing and destruction all go through Detach.
 */
#include "ltapp/editor/tools/GvxFileDlg.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/ErrorDesp.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {

CGvxFileDlg::CGvxFileDlg(QWidget* owner, float framePeriodMs)
    : QDialog(owner), m_owner(owner), m_framePeriodMs(framePeriodMs) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_progress = new QProgressBar(this);
    m_start = new QPushButton(this);
    m_cancelButton = new QPushButton(this);
    lt::ui::SetControlId(m_progress, kProgress);
    lt::ui::SetControlId(m_start, kStart);
    lt::ui::SetControlId(m_cancelButton, kCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_progress);
    column->addLayout(buttons);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancelButton->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
}

CGvxFileDlg::~CGvxFileDlg() {
    // The engine calls into this object: it goes first.
    Detach();
}

void CGvxFileDlg::SetProgram(int32_t screenIndex, QWindow* screenWnd, IProgram* program, int32_t width,
                             int32_t height) {
    m_screenIndex = screenIndex;
    m_screenWnd = screenWnd;
    m_program = lt::ComPtr<IProgram>(program);
    m_width = width;
    m_height = height;
    // The count depends on the frame period given to the constructor and is the basis of the
    // percentage. Without a program it is 0, and Start returns at once.
    m_frameCount = program ? program->GetFrameCount(m_framePeriodMs) : 0;
}

void CGvxFileDlg::Start() {
    if (m_engine || !m_program) return;
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kSave;
    request.name = QStringLiteral("new");
    request.defaultExtension = QStringLiteral("gvx");
    request.filter = QStringLiteral("gvx Files (*.gvx)|*.gvx|All Files (*.*)|*.*||");
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;

    m_start->setEnabled(false);
    m_cancelButton->setEnabled(true);
    // Playback lets go of the screen window.
    if (m_owner) MessageBus::Send(m_owner, lt::output::kMsgCommand, uintptr_t(kStopCommand), 0);
    m_received = 0;
    // The file is open before the engine exists, since pictures can arrive as soon as it plays.
    // BeginWrite runs only if Init succeeded, and a failure of either goes to Fail, which enables
    // the Start button again.
    HRESULT hr = m_file.Init(chosen.front(), m_width, m_height, 0);
    if (LT_SUCCEEDED(hr)) hr = m_file.BeginWrite();
    if (LT_FAILED(hr)) return Fail(hr);

    hr = CreateProgramRenderEngine(m_engine.Put(), m_program.Get(), m_screenIndex, nullptr, m_screenWnd, 0,
                                   m_framePeriodMs, nullptr, 0, 0, nullptr, nullptr);
    // Without an engine nothing more happens; Cancel brings the dialog back.
    if (LT_FAILED(hr) || !m_engine) {
        m_engine = nullptr;
        return;
    }
    lt::ComPtr<IScrnBufProvider> provider;
    if (LT_SUCCEEDED(m_engine->QueryInterface(IID_IScrnBufProvider, provider.PutVoid())) && provider) {
        // The receiver is set before Play so that the first picture is not missed.
        provider->SetReceiver(this);
        provider->EnableBuffer(1);
    }
    m_engine->Play();
    m_progress->setValue(0);
}

// Clears the receiver before releasing the engine, so the engine is not left with a pointer to
// this dialog. Without an engine it does nothing, so callers need not check.
void CGvxFileDlg::Detach() {
    if (!m_engine) return;
    lt::ComPtr<IScrnBufProvider> provider;
    if (LT_SUCCEEDED(m_engine->QueryInterface(IID_IScrnBufProvider, provider.PutVoid())) && provider) {
        provider->SetReceiver(nullptr);
        provider->EnableBuffer(0);
    }
    m_engine = nullptr;
}

void CGvxFileDlg::Cancel() {
    // Off the engine first: an end raised while it closes finishes nothing.
    // The recording is dropped; the chosen path keeps what it held.
    Detach();
    m_start->setEnabled(true);
    m_cancelButton->setEnabled(false);
    m_progress->setValue(0);
    lt::ui::MessageByKey(QStringLiteral("VezodedOr4_GvxFileDlg_ConvertEnd"), QMessageBox::Information);
}

void CGvxFileDlg::Fail(HRESULT status) {
    Detach();
    m_start->setEnabled(true);
    m_cancelButton->setEnabled(false);
    QString key = QStringLiteral("VezodedOr4_GvxFileDlg_ConvertFailed");
    GetErrorDesp(status, key);
    lt::ui::MessageByKey(key, QMessageBox::Warning);
}

HRESULT CGvxFileDlg::OnFrame(int32_t, const uint8_t* pixels, int32_t byteCount, int32_t, int32_t durationMs) {
    // The count is copied into the queued call, so each call shows its own number even if more
    // pictures have come in since.
    const int32_t received = ++m_received;
    QMetaObject::invokeMethod(
        this, [this, received] { ShowProgress(received); }, Qt::QueuedConnection);
    if (!pixels || byteCount <= 0) return E_FAIL;
    // One millisecond is 10000 units of 100 ns, so 40 ms becomes 400000. The value is widened
    // before multiplying, because a signed 32-bit product would overflow above 214748 ms.
    return m_file.WritePicture(pixels, size_t(byteCount), uint64_t(durationMs) * 10000u);
}

// Finish releases the engine, so it is queued: run right here, it would do that from inside the
// engine's own call.
HRESULT CGvxFileDlg::OnEnd() {
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
    return S_OK;
}

void CGvxFileDlg::ShowProgress(int32_t received) {
    if (m_frameCount <= 0) return;
    // 50 of 400 pictures is 12.5, rounded to 13. If more pictures come than were counted, the bar
    // stays at 100.
    const int percent = int(std::lround(double(received) * 100.0 / m_frameCount));
    m_progress->setValue(std::clamp(percent, 0, 100));
}

void CGvxFileDlg::Finish() {
    if (!m_engine) return;  // cancelled meanwhile
    // Detached before the file is completed, so that no further picture is sent to it. If
    // completing fails, the Detach in Fail finds no engine and does nothing.
    Detach();
    const HRESULT hr = m_file.FinishWrite();
    if (LT_FAILED(hr)) return Fail(hr);
    m_start->setEnabled(true);
    m_cancelButton->setEnabled(false);
    lt::ui::MessageByKey(QStringLiteral("VezodedOr4_GvxFileDlg_ConvertEnd"), QMessageBox::Information);
}

}  // namespace lt::editor
