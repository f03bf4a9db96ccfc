/*
 * Feeds the screens' render engine from a project. SetProject gives each program a record with a
 * working copy and an output window; PrepareNode stops the engine, fills those copies according to
 * the kind of node to be shown, and starts a new engine on them. Flags are kept here as well as in
 * the engine, so they can be set while none runs. Separately, the media walk lists the project's
 * files, and a worker thread opens them before a continuation is posted. SetProject has to come
 * first: without records PrepareNode does nothing.
 */
#include "ltapp/output/RenderManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <memory>
#include <thread>

#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::output {

namespace {
constexpr uint32_t kFlagSizingFrame = RenderFlags::Pass1;
constexpr uint32_t kFlagTableCloth = RenderFlags::Placeholder;
constexpr uint32_t kFlagPlayLog = RenderFlags::Pass16;
constexpr int32_t kForever = 0x7FFFFFFF;
constexpr int32_t kNameItemMs = 100000;
}  // namespace

// The function-local static is built on first use and lives until program exit, so the address
// Start hands to the engine stays valid after this manager is gone.
CRenderRecorder& CRenderRecorder::Instance() {
    static CRenderRecorder recorder;
    return recorder;
}

HRESULT CRenderRecorder::RecordPlayStart(const GUID*, const SYSTEMTIME*, const SYSTEMTIME*, int32_t,
                                         const char16_t*, int32_t, int32_t, const char16_t*) {
    std::lock_guard<std::mutex> g(m_lock);
    return E_FAIL;
}

HRESULT CRenderRecorder::RecordPlayStop(const GUID*, const SYSTEMTIME*) {
    std::lock_guard<std::mutex> g(m_lock);
    return E_FAIL;
}

CRenderManager::CRenderManager(CZk4Config& config, QObject* mainWindow)
    : m_config(config), m_mainWindow(mainWindow), m_factory(&CreateProgramsRenderEngine) {}

CRenderManager::~CRenderManager() {
    ClearPrograms();
    m_engine = nullptr;
    m_project = nullptr;
}

HRESULT CRenderManager::SetCallBacker(IRenderCallBacker* callback) {
    m_callback = callback;
    return S_OK;
}

// Gives a borrowed pointer: the record keeps the reference, and preparing a project node can
// replace the program behind it. An index out of range gives null.
IProgram* CRenderManager::RecordProgram(int32_t index) const {
    if (index < 0 || size_t(index) >= m_records.size()) return nullptr;
    return m_records[size_t(index)].program.Get();
}

void CRenderManager::ClearPrograms() {
    m_records.clear();
}

// Windows pair with programs by index, so both counts must match; a null project counts as zero
// programs and needs an empty list.
HRESULT CRenderManager::SetProject(IProject* project, const std::vector<CScreenWnd*>& windows) {
    m_project = lt::ComPtr<IProject>(project);
    const int32_t count = project ? project->GetProgramCount() : 0;
    if (int32_t(windows.size()) != count) return E_PARAM;
    ClearPrograms();
    const std::u16string placeholder =
        (GetProgramFolder() + QStringLiteral("Language/back.bmp")).toStdU16String();
    m_records.resize(size_t(count));
    for (int32_t j = 0; j < count; ++j) {
        SRecord& r = m_records[size_t(j)];
        lt::ComPtr<IProgram> source;
        project->GetProgram(source.Put(), j);
        // The record gets its own program, so BuildPage can strip and refill pages without
        // touching the project's. If the source can't be read, the new program keeps its initial
        // state.
        if (LT_SUCCEEDED(Prj_CreateProgram(r.program.Put())) && r.program) {
            if (source) r.program->AssignFrom(source.Get());
            r.program->SetParent(project);
        }
        r.info.index = j;
        r.info.outputWnd = windows[size_t(j)];
        // A plain pointer beside the counted one in r.program; whoever replaces that program must
        // update both, as PrepareNode does.
        r.info.program = r.program.Get();
        const size_t n = std::min(placeholder.size(), std::size(r.info.backPicture) - 1);
        std::copy_n(placeholder.begin(), n, r.info.backPicture);
    }
    if (m_config.IsShowTableCloth())
        SetFlags(kFlagTableCloth, 0);
    else
        SetFlags(0, kFlagTableCloth);
    return S_OK;
}

