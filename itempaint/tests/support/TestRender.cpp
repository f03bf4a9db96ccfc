#include "TestRender.h"

#include <atomic>

#include <QtCore/QFileInfo>

namespace lt::testing {

namespace {
// Numbers the renderers from 1, so log entries of two renderers for the same item can be told
// apart.
std::atomic<int> g_serial{0};
}

CallLog& CallLog::Instance() {
    static CallLog log;
    return log;
}
void CallLog::SetCreateHook(std::function<HRESULT(const QString&)> hook) {
    std::lock_guard lock(m_hookMutex);
    m_hook = std::move(hook);
}

HRESULT CallLog::RunCreateHook(const QString& item) {
    // The hook is copied under the lock and called outside it. It may therefore block, or set
    // another hook, without a deadlock on the mutex, which is not recursive.
    std::function<HRESULT(const QString&)> hook;
    {
        std::lock_guard lock(m_hookMutex);
        hook = m_hook;
    }
    return hook ? hook(item) : S_OK;
}

void CallLog::Add(SRenderCall call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}
std::vector<SRenderCall> CallLog::Take() {
    std::lock_guard lock(m_mutex);
    // Hands over the entries and empties the log under one lock, so a call logged meanwhile ends
    // up in this batch or the next and is not lost.
    return std::exchange(m_calls, {});
}
size_t CallLog::Size() {
    std::lock_guard lock(m_mutex);
    return m_calls.size();
}
void CallLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

CTestRender::CTestRender() : m_serial(++g_serial) {}

CTestRender::~CTestRender() {
    // After Close the item is gone, so this entry has an empty name and is matched by its serial.
    Log("Destroy");
}

void CTestRender::Log(const char* op) {
    CallLog::Instance().Add(
        {m_serial, m_item ? m_item->GetName() : QString(), op, FrameCounter(), m_startFrame});
}

HRESULT CTestRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                            float frameInterval, int32_t startFrame, int32_t reserved1,
                            const QString& basePath, int32_t reserved2) {
    // Set before the base runs, so the log entry names the item even when creation fails.
    m_item = lt::ComPtr<IItem>(item);
    m_startFrame = startFrame;
    const HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    Log("Create");
    if (LT_FAILED(hr)) return hr;
    // Runs after the base has succeeded, letting a test delay or refuse the creation of a chosen
    // item by name.
    if (const HRESULT hook = CallLog::Instance().RunCreateHook(m_item ? m_item->GetName() : QString());
        LT_FAILED(hook))
        return hook;
    m_contentWidth = rect.width();
    m_contentHeight = rect.height();
    SetTextureSize();
    return hr;
}

HRESULT CTestRender::Load() {
    Log("Load");
    HRESULT hr = CreateTexture();
    if (LT_FAILED(hr)) return hr;
    lt::gfx::LockedRect lr;
    hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const uint32_t colour = m_item->GetBackColor();
    for (int y = 0; y < m_textureHeight; ++y) {
        // The pitch is in bytes, so the row is found through a byte pointer before the cast. The
        // whole texture is filled, including any part beyond the content.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
        for (int x = 0; x < m_textureWidth; ++x) row[x] = colour;
    }
    return m_texture->UnlockRect(0);
}

HRESULT CTestRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    // The case before Create and after Close.
    if (!m_item) return E_FAIL;
    return m_item.CopyTo(item);
}

HRESULT CTestRender::Play() {
    Log("Play");
    return CIRBase::Play();
}
HRESULT CTestRender::Stop() {
    Log("Stop");
    return CIRBase::Stop();
}
HRESULT CTestRender::PrepareFrame() {
    Log("Prepare");
    return CIRBase::PrepareFrame();
}
HRESULT CTestRender::SkipFrame() {
    Log("Skip");
    return CIRBase::SkipFrame();
}
HRESULT CTestRender::RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) {
    Log("Render");
    return CIRBase::RenderRect(rect, list, flags);
}
HRESULT CTestRender::Close() {
    Log("Close");
    // Logged before the item is released, so the entry still has its name. The base's result is
    // dropped and Close reports success.
    CIRBase::Close();
    m_item = nullptr;
    return S_OK;
}

namespace {
CIRBase* MakeTestRender() {
    return new CTestRender;
}
}  // namespace

TestRenderRows::TestRenderRows()
    : m_old2(SetItemPaintMaker(2, MakeTestRender)), m_old3(SetItemPaintMaker(3, MakeTestRender)) {}

// Puts back the makers found at construction, so nested instances must end in reverse order.
TestRenderRows::~TestRenderRows() {
    SetItemPaintMaker(2, m_old2);
    SetItemPaintMaker(3, m_old3);
}

HRESULT CRecordingRecorder::RecordPlayStart(const GUID*, const SYSTEMTIME*, const SYSTEMTIME*, int32_t,
                                            const char16_t* name, int32_t, int32_t,
                                            const char16_t* fullName) {
    // A null name is stored as an empty string, so both lists grow together and equal positions
    // belong to the same start.
    starts.push_back(name ? QString::fromUtf16(name) : QString());
    fullNames.push_back(fullName ? QString::fromUtf16(fullName) : QString());
    return S_OK;
}

HRESULT CRecordingRecorder::RecordPlayStop(const GUID*, const SYSTEMTIME*) {
    ++stops;
    return S_OK;
}

SPlayerCounts& CFakeAudioPlayer::Counts() {
    // One set of counts for all players, so a test can read them without holding a player.
    static SPlayerCounts counts;
    return counts;
}
HRESULT CFakeAudioPlayer::OpenFile(const SAudioPlayParam& param) {
    // Counted and stored before the file is checked, so failed attempts show up too.
    ++Counts().opens;
    Counts().opened = param;
    return QFileInfo(param.path).isFile() ? S_OK : E_FAIL;
}
HRESULT CFakeAudioPlayer::Start() {
    ++Counts().starts;
    return S_OK;
}
HRESULT CFakeAudioPlayer::Pause() {
    ++Counts().pauses;
    return S_OK;
}
HRESULT CFakeAudioPlayer::Stop() {
    ++Counts().stops;
    return S_OK;
}
HRESULT CFakeAudioPlayer::SetVolume(float volume) {
    ++Counts().volumes;
    Counts().volume = volume;
    return S_OK;
}
HRESULT CFakeAudioPlayer::Restart() {
    ++Counts().restarts;
    return S_OK;
}

FakeAudioPlayers::FakeAudioPlayers()
    : m_old(SetAudioPlayerFactory([]() -> CAudioPlayer* {
          ++CFakeAudioPlayer::Counts().made;
          return new CFakeAudioPlayer;
      })) {
    // Clears what an earlier test left behind, since the counts are static.
    CFakeAudioPlayer::Counts() = {};
}

FakeAudioPlayers::~FakeAudioPlayers() {
    SetAudioPlayerFactory(m_old);
}

}  // namespace lt::testing
