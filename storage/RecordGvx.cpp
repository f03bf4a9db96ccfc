/*
 * Checks a chosen frame file on the interface thread, then plays it into the writer from a reader
 * thread. OnChoose reads only the header, OnSend runs the checks and makes the writer, and OnBegin
 * opens the file again, begins the writer and starts the reader. While it runs, the reader works
 * on m_file, m_buffer and m_display, and queues progress and failure back to the interface thread.
 * It has to end before the writer is released; EndRecording keeps that order.
 */
#include "RecordGvx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "ltplatform/sync/Sync.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4controls/TimeEdit.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/Zk4Storage.h"

namespace lt::storage {

namespace {

constexpr char kGvxFilter[] = "GVX File(*.gvx)|*.gvx|All File(*.*)|*.*||";

// Hands the edit back, so that the call can be nested in Numbered.
QLineEdit* ReadOnly(QLineEdit* edit) {
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CRecordGvx::CRecordGvx(IZk4StorageCallbacker* callback, CScrnInfo* screen, QWidget* parent)
    : CRecorderBase(5009, callback, screen, parent) {
    setWindowTitle(QStringLiteral("Record a frame file"));
    m_screenWidth = screen->GetWidth();
    m_screenHeight = screen->GetHeight();
    MakeSharedControls(1735, 5046, 5004);

    auto* grid = new QGridLayout(this);
    auto* fileGroup = Numbered(new QGroupBox(QStringLiteral("Frame file"), this), 5057);
    auto* fileGrid = new QGridLayout(fileGroup);
    auto row = [&](QGridLayout* g, int r, int labelId, const char* label, QWidget* field) {
        g->addWidget(Numbered(new QLabel(QString::fromLatin1(label), this), labelId), r, 0);
        g->addWidget(field, r, 1);
    };
    m_pathEdit = Numbered(ReadOnly(new QLineEdit(this)), 5042);
    auto* choose = Numbered(new QPushButton(QStringLiteral("..."), this), 5041);
    row(fileGrid, 0, 5048, "File", m_pathEdit);
    fileGrid->addWidget(choose, 0, 2);
    m_capacityEdit = Numbered(ReadOnly(new QLineEdit(this)), 5043);
    row(fileGrid, 1, 5049, "Capacity (pictures)", m_capacityEdit);
    m_widthEdit = Numbered(ReadOnly(new QLineEdit(this)), 5051);
    row(fileGrid, 2, 5053, "Width", m_widthEdit);
    m_heightEdit = Numbered(ReadOnly(new QLineEdit(this)), 5052);
    row(fileGrid, 3, 5054, "Height", m_heightEdit);
    m_countEdit = Numbered(ReadOnly(new QLineEdit(this)), 5056);
    row(fileGrid, 4, 5055, "Pictures", m_countEdit);
    m_timeEdit = Numbered(new CTimeEdit(1, 0, this), 5044);
    m_timeEdit->setReadOnly(true);
    row(fileGrid, 5, 5050, "Play time", m_timeEdit);
    grid->addWidget(fileGroup, 0, 0, 1, 3);

    auto* offsetGroup = Numbered(new QGroupBox(QStringLiteral("Offset"), this), 5061);
    auto* offsetGrid = new QGridLayout(offsetGroup);
    m_rightEdit = Numbered(new QLineEdit(QStringLiteral("0"), this), 5060);
    row(offsetGrid, 0, 5059, "Right", m_rightEdit);
    m_downEdit = Numbered(new QLineEdit(QStringLiteral("0"), this), 5045);
    row(offsetGrid, 1, 5058, "Down", m_downEdit);
    grid->addWidget(offsetGroup, 1, 0, 1, 3);

    LayOutShared(grid, 2);

    connect(choose, &QPushButton::clicked, this, [this] { OnChoose(); });
    connect(m_send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
    // A text that is no 32-bit number keeps the previous offset.
    auto offset = [](int32_t& target) {
        // The reference is to a member of the dialog, and the connection has the dialog as its
        // context, so the two end together.
        return [&target](const QString& text) {
            bool ok = false;
            const int value = text.trimmed().toInt(&ok);
            if (ok) target = value;
        };
    };
    connect(m_rightEdit, &QLineEdit::textChanged, this, offset(m_right));
    connect(m_downEdit, &QLineEdit::textChanged, this, offset(m_down));

    InitShared(Zk4IsSenderRunning(1) == 0);
    m_capacityEdit->setText(QString::number(m_capacity));
    m_countEdit->setText(QStringLiteral("0"));
    m_timeEdit->SetTotalInMS(0);
    m_display.Create(nullptr, m_screenWidth, m_screenHeight);
}

CRecordGvx::~CRecordGvx() {
    m_callback->SetRecordWnd(nullptr);
    m_callback->LeaveRecordMode();
    // Ends the reader while the whole dialog still exists, because its thread calls back into it.
    EndRecording();
}

void CRecordGvx::OnChoose() {
    IHostPrompter* prompter = GetHostPrompter();
    // The reader thread of a running recording reads this file and buffer.
    if (!prompter || HasWriter()) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QString::fromLatin1(kGvxFilter);
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    m_path = chosen.front();
    m_chosen = true;
    m_file.reset();
    m_buffer = {};
    // Only the header is read here; the read buffer waits until the size is
    // known to be the screen's.
    m_head = SGVXHead();
    auto file = std::make_unique<CGVXFile>();
    // When either step fails, m_head stays as default-made, so ShowFile does not show the values
    // of the file chosen before.
    if (LT_SUCCEEDED(file->Init(m_path, m_screenWidth, m_screenHeight, 0)) &&
        LT_SUCCEEDED(file->OpenForRead()))
        m_head = file->GetHeader();
    m_file = std::move(file);
    ShowFile();
}

void CRecordGvx::ShowFile() {
    m_pathEdit->setText(m_path);
    m_widthEdit->setText(QString::number(m_head.width));
    m_heightEdit->setText(QString::number(m_head.height));
    m_countEdit->setText(QString::number(m_head.frameCount));
    // 10000 file units make a millisecond: a total of 25000000 shows as 2500 ms.
    m_timeEdit->SetTotalInMS(int64_t(m_head.totalDuration / 10000));
}

// A check that fails returns before anything has started. The picture size is compared before the
// erase is decided, so a file that does not fit the screen is turned away first. OnBegin needs the
// writer, so it comes last.
void CRecordGvx::OnSend() {
    if (!m_chosen) return Message("Zk4Storage_RecordGvx_Sel_Gvx");
    // The file may have gone since it was chosen.
    if (!QFileInfo(m_path).isFile()) return Message("Zk4Storage_RecordGvx_No_Gvx");
    if (m_head.frameCount == 0) return Message("ZK4STORAGE_COMMEN_NOCONTENT");
    if (!EnsureNetCard(1)) return;
    if (!WithinCapacity(m_head.frameCount)) return;
    if (m_head.width != m_screenWidth || m_head.height != m_screenHeight)
        return Message("Zk4Storage_RecordGvx_Send_Failed");
    if (!EraseAgreed()) return;
    if (!MakeWriter(m_right, m_down)) return;
    SetButtonsRecording();
    OnBegin();
}

HRESULT CRecordGvx::OnBegin() {
    if (!HasWriter() || !m_display.GetBmpBits()) return S_OK;
    // An earlier reader has to be gone before the file and the buffer it uses are replaced.
    m_reader.End();
    m_file = std::make_unique<CGVXFile>();
    if (LT_SUCCEEDED(m_file->Init(m_path, m_screenWidth, m_screenHeight, 1))) m_file->OpenForRead();
    // Four bytes a pixel: a screen of 128 x 64 takes 32768 bytes. The factors are widened first,
    // so the product is not formed in 32 bits.
    m_buffer.assign(size_t(m_screenWidth) * size_t(m_screenHeight) * 4, 0);
    m_callback->EnterRecordMode();
    const HRESULT hr = Writer()->Begin(m_head.frameCount);
    if (LT_FAILED(hr)) {
        Message("ZK4STORAGE_VideoPic_SendError1");
        ReleaseWriter();
        SetButtonsIdle();
        return hr;
    }
    // Started after the writer's Begin, because the thread may deliver its first picture at once.
    m_reader.Begin(0);
    return hr;
}

// Delivers pictures until a stop, the announced count or a failed read. Each of these three leaves
// the loop and still reaches OnEnd; only a first picture that is unreadable or of the wrong size
// skips it.
uint32_t CRecordGvx::CReader::ThreadProc() {
    CRecordGvx* owner = m_owner;
    std::vector<uint8_t>& buffer = owner->m_buffer;
    uint64_t duration = 0;
    // The first read takes the size from the file as it is now; pictures of
    // another size than the one checked at the send are no frames of this
    // screen.
    const SGVXHead& head = owner->m_file->GetHeader();
    if (LT_FAILED(owner->m_file->ReadPicture(0, &duration, buffer.data(), buffer.size())) ||
        head.width != owner->m_head.width || head.height != owner->m_head.height) {
        // OnNothingRead shows a message and ends this very reader, so it has to run on the
        // interface thread. With the dialog as context, Qt drops the call if the dialog is
        // destroyed first.
        QMetaObject::invokeMethod(
            owner, [owner] { owner->OnNothingRead(); }, Qt::QueuedConnection);
        return 1;
    }
    const uint64_t bytes = uint64_t(owner->m_screenWidth) * uint64_t(owner->m_screenHeight) * 4;
    // The sum stays in file units and is divided only when passed on, so rounding does not pile
    // up: pictures of 166667 units start at 0, 16 and 33 ms, where adding rounded durations would
    // put the third at 32.
    uint64_t running = 0;
    int32_t index = 0;
    // The erase and the capacity were checked for the pictures the chosen
    // file announced; the file opened at the send may hold more.
    const uint32_t announced = owner->m_head.frameCount;
    while (!StopEvent()->IsSet()) {
        owner->OnFrame(index, buffer.data(), bytes, int64_t(running / 10000), uint32_t(duration / 10000));
        running += duration;
        // The index counts from 0: with 3 pictures announced, the loop ends after index 2.
        if (uint32_t(index) + 1 >= announced) break;
        // A file with fewer pictures than announced ends here, and the recording is closed with
        // those already written.
        if (LT_FAILED(owner->m_file->ReadNextPicture2(&duration, buffer.data(), buffer.size()))) break;
        ++index;
    }
    owner->OnEnd();
    return 0;
}

HRESULT CRecordGvx::OnFrame(int32_t index, const uint8_t* bits, uint64_t bytes, int64_t timeMs,
                            uint32_t durationMs) {
    const uint32_t count = m_head.frameCount;
    // Rounded to the nearest percent from the index before this picture is counted: the first of 4
    // gives 0, the last (600 + 4) / 8 = 75. A count of 0 gives 0 instead of a division by zero.
    const int percent = count ? int((uint64_t(index) * 200 + count) / (uint64_t(count) * 2)) : 0;
    // Widgets belong to the interface thread, so the bar is set there by a queued call.
    QMetaObject::invokeMethod(
        this, [this, percent] { SetProgress(percent); }, Qt::QueuedConnection);
    const HRESULT hr = Writer()->Frame(bits, bytes, timeMs, durationMs);

    QWindow* window = nullptr;
    // The writer already has the picture; without a window only its display is skipped.
    if (LT_SUCCEEDED(m_callback->GetScreenWnd(&window)) && window) {
        // Limits the copy to what the bitmap holds.
        const size_t size =
            std::min<size_t>(bytes, size_t(m_display.GetStride()) * size_t(m_display.GetHeight()));
        std::memcpy(m_display.GetBmpBits(), bits, size);
        // This image only wraps the bitmap's memory. The event gets a deep copy, because the next
        // picture may overwrite the bitmap while the event still waits in the window's queue.
        const QImage shown(m_display.GetBmpBits(), m_display.GetWidth(), m_display.GetHeight(),
                           m_display.GetStride(), QImage::Format_RGB32);
        QCoreApplication::postEvent(window,
                                    new CStorageFrameEvent(shown.copy(0, 0, m_head.width, m_head.height)));
    }
    return hr;
}

HRESULT CRecordGvx::OnEnd() {
    m_callback->LeaveRecordMode();
    // The writer is closed but not released: it stays until OnSendOver, a stop or the destructor.
    return Writer()->End();
}

void CRecordGvx::OnNothingRead() {
    // A stop may have released the writer before this queued call arrived; then nothing is left to
    // report.
    if (!HasWriter()) return;
    Message("ZK4STORAGE_VideoPic_SendError1");
    EndRecording();
    m_callback->LeaveRecordMode();
    SetButtonsIdle();
}

void CRecordGvx::OnSendOver(bool pagesDropped) {
    Message(pagesDropped ? "ZK4STORAGE_VideoPic_SendError1" : "ZK4STORAGE_COMMEN_SendOver");
    SetButtonsIdle();
    EndRecording();
}

void CRecordGvx::OnStop() {
    SetButtonsIdle();
    EndRecording();
}

void CRecordGvx::EndRecording() {
    // The reader goes first: it calls the writer.
    m_reader.End();
    ReleaseWriter();
}

}  // namespace lt::storage