// Bits are set before they are cleared, so a bit in both masks ends up off: flags 1, set 2, clear
// 3 gives (1 | 2) & ~3 = 0. Without an engine the result waits in m_flags until Start passes it
// on.
HRESULT CRenderManager::SetFlags(uint32_t set, uint32_t clear) {
    m_flags = (m_flags | set) & ~clear;
    return m_engine ? m_engine->SetFlags(set, clear) : S_OK;
}

void CRenderManager::ApplySizingFrameRule() {
    if (m_config.IsShowSizingFrame())
        SetFlags(kFlagSizingFrame, kFlagPlayLog);
    else
        SetFlags(0, kFlagSizingFrame | kFlagPlayLog);
}

// Creates the engine if there is none, then plays. With one present the records aren't read again,
// so changed content needs Stop first.
HRESULT CRenderManager::Start() {
    if (!m_engine) {
        std::vector<SProgramRenderInfo> infos;
        infos.reserve(m_records.size());
        for (const auto& r : m_records) infos.push_back(r.info);
        // A local copy, so DesktopCopy isn't remembered in m_flags and the play mode is asked
        // again for the next engine.
        uint32_t flags = m_flags;
        if (m_config.GetPlayMode(0) == 3) flags |= RenderFlags::DesktopCopy;
        lt::ComPtr<IRenderEngine> engine;
        const HRESULT hr = m_factory(engine.Put(), int32_t(infos.size()), infos.data(), flags,
                                     PlaybackValues().framePeriodMs.load(),
                                     m_workPath.empty() ? nullptr : m_workPath.c_str(), 1, 1, m_callback,
                                     &CRenderRecorder::Instance());
        if (LT_FAILED(hr)) return hr;
        if (!engine) return E_FAIL;
        m_engine = std::move(engine);
        if (m_mainWindow) MessageBus::Send(m_mainWindow, kMsgAttachPreviews, 0, 0);
    }
    return m_engine->Play();
}

HRESULT CRenderManager::Stop() {
    if (!m_engine) return S_OK;
    // The interface pointers end with their if statements. That matters, as a reference still held
    // here would keep the engine alive past the reset below.
    if (auto provider = m_engine.As<IScrnBufProvider>()) provider->EnableBuffer(0);
    if (auto previews = m_engine.As<IPreviewWnd>()) previews->RemoveAllPreviewWnds();
    m_engine = nullptr;  // the engine stops with its last reference
    return S_OK;
}

// Collects page backgrounds, background audio and the files of region items, each path once and in
// the order first met. A part that can't be fetched is skipped, and the walk goes on with the
// next.
QStringList CRenderManager::MediaPaths() const {
    QStringList paths;
    if (!m_project) return paths;
    const QString base = m_workPath.empty() ? QDir::currentPath() : QString::fromStdU16String(m_workPath);
    QSet<QString> seen;
    auto add = [&](IFileSource* source) {
        if (!source) return;
        const QString path = source->GetFullPath(base);
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            paths << path;
        }
    };
    for (int32_t p = 0; p < m_project->GetProgramCount(); ++p) {
        lt::ComPtr<IProgram> program;
        if (LT_FAILED(m_project->GetProgram(program.Put(), p)) || !program) continue;
        for (int32_t g = 0; g < program->GetPageCount(); ++g) {
            lt::ComPtr<IPage> page;
            if (LT_FAILED(program->GetPage(page.Put(), g)) || !page) continue;
            lt::ComPtr<IFileSource> background, audioFile;
            if (LT_SUCCEEDED(page->GetBgFile(background.Put()))) add(background.Get());
            lt::ComPtr<IAudio> audio;
            if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio &&
                LT_SUCCEEDED(audio->GetFileSource(audioFile.Put())))
                add(audioFile.Get());
            for (int32_t r = 0; r < page->GetRegionCount(); ++r) {
                lt::ComPtr<IRegion> region;
                if (LT_FAILED(page->GetRegion(region.Put(), r)) || !region) continue;
                for (int32_t i = 0; i < region->GetItemCount(); ++i) {
                    lt::ComPtr<IItem> item;
                    lt::ComPtr<IFileItem> file;
                    lt::ComPtr<IFileSource> source;
                    if (LT_SUCCEEDED(region->GetItem(item.Put(), i)) && item &&
                        LT_SUCCEEDED(item->QueryInterface(IID_IFileItem, file.PutVoid())) && file &&
                        LT_SUCCEEDED(file->GetFileSource(source.Put())))
                        add(source.Get());
                }
            }
        }
    }
    return paths;
}

