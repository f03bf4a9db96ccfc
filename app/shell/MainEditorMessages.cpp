#include "MainEditorMessages.h"

#include <QCursor>
#include <QLabel>

#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainServices.h"
#include "ProgramObjects.h"
#include "RecentFiles.h"
#include "itempaint/IItemPaint.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/LangText.h"
#include "render/IRenderEngine.h"
#include "showmodel/PrjNode.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

namespace {

using namespace lt::editor;

constexpr uint32_t kMsgPlayPreview = 1256;
constexpr uint32_t kMsgRemoveOverlay = 1285;
constexpr uint32_t kMsgShowOverlay = 1284;
constexpr int32_t kOverlayNotice = 100;
constexpr int32_t kOverlayScore = 101;

IPrjNode* NodeOf(uintptr_t w) {
    return reinterpret_cast<IPrjNode*>(w);
}

lt::ComPtr<IRenderEngine> Engine(CMainDialog& w) {
    lt::ComPtr<IRenderEngine> engine;
    if (w.Playback()) w.Playback()->GetRenderEngine(engine.Put());
    return engine;
}

}  // namespace

// Until the screen windows are open nothing plays: the node is only noted.
intptr_t PlayPreview(CMainDialog& w, IPrjNode* node) {
    if (!w.Playback()) return E_FAIL;
    if (!w.m_screensOpen) {
        w.Playback()->SetNodeToPlay(node ? node->GetId() : GUID{});
        return S_FALSE;
    }
    w.Playback()->StopPlayback();
    return w.Playback()->PlayNode(node);
}

namespace {

// The document's region and the program it belongs over (-1: every program).
struct SOverlay {
    lt::ComPtr<IRegion> region;
    int32_t program = -1;
};
SOverlay OverlayOf(int32_t kind) {
    SOverlay o;
    int32_t screen = 0;
    if (kind == kOverlayNotice && CurrentNotice()) {
        screen = CurrentNotice()->GetScreenNum();
        CurrentNotice()->QueryInterface(IID_IRegion, o.region.PutVoid());
    } else if (kind == kOverlayScore && CurrentScore()) {
        screen = CurrentScore()->GetScreenNum();
        CurrentScore()->QueryInterface(IID_IRegion, o.region.PutVoid());
    }
    o.program = screen > 0 ? screen - 1 : -1;
    return o;
}

// Calls f for the overlay's program, or for every program of the project.
template <class F>
void ForPrograms(CMainDialog& w, int32_t program, F f) {
    if (program >= 0) {
        f(program);
        return;
    }
    const int32_t count = w.Project() ? w.Project()->GetProgramCount() : 0;
    for (int32_t i = 0; i < count; ++i) f(i);
}

lt::ComPtr<ISpecialRegionChange> Overlays(CMainDialog& w) {
    lt::ComPtr<IRenderEngine> engine = Engine(w);
    return engine ? engine.As<ISpecialRegionChange>() : lt::ComPtr<ISpecialRegionChange>();
}

// The pixel under the pointer in screen window index, as the status bar's
// first part shows it.
QString PixelText(CMainDialog& w, int32_t index) {
    lt::output::CScreenWnd* wnd = w.ScreenWnd(index);
    if (!wnd) return {};
    const QPoint at = wnd->mapFromGlobal(QCursor::pos());
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> bits = wnd->CopyBackBuffer(&width, &height);
    int r = 0, g = 0, b = 0;
    if (at.x() >= 0 && at.y() >= 0 && at.x() < width && at.y() < height &&
        bits.size() >= size_t(width) * size_t(height) * 4) {
        const uint8_t* px = bits.data() + (size_t(at.y()) * size_t(width) + size_t(at.x())) * 4;
        b = px[0];
        g = px[1];
        r = px[2];
    }
    using lt::ui::LoadLangString;
    return QStringLiteral("%1%2,%3(%4,%5),%6(%7,%8,%9)")
        .arg(LoadLangString(QStringLiteral("IDS_LED_NUM")))
        .arg(index + 1)
        .arg(LoadLangString(QStringLiteral("IDS_LED_PLACE")))
        .arg(at.x())
        .arg(at.y())
        .arg(LoadLangString(QStringLiteral("IDS_LED_COLOR")))
        .arg(r)
        .arg(g)
        .arg(b);
}

}  // namespace

