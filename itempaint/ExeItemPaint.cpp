#include "ExeItemPaint.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <QtCore/QProcess>
#include <QtGui/QWindow>

#include "itempaint/ItemPaint.h"
#include "render/ID3D.h"
#include "showmodel/PrjNode.h"

using lt::ComPtr;

namespace {

std::atomic<uintptr_t> g_outputWindow{0};

}  // namespace

void SetExeItemOutputWindow(uintptr_t nativeWindow) {
    g_outputWindow.store(nativeWindow);
}

CExeItemPaint::CExeItemPaint() = default;

CExeItemPaint::~CExeItemPaint() {
    EndProgram();
    if (m_host) m_x.Destroy(m_host);
}

HRESULT CExeItemPaint::Create(IItem* item, ID3D* d3d, IRenderRecorder*, const QRect& rect,
                              float frameInterval, int32_t, int32_t, const QString& basePath, int32_t) {
    if (!item || item->GetKind() != ITEM_EXE) return lt::E_PARAM;
    m_rect = rect;
    m_d3d = d3d;
    m_frameInterval = frameInterval;
    m_basePath = basePath;
    m_item = ComPtr<IItem>(item);
    HRESULT hr = item->QueryInterface(IID_IExeItem, m_exe.PutVoid());
    if (LT_FAILED(hr) || !m_exe) return LT_FAILED(hr) ? hr : E_NOINTERFACE;

    // The host is a child of the output window: the device's window, or the
    // one the output side named.
    uintptr_t parent = 0;
    if (d3d && d3d->GetHostWnd()) parent = uintptr_t(d3d->GetHostWnd()->winId());
    if (!parent) parent = g_outputWindow.load();
    const int32_t b = BorderWidth(nullptr);
    m_hostWidth = std::max(rect.width() - 2 * b, 1);
    m_hostHeight = std::max(rect.height() - 2 * b, 1);
    if (parent && LT_SUCCEEDED(m_x.Open()))
        m_host = m_x.CreateHost(parent, rect.x() + b, rect.y() + b, m_hostWidth, m_hostHeight);
    if (!m_host) return lt::E_HOSTWINDOW;

    const QString path = m_exe->GetExePath().trimmed();
    const QString param = m_exe->GetExeParam().trimmed();
    if (path.isEmpty()) return lt::E_EMPTYPROGRAMPATH;

    // No shell: the path is the program and the parameter text one argument,
    // whatever quotes or separators it holds.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(path);
    m_process->setArguments(param.isEmpty() ? QStringList() : QStringList{param});
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start();
    if (!m_process->waitForStarted(5000)) {
        m_process.reset();
        return S_OK;  // the item stays empty
    }

    const int64_t pid = m_process->processId();
    for (int round = 0; round < kSearchRounds && m_windows.empty(); ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSearchPauseMs));
        for (auto& w : m_x.ProcessWindows(pid))
            if (!w.title.isEmpty() && !w.title.contains(QLatin1String(" IME"))) m_windows.push_back(w);
    }
    hr = Choose();
    if (LT_FAILED(hr)) return hr;
    return EmbedChosen();
}

HRESULT CExeItemPaint::Choose() {
    if (m_windows.empty()) return lt::E_NOPROGRAMWINDOW;
    const QString wanted = m_exe ? m_exe->GetSelWndTitle() : QString();
    m_chosen = m_windows.front().id;
    for (const auto& w : m_windows)
        if (w.title.compare(wanted, Qt::CaseInsensitive) == 0) {
            m_chosen = w.id;
            break;
        }
    return S_OK;
}

HRESULT CExeItemPaint::EmbedChosen() {
    if (!m_chosen || !m_host || !m_exe) return lt::E_NOPROGRAMWINDOW;
    const int32_t l = m_exe->GetLeftCut(), t = m_exe->GetTopCut();
    m_x.Embed(m_chosen, m_host, -l, -t, l + m_exe->GetRightCut() + m_hostWidth,
              t + m_exe->GetBottomCut() + m_hostHeight);
    return S_OK;
}