// MediaPaths runs on the calling thread while the capture is set up, so the worker gets plain
// strings and doesn't touch the project. Files that can't be opened are passed over, and the
// continuation is posted even for an empty list.
void CRenderManager::OpenMediaThen(QObject* context, std::function<void()> then) const {
    // The worker may outlive context: it posts only while context is there.
    struct SWait {
        std::mutex lock;
        QObject* target = nullptr;
    };
    auto wait = std::make_shared<SWait>();
    wait->target = context;
    QObject::connect(context, &QObject::destroyed, [wait] {
        std::lock_guard g(wait->lock);
        wait->target = nullptr;
    });
    // Detached: an open that never returns must not hold the program's end.
    std::thread([wait, paths = MediaPaths(), then = std::move(then)]() mutable {
        for (const QString& path : paths) {
            // Non-blocking, so a pipe's open returns; only a regular file is read.
            const int fd =
                ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) continue;
            struct stat st {};
            char block[4096];
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)!::read(fd, block, sizeof block);
            ::close(fd);
        }
        // The lock is held across the post, so context can't finish its destruction between the
        // test and the call; an event still queued when context dies is discarded by Qt.
        std::lock_guard g(wait->lock);
        if (wait->target) QMetaObject::invokeMethod(wait->target, std::move(then), Qt::QueuedConnection);
    }).detach();
}

CRenderManager::SRecord* CRenderManager::RecordOfProgram(IPrjNode* node) {
    lt::ComPtr<IProgram> program;
    if (LT_FAILED(Node_GetProgram(node, program.Put())) || !program) return nullptr;
    // Matching goes by id because the records hold copies, whose addresses differ from those of
    // the project's programs.
    const GUID id = program->GetId();
    for (auto& r : m_records)
        if (r.program && r.program->GetId() == id) return &r;
    return nullptr;
}

lt::ComPtr<IItem> CRenderManager::NameItem(IRegion* region) {
    lt::ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_SINGLELINETEXT)) || !item) return nullptr;
    if (m_config.IsPagePreviewFillBlue()) {
        item->SetBackColor(0xFF0000FF);
        item->SetAlpha(0.5f);
    }
    if (auto text = item.As<ISingleLineText>()) text->SetText(region->GetName());
    item->ClearEffects();
    item->SetDuration(kNameItemMs);
    return item;
}

// A copy of the region's properties holding one item, added to the page with
// the given layer.
static lt::ComPtr<IRegion> AddRegionCopy(IPage* page, IRegion* source, IItem* item, int32_t layer) {
    lt::ComPtr<IRegion> region;
    if (LT_FAILED(Prj_CreateRegion(region.Put())) || !region) return nullptr;
    region->AssignFrom(source);
    if (item) region->AddItem(item);
    page->AddRegion(region.Get(), 0);
    region->SetLayer(layer);
    return region;
}