void RegisterEditorMessages(lt::ui::WindowTables& tables, CMainDialog& w) {
    lt::ui::MessageTable& t = tables.messages;
    auto pane = [&w] { return static_cast<QObject*>(w.m_properties); };

    t.Add(kMsgSelectNode, [&w, pane](uintptr_t node, intptr_t l) {
        if (lt::ComPtr<IRenderEngine> engine = Engine(w)) {
            int32_t state = 0;
            if (LT_SUCCEEDED(engine->GetState(&state)) && state == kEnginePlaying) engine->Stop();
        }
        lt::MessageBus::Send(pane(), kMsgSelectNode, node, l);
        PlayPreview(w, NodeOf(node));
        lt::MessageBus::Send(pane(), kMsgAfterSelect, node, l);
        return intptr_t(0);
    });
    t.Add(kMsgNodeChanged, [&w](uintptr_t node, intptr_t name) -> intptr_t {
        w.m_modified = true;
        IPrjNode* n = NodeOf(node);
        if (!name) return lt::MessageBus::Send(&w, kMsgPlayPreview, node, 0);
        // Previewing the whole project: another node is played anew.
        const GUID playing = w.Playback() ? w.Playback()->NodeToPlay() : GUID{};
        if (n && w.Project() && playing == w.Project()->GetId() && n->GetId() != playing)
            return lt::MessageBus::Send(&w, kMsgPlayPreview, node, 0);
        lt::ComPtr<IRenderEngine> engine = Engine(w);
        lt::ComPtr<IInstantNotify> notify =
            engine ? engine.As<IInstantNotify>() : lt::ComPtr<IInstantNotify>();
        if (!notify) return E_FAIL;
        const HRESULT hr = notify->Notify(n, reinterpret_cast<const char16_t*>(name));
        if (LT_SUCCEEDED(hr) && n && n->GetType() == PRJ_NODE_REGION && NameOfParam(name) == u"Name")
            lt::MessageBus::Send(&w, kMsgPlayPreview, node, 0);
        return hr;
    });
    t.Add(kMsgPlayPreview, [&w](uintptr_t node, intptr_t) { return PlayPreview(w, NodeOf(node)); });
    t.Add(kMsgRegionResized, [&w, pane](uintptr_t node, intptr_t l) -> intptr_t {
        const intptr_t answer = lt::MessageBus::Send(pane(), kMsgRegionResized, node, l);
        if (!w.Playback() || w.Playback()->RenderManager().CurrentNodeType() != PRJ_NODE_PAGE) return answer;
        lt::ComPtr<IPage> page;
        if (!node || LT_FAILED(NodeOf(node)->QueryInterface(IID_IPage, page.PutVoid())) || !page) return -1;
        return PlayPreview(w, page.Get());
    });
    t.Add(1259, [&w](uintptr_t, intptr_t) {
        const bool top = w.m_config.IsScrnWndTopMost() != 0;
        for (int32_t i = 0; i < w.ScreenWndCount(); ++i)
            w.ScreenWnd(i)->setFlag(Qt::WindowStaysOnTopHint, top);
        for (const auto& preview : w.PreviewWnds()) preview->setFlag(Qt::WindowStaysOnTopHint, top);
        return intptr_t(0);
    });
    // Flag 1 draws the regions' sizing frames, flag 4 the table cloth.
    t.Add(1260, [&w](uintptr_t, intptr_t) {
        if (!w.Playback()) return intptr_t(0);
        const bool on = w.m_config.IsShowSizingFrame() != 0;
        w.Playback()->RenderManager().SetFlags(on ? RenderFlags::Pass1 : 0, on ? 0 : RenderFlags::Pass1);
        return intptr_t(0);
    });
    t.Add(1261, [&w](uintptr_t, intptr_t) {
        if (!w.Playback()) return intptr_t(0);
        const bool on = w.m_config.IsShowTableCloth() != 0;
        w.Playback()->RenderManager().SetFlags(on ? RenderFlags::Placeholder : 0,
                                               on ? 0 : RenderFlags::Placeholder);
        w.Playback()->RedrawScreenWnds();
        return intptr_t(0);
    });
    t.Add(kMsgNodeRenamed,
          [&w](uintptr_t, intptr_t) { return lt::MessageBus::Send(&w, kMsgProjectChanged, 0, 0); });
    t.Add(kMsgOpenFirstRecent, [&w](uintptr_t, intptr_t) -> intptr_t {
        const QString first = GetMruEntry(0);
        if (!IsFileExist(first)) return -1;
        lt::MessageBus::Send(&w, kMsgOpenProjectFile, reinterpret_cast<uintptr_t>(first.utf16()), 0);
        return 0;
    });
    t.Add(kMsgOpenProjectFile, [&w](uintptr_t path, intptr_t ask) -> intptr_t {
        if (ask && !w.AskSaveIfModified()) return -1;
        if (!path) return lt::E_PARAM;
        return w.OpenAndPlay(QString::fromUtf16(reinterpret_cast<const char16_t*>(path)), false);
    });
    t.Add(1272, [&w](uintptr_t, intptr_t) -> intptr_t {
        if (w.PlayMode() == 2) return -1;
        if (w.Playback()) w.Playback()->StopPlayback();
        return 0;
    });
    t.Add(1273, [&w](uintptr_t ms, intptr_t) -> intptr_t {
        lt::ComPtr<IRenderEngine> engine = Engine(w);
        lt::ComPtr<ISeeking> seeking = engine ? engine.As<ISeeking>() : lt::ComPtr<ISeeking>();
        if (!seeking) return lt::E_NULLPOINT;
        return seeking->SetPosition(FramesFromMilliseconds(double(int32_t(ms))));
    });
    t.Add(1274, [&w](uintptr_t out, intptr_t) -> intptr_t {
        if (!out) return lt::E_PARAM;
        lt::ComPtr<IRenderEngine> engine = Engine(w);
        lt::ComPtr<ISeeking> seeking = engine ? engine.As<ISeeking>() : lt::ComPtr<ISeeking>();
        if (!seeking) return lt::E_NULLPOINT;
        int32_t frame = 0;
        const HRESULT hr = seeking->GetPosition(&frame);
        if (LT_SUCCEEDED(hr))
            *reinterpret_cast<int32_t*>(out) =
                int32_t(double(frame) * double(lt::output::PlaybackValues().framePeriodMs.load()));
        return hr;
    });
    t.Add(1275, [&w](uintptr_t, intptr_t index) {
        w.m_panes[0]->setText(PixelText(w, int32_t(index)));
        return intptr_t(0);
    });
    // Regions are not dragged while a page plays from its start.
    t.Add(1276, [&w](uintptr_t, intptr_t) {
        return intptr_t(w.Playback() && w.Playback()->LastStartFlag() ? -1 : 0);
    });
    t.Add(1277, [&w](uintptr_t, intptr_t) {
        if (!w.Playback()) return intptr_t(0);
        const bool flag = w.Playback()->LastStartFlag();
        w.Playback()->StopPlayback();
        w.Playback()->StartPlayback(flag);
        return intptr_t(0);
    });
    t.Add(1278, [&w](uintptr_t node, intptr_t query) {
        const auto* q = reinterpret_cast<const SRuntimeQuery*>(query);
        if (lt::ComPtr<IRenderEngine> engine = Engine(w); engine && q)
            engine->NotifyChange(NodeOf(node), q->name, q->buffer, q->bufferBytes);
        return intptr_t(0);
    });
    t.Add(kMsgShowOverlay, [&w](uintptr_t kind, intptr_t) -> intptr_t {
        if (kind != uintptr_t(kOverlayNotice) && kind != uintptr_t(kOverlayScore)) return -1;
        lt::ComPtr<ISpecialRegionChange> overlays = Overlays(w);
        if (!overlays) return -1;
        const SOverlay o = OverlayOf(int32_t(kind));
        if (o.region)
            ForPrograms(w, o.program, [&](int32_t i) { overlays->SetSpecialRegion(i, o.region.Get()); });
        return 0;
    });
    t.Add(kMsgRemoveOverlay, [&w](uintptr_t kind, intptr_t) -> intptr_t {
        lt::ComPtr<ISpecialRegionChange> overlays = Overlays(w);
        if (!overlays) return -1;
        ForPrograms(w, -1, [&](int32_t i) { overlays->RemoveSpecialRegion(i, int32_t(kind)); });
        return 0;
    });
    t.Add(1286, [&w](uintptr_t kind, intptr_t name) -> intptr_t {
        const auto* text = reinterpret_cast<const char16_t*>(name);
        if (!text || !*text) {
            lt::MessageBus::Send(&w, kMsgRemoveOverlay, kind, 0);
            return lt::MessageBus::Send(&w, kMsgShowOverlay, kind, 0);
        }
        lt::ComPtr<ISpecialRegionChange> overlays = Overlays(w);
        if (!overlays) return -1;
        const SOverlay o = OverlayOf(int32_t(kind));
        if (o.region)
            ForPrograms(w, o.program,
                        [&](int32_t i) { overlays->UpdateSpecialRegion(i, o.region.Get(), text); });
        return 0;
    });
    t.Add(kMsgStartRename, [&w](uintptr_t, intptr_t) {
        w.m_tree->EditSelectedLabel();
        return intptr_t(0);
    });
}

}  // namespace lt::shell