int32_t CExeItemPaint::BorderWidth(QRect* regionRect) {
    ComPtr<IRegion> region;
    if (!m_item || LT_FAILED(m_item->GetParent(IID_IRegion, region.PutVoid())) || !region) return 0;
    if (regionRect) {
        const SRegionRect r = region->GetRect();
        *regionRect = QRect(r.X, r.Y, r.Width, r.Height);
    }
    return std::max(region->GetBorderWidth(), 0);
}

void CExeItemPaint::Reposition() {
    QRect r = m_rect;
    const int32_t b = BorderWidth(&r);
    m_hostWidth = std::max(r.width() - 2 * b, 1);
    m_hostHeight = std::max(r.height() - 2 * b, 1);
    if (m_host) m_x.MoveResize(m_host, r.x() + b, r.y() + b, m_hostWidth, m_hostHeight);
    if (m_chosen && m_exe) {
        const int32_t l = m_exe->GetLeftCut(), t = m_exe->GetTopCut();
        m_x.MoveResize(m_chosen, -l, -t, l + m_exe->GetRightCut() + m_hostWidth,
                       t + m_exe->GetBottomCut() + m_hostHeight);
    }
}

HRESULT CExeItemPaint::Play() {
    m_x.Show(m_host, true);
    return S_OK;
}

HRESULT CExeItemPaint::Stop() {
    m_x.Show(m_host, false);
    return S_OK;
}

HRESULT CExeItemPaint::GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t) {
    if (!node || !name || !buffer || !m_item) return S_FALSE;
    if (node->GetId() != m_item->GetId()) return S_FALSE;
    if (QString::fromUtf16(name).compare(QLatin1String("windowHandles"), Qt::CaseInsensitive) != 0)
        return S_FALSE;
    auto* out = static_cast<uint32_t*>(buffer);
    const size_t n = std::min<size_t>(m_windows.size(), 8);
    for (size_t i = 0; i < n; ++i) out[i] = uint32_t(m_windows[i].id);
    return S_OK;
}

HRESULT CExeItemPaint::Load() {
    return S_FALSE;
}

void CExeItemPaint::EndProgram() {
    if (!m_process) return;
    // Posted requests: a program that never answers cannot hold the close.
    for (const auto& w : m_windows) m_x.RequestClose(w.id);
    m_x.Sync();
    if (!m_process->waitForFinished(kExitWaitMs)) {
        m_process->kill();
        m_process->waitForFinished(kExitWaitMs);
    }
    m_process.reset();
    m_windows.clear();
    m_chosen = 0;
}

HRESULT CExeItemPaint::Close() {
    EndProgram();
    if (m_host) {
        m_x.Destroy(m_host);
        m_host = 0;
    }
    CIRBase::Close();
    m_exe = nullptr;
    m_item = nullptr;
    return S_OK;
}

HRESULT CExeItemPaint::GetItem(IItem** item) {
    return ItemOfFace(m_exe.Get(), item);
}

HRESULT CExeItemPaint::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
    if (base != S_FALSE || !changed || !name) return base;
    ComPtr<IExeItem> from;
    const HRESULT hr = changed->QueryInterface(IID_IExeItem, from.PutVoid());
    if (LT_FAILED(hr) || !from) return LT_FAILED(hr) ? hr : E_NOINTERFACE;
    m_exe = from;
    const QString n = QString::fromUtf16(name);
    if (n == u"resized" || n == u"LeftCut" || n == u"TopCut" || n == u"RightCut" || n == u"BottomCut") {
        Reposition();
    } else if (n == u"SelWndTitle") {
        const lt::xwin::WindowId before = m_chosen;
        if (m_windows.empty()) return lt::E_NOPROGRAMWINDOW;
        const QString wanted = m_exe->GetSelWndTitle();
        const auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const lt::xwin::WindowInfo& w) {
            return w.title.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (it == m_windows.end()) {
            m_chosen = before;
            return lt::E_NOPROGRAMWINDOW;
        }
        m_chosen = it->id;
        return EmbedChosen();
    }
    return S_OK;
}