// Empties the programs of all records, then puts one page into the record whose program holds the
// node; the other screens stay blank. A page node becomes a full clone or a layout of region
// names, depending on m_pagePlay; a region node becomes its name in place, and an item node is
// cloned into a copy of its region. A program node leaves everything empty.
HRESULT CRenderManager::BuildPage(int32_t type, IPrjNode* node) {
    for (auto& r : m_records)
        if (r.program) r.program->RemoveAllPages();
    if (type == PRJ_NODE_PROGRAM) {
        SetFlags(0, kFlagSizingFrame | kFlagPlayLog);
        return S_OK;
    }
    SRecord* record = RecordOfProgram(node);
    if (!record || !record->program) return S_OK;  // a node of another project: screens stay empty
    lt::ComPtr<IPage> page;
    if (type == PRJ_NODE_PAGE) {
        lt::ComPtr<IPage> source;
        node->QueryInterface(IID_IPage, source.PutVoid());
        if (!source) return E_UNKNOWN;
        if (m_pagePlay) {
            // The clone brings the page's real content, and this path returns before
            // ApplySizingFrameRule, so the sizing frame stays off whatever the setting.
            if (LT_FAILED(source->Clone(IID_IPage, page.PutVoid())) || !page) return E_FAIL;
            page->SetLoopType(0);
            page->SetAppointDuration(kForever);
            record->program->AddPage(page.Get());
            SetFlags(0, kFlagSizingFrame | kFlagPlayLog);
            return S_OK;
        }
        // The region layout: one name item per region.
        if (LT_FAILED(Prj_CreatePage(page.Put())) || !page) return E_FAIL;
        page->AssignFrom(source.Get());
        for (int32_t k = 0; k < source->GetRegionCount(); ++k) {
            lt::ComPtr<IRegion> region;
            if (LT_FAILED(source->GetRegion(region.Put(), k)) || !region) continue;
            auto name = NameItem(region.Get());
            AddRegionCopy(page.Get(), region.Get(), name.Get(), region->GetLayer());
        }
    } else {
        // A region, or an item in a copy of its region.
        lt::ComPtr<IRegion> sourceRegion;
        lt::ComPtr<IItem> clone;
        if (type == PRJ_NODE_REGION) {
            node->QueryInterface(IID_IRegion, sourceRegion.PutVoid());
        } else {
            Node_GetRegion(node, sourceRegion.Put());
            node->Clone(IID_IItem, clone.PutVoid());
            if (!clone) return E_FAIL;
        }
        lt::ComPtr<IPage> sourcePage;
        if (!sourceRegion || LT_FAILED(Node_GetPage(node, sourcePage.Put())) || !sourcePage) return E_UNKNOWN;
        if (LT_FAILED(Prj_CreatePage(page.Put())) || !page) return E_FAIL;
        page->AssignFrom(sourcePage.Get());
        page->ClearBgAudio();
        lt::ComPtr<IProgram> sourceProgram;
        if (LT_SUCCEEDED(Node_GetProgram(node, sourceProgram.Put())) && sourceProgram)
            record->program->AssignFrom(sourceProgram.Get());
        if (type == PRJ_NODE_REGION) {
            auto name = NameItem(sourceRegion.Get());
            AddRegionCopy(page.Get(), sourceRegion.Get(), name.Get(), sourceRegion->GetLayer());
        } else {
            AddRegionCopy(page.Get(), sourceRegion.Get(), clone.Get(), 1);
        }
    }
    page->SetLoopType(0);
    page->SetAppointDuration(kForever);
    record->program->AddPage(page.Get());
    ApplySizingFrameRule();
    return S_OK;
}

// Shows a node on the screens, or stops them for a null node. m_nodeType gets the type once Start
// has succeeded, so after an error or a null node it reads 0. S_FALSE means there are no records,
// and then a running engine is left alone.
HRESULT CRenderManager::PrepareNode(IPrjNode* node, IScrnBufReciever* receiver) {
    if (m_records.empty()) return S_FALSE;
    m_nodeType = 0;
    // Must precede the changes below: the engine was created with pointers to the records'
    // programs, which are about to be emptied or replaced.
    Stop();
    if (!node) return S_OK;
    const int32_t type = node->GetType();
    switch (type) {
        case PRJ_NODE_PROJECT:
            // Fresh clones each time, since an earlier BuildPage may have removed the pages of the
            // current copies. Where cloning fails, the record keeps the program it had.
            for (size_t j = 0; j < m_records.size(); ++j) {
                lt::ComPtr<IProgram> source, copy;
                if (m_project && LT_SUCCEEDED(m_project->GetProgram(source.Put(), int32_t(j))) && source &&
                    LT_SUCCEEDED(source->Clone(IID_IProgram, copy.PutVoid())) && copy) {
                    copy->SetParent(m_project.Get());
                    m_records[j].program = copy;
                    m_records[j].info.program = copy.Get();
                }
            }
            if (m_config.IsRecordPlayLog())
                SetFlags(kFlagPlayLog, kFlagSizingFrame);
            else
                SetFlags(0, kFlagSizingFrame);
            break;
        case PRJ_NODE_PROGRAM:
        case PRJ_NODE_PAGE:
        case PRJ_NODE_REGION:
        case PRJ_NODE_ITEM: {
            const HRESULT hr = BuildPage(type, node);
            if (LT_FAILED(hr)) return hr;
            break;
        }
        default:
            return E_UNKNOWN;
    }
    const HRESULT hr = Start();
    if (LT_FAILED(hr)) return hr;
    m_nodeType = type;
    m_engine->SetCallBacker(m_callback);
    if (receiver && !m_config.IsUseSendCard()) {
        if (auto provider = m_engine.As<IScrnBufProvider>()) {
            // The receiver is in place before buffering is switched on. An engine without this
            // interface still counts as started.
            provider->SetReceiver(receiver);
            provider->EnableBuffer(1);
        }
    }
    return hr;
}

}  // namespace lt::output
