// CRenderManager: one record per program of the open project, each bound to
// the screen window of its index; fills the records with what the chosen
// node shows and runs the programs render engine over all of them.
// CRenderRecorder: the play recorder every engine gets, which records nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lt/unknown.h"
#include "render/IRenderEngine.h"
#include "showmodel/PrjNode.h"

class CZk4Config;

namespace lt::output {

class CScreenWnd;

// Sent to the main window after an engine was made: attach the preview windows.
constexpr uint32_t kMsgAttachPreviews = 1549;

class CRenderRecorder final : public IRenderRecorder {
public:
    static CRenderRecorder& Instance();
    // E_FAIL: nothing is recorded.
    HRESULT RecordPlayStart(const GUID*, const SYSTEMTIME*, const SYSTEMTIME*, int32_t, const char16_t*,
                            int32_t, int32_t, const char16_t*) override;
    HRESULT RecordPlayStop(const GUID*, const SYSTEMTIME*) override;

private:
    std::mutex m_lock;  // engine threads call in concurrently
};

using EngineFactory =
    std::function<HRESULT(IRenderEngine** out, int32_t count, const SProgramRenderInfo* programs,
                          uint32_t flags, float framePeriodMs, const char16_t* workPath, int32_t loop,
                          int32_t realTime, IRenderCallBacker* callback, IRenderRecorder* recorder)>;

class CRenderManager {
public:
    // The settings are read on the UI thread at each call; mainWindow gets
    // message 1549 after each engine was made.
    CRenderManager(CZk4Config& config, QObject* mainWindow);
    virtual ~CRenderManager();
    CRenderManager(const CRenderManager&) = delete;
    CRenderManager& operator=(const CRenderManager&) = delete;

    // Tests stand in for the engine.
    void SetEngineFactory(EngineFactory factory) { m_factory = std::move(factory); }

    virtual HRESULT SetCallBacker(IRenderCallBacker* callback);
    // 0xE0830002 when the window count differs from the program count (the
    // old records stay).
    HRESULT SetProject(IProject* project, const std::vector<CScreenWnd*>& windows);
    // 1 without records; 0 for no node; 0xE0830001 for a node of no known
    // type; else the start's status. The frames go to receiver unless a
    // sending card takes the picture.
    HRESULT PrepareNode(IPrjNode* node, IScrnBufReciever* receiver);
    HRESULT Start();
    HRESULT Stop();
    // The regular files the set project's pages and items name, as full
    // paths, each once.
    QStringList MediaPaths() const;
    // Opens those files on a worker, then runs then on context's thread (not
    // at all once context is gone). A file on a mount that stalls holds the
    // worker instead of the window, and the build that follows finds the file
    // answering.
    void OpenMediaThen(QObject* context, std::function<void()> then) const;
    HRESULT SetFlags(uint32_t set, uint32_t clear);
    void ClearPrograms();

    // The folder files of the project are relative to (its file's folder);
    // empty: the current folder.
    void SetWorkPath(const QString& folder) { m_workPath = folder.toStdU16String(); }
    // A page node plays its content (true) or shows its region layout.
    void SetPagePlay(bool play) { m_pagePlay = play; }
    IRenderEngine* Engine() const { return m_engine.Get(); }
    uint32_t Flags() const { return m_flags; }
    int32_t CurrentNodeType() const { return m_nodeType; }
    int32_t RecordCount() const { return int32_t(m_records.size()); }
    IProgram* RecordProgram(int32_t index) const;

private:
    struct SRecord {
        SProgramRenderInfo info;
        lt::ComPtr<IProgram> program;  // info.program points at it
    };
    void ApplySizingFrameRule();
    HRESULT BuildPage(int32_t type, IPrjNode* node);
    lt::ComPtr<IItem> NameItem(IRegion* region);
    SRecord* RecordOfProgram(IPrjNode* node);

    CZk4Config& m_config;
    QObject* m_mainWindow;
    EngineFactory m_factory;
    lt::ComPtr<IProject> m_project;
    int32_t m_nodeType = 0;
    std::vector<SRecord> m_records;
    lt::ComPtr<IRenderEngine> m_engine;
    uint32_t m_flags = 0;
    bool m_pagePlay = false;
    std::u16string m_workPath;
    IRenderCallBacker* m_callback = nullptr;
};

}  // namespace lt::output
