// Item renderers for tests: the texture holds the item's back colour, and
// every call is logged with the renderer's serial number and frame counter.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "IRBase.h"
#include "itempaint/AudioPlayer.h"
#include "itempaint/ItemPaint.h"
#include "render/RenderCallbacks.h"
#include "showmodel/PrjNode.h"

namespace lt::testing {

struct SRenderCall {
    int serial = 0;
    QString item;
    std::string op;  // "Create", "Load", "Play", "Prepare", "Render", "Skip", "Stop", "Close", "Destroy"
    int frame = 0;   // the renderer's frame counter when called
    int startFrame = 0;
};

class CallLog {
public:
    static CallLog& Instance();
    void Add(SRenderCall call);
    std::vector<SRenderCall> Take();
    size_t Size();
    void Clear();
    // Runs in every Create, on the creating thread, after it is logged; a
    // failure it returns is what Create returns.
    void SetCreateHook(std::function<HRESULT(const QString& item)> hook);
    HRESULT RunCreateHook(const QString& item);

private:
    std::mutex m_hookMutex;
    std::function<HRESULT(const QString&)> m_hook;
    std::mutex m_mutex;
    std::vector<SRenderCall> m_calls;
};

class CTestRender : public CIRBase {
public:
    CTestRender();
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Load() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT PrepareFrame() override;
    HRESULT SkipFrame() override;
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    HRESULT Close() override;
    int serial() const { return m_serial; }
    // A still picture, as the picture renderer is.
    void SetContentStatic(int32_t v) { m_contentStatic = v; }

protected:
    ~CTestRender() override;
    void Log(const char* op);
    lt::ComPtr<IItem> m_item;
    int m_serial;
    int m_startFrame = 0;
};

// Registers CTestRender for kinds 2 and 3 while it lives.
class TestRenderRows {
public:
    TestRenderRows();
    ~TestRenderRows();

private:
    ItemPaintMaker m_old2, m_old3;
};

// Keeps what the renderers told it.
class CRecordingRecorder final : public IRenderRecorder {
public:
    HRESULT RecordPlayStart(const GUID* id, const SYSTEMTIME*, const SYSTEMTIME*, int32_t,
                            const char16_t* name, int32_t, int32_t, const char16_t* fullName) override;
    HRESULT RecordPlayStop(const GUID* id, const SYSTEMTIME*) override;
    std::vector<QString> starts;  // item name, full name
    std::vector<QString> fullNames;
    int stops = 0;
};

// What the fake audio players were asked, over all of them.
struct SPlayerCounts {
    int made = 0, opens = 0, starts = 0, pauses = 0, stops = 0, restarts = 0, volumes = 0;
    float volume = 0;
    SAudioPlayParam opened;
};

// A player that only counts; opening a file that does not exist fails as a
// real player's would.
class CFakeAudioPlayer final : public CAudioPlayer {
public:
    static SPlayerCounts& Counts();
    HRESULT Start() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT SetVolume(float volume) override;
    HRESULT Restart() override;

protected:
    HRESULT OpenFile(const SAudioPlayParam& param) override;
};

// Puts the fake players into the audio factory while it lives, with the
// counts cleared.
class FakeAudioPlayers {
public:
    FakeAudioPlayers();
    ~FakeAudioPlayers();

private:
    AudioPlayerFactory m_old;
};

}  // namespace lt::testing
