/*
 * Turns a screen's rectangles into horizontal lines of runs for a sender, and keeps such
 * rectangles in XML files. CalSenderRegion mirrors or turns the rectangles, cuts the screen into
 * bands at every top and bottom edge, gives each band the runs of the rectangles covering it,
 * merges them and, if the rectangles mark holes, inverts them. CAllotypeData owns the regions and
 * does all reading and writing through one shared m_xml, which each load or save closes when done.
 */
#include "zk4common/Allotype.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "zk4common/ModuleFolder.h"

namespace {

// Pins a 64-bit result to the int32 range so that narrowing can't wrap: 3000000000 becomes
// 2147483647.
int32_t Clamp32(int64_t v) {
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- CAllotypeRegion --------------------------------------------------------

CAllotypeRegion::CAllotypeRegion(const CAllotypeRegion& other) {
    *this = other;
}

// Deep copy: each region owns its own RECT objects. The copies are built aside and swapped in, so
// a failed allocation leaves this region as it was. The size and sender pointer of the last
// calculation are not copied.
CAllotypeRegion& CAllotypeRegion::operator=(const CAllotypeRegion& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<RECT>> rects;
    rects.reserve(other.m_rects.size());
    for (const auto& r : other.m_rects) rects.push_back(std::make_unique<RECT>(*r));
    m_rects.swap(rects);
    m_rectsValid = other.m_rectsValid;
    return *this;
}

CAllotypeRegion::~CAllotypeRegion() = default;

// The region keeps ownership; the pointer is good until that rectangle is deleted or the region is
// cleared or assigned. Null for an index out of range.
RECT* CAllotypeRegion::GetSubRect(int index) const {
    return index >= 0 && index < GetSubRectCount() ? m_rects[size_t(index)].get() : nullptr;
}

// Takes ownership, so rect must come from new and the caller must not delete it. Null is ignored.
void CAllotypeRegion::AddSubRect(RECT* rect) {
    if (rect) m_rects.emplace_back(rect);
}

// Rectangles behind the deleted one move down by one index.
HRESULT CAllotypeRegion::DelSubRect(int index) {
    if (!GetSubRect(index)) return S_FALSE;
    m_rects.erase(m_rects.begin() + index);
    return S_OK;
}

void CAllotypeRegion::Clear() {
    m_rects.clear();
}

// Overwrites the stored rectangles, so a second call with type 1, 2 or 3 starts from the
// transformed ones. out is borrowed, and lines are appended to whatever it already holds.
void CAllotypeRegion::CalSenderRegion(int type, int width, int height, CAllotypeSenderRegion* out) {
    m_width = width;
    m_height = height;
    m_senderRegion = out;
    for (auto& rect : m_rects) {
        const RECT r = *rect;
        const int64_t W = width, H = height;
        // Edges swap roles so that left stays below right. With W 100 and H 50, {10,5,30,20}
        // becomes {70,5,90,20} for type 1 (mirrored), {30,10,45,30} for type 2 (quarter turn
        // clockwise) and {5,70,20,90} for type 3 (counterclockwise). Other types leave it alone.
        switch (type) {
            case 1:
                *rect = RECT{Clamp32(W - r.right), r.top, Clamp32(W - r.left), r.bottom};
                break;
            case 2:
                *rect = RECT{Clamp32(H - r.bottom), r.left, Clamp32(H - r.top), r.right};
                break;
            case 3:
                *rect = RECT{r.top, Clamp32(W - r.right), r.bottom, Clamp32(W - r.left)};
                break;
            default:
                break;
        }
    }
    // Without a target the call just transforms the rectangles.
    if (!out) return;
    // The order matters: runs need lines to go into, merging needs runs sorted by x, and inverting
    // comes last because it walks merged runs from column 0.
    InitCdY();
    InitCdXs();
    MergeCdXs();
    out->CutOverflow(width, height);
    Convert2ValidLine();
}

// Inserts the two values at topBottom and keeps rows ascending without duplicates, so CutY gets no
// line of zero height.
void CAllotypeRegion::InsertPartY(std::vector<int>& rows, const int* topBottom) {
    for (int k = 0; k < 2; ++k) {
        auto at = std::lower_bound(rows.begin(), rows.end(), topBottom[k]);
        if (at == rows.end() || *at != topBottom[k]) rows.insert(at, topBottom[k]);
    }
}

// Makes one line between each pair of neighbouring edges: 0, 20, 60, 100 give lines at 0, 20 and
// 60 with heights 20, 40 and 40.
void CAllotypeRegion::CutY(const std::vector<int>& rows) {
    if (!m_senderRegion) return;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        m_senderRegion->Add(SLine{rows[i], Clamp32(int64_t(rows[i + 1]) - rows[i]), {}});
}

void CAllotypeRegion::InitCdY() {
    std::vector<int> rows;
    // The screen's own edges are cuts too, so no line crosses row 0 or m_height and CutOverflow
    // can drop outside lines whole.
    const int screen[2] = {0, m_height};
    InsertPartY(rows, screen);
    for (const auto& r : m_rects) {
        const int cut[2] = {r->top, r->bottom};
        InsertPartY(rows, cut);
    }
    CutY(rows);
}

void CAllotypeRegion::InitCdXs() {
    if (!m_senderRegion) return;
    for (int i = 0; i < m_senderRegion->GetLineCount(); ++i) {
        SLine& line = *m_senderRegion->GetLine(i);
        for (const auto& r : m_rects) {
            // An empty rectangle cuts rows but lights or opens nothing.
            if (r->right <= r->left) continue;
            // Every rectangle edge is a cut, so a rectangle either covers a line completely or
            // misses it. This test keeps the full covers.
            if (r->top > line.y || int64_t(r->bottom) < int64_t(line.y) + line.height) continue;
            const SPoint run{r->left, Clamp32(int64_t(r->right) - r->left)};
            // Keeps the runs ordered by x, which MergeCdXs relies on.
            auto at = std::upper_bound(line.points.begin(), line.points.end(), run,
                                       [](const SPoint& a, const SPoint& b) { return a.x < b.x; });
            line.points.insert(at, run);
        }
    }
}

// Joins runs that overlap or touch: {0,10}, {10,5}, {20,5} become {0,15}, {20,5}. The larger end
// wins, so a run nested inside a longer one does not shorten it.
void CAllotypeRegion::MergeCdXs() {
    if (!m_senderRegion) return;
    for (int i = 0; i < m_senderRegion->GetLineCount(); ++i) {
        std::vector<SPoint>& points = m_senderRegion->GetLine(i)->points;
        // front() below needs at least one run.
        if (points.empty()) continue;
        std::vector<SPoint> merged{points.front()};
        for (size_t k = 1; k < points.size(); ++k) {
            SPoint& running = merged.back();
            const int64_t end = int64_t(running.x) + running.width;
            if (points[k].x <= end)
                running.width = Clamp32(std::max(end, int64_t(points[k].x) + points[k].width) - running.x);
            else
                merged.push_back(points[k]);
        }
        points.swap(merged);
    }
}

// When m_rectsValid is 0 the rectangles are holes, and each line's runs are replaced by the gaps
// between them. At width 100 a hole {20,30} leaves {0,20} and {50,50}, and a line without holes
// becomes {0,100}.
void CAllotypeRegion::Convert2ValidLine() {
    if (!m_senderRegion || m_rectsValid) return;
    for (int i = 0; i < m_senderRegion->GetLineCount(); ++i) {
        std::vector<SPoint>& holes = m_senderRegion->GetLine(i)->points;
        std::vector<SPoint> lit;
        int64_t at = 0;
        for (const SPoint& h : holes) {
            // A hole may begin beyond the right edge; capping its start keeps the lit run inside
            // the width.
            const int64_t start = std::min<int64_t>(h.x, m_width);
            if (start > at) lit.push_back(SPoint{int32_t(at), int32_t(start - at)});
            at = std::max(at, int64_t(h.x) + h.width);
        }
        if (at < m_width) lit.push_back(SPoint{int32_t(at), int32_t(m_width - at)});
        holes.swap(lit);
    }
}

// ---- CAllotypeData ----------------------------------------------------------

CAllotypeData::CAllotypeData() : m_path(GetModuleFolder() + QStringLiteral("Allotype.cfg")) {}

CAllotypeData::~CAllotypeData() = default;

CAllotypeRegion* CAllotypeData::GetRegion(int index) const {
    return index >= 0 && index < GetRegionCount() ? m_regions[size_t(index)].get() : nullptr;
}

// Takes ownership of region, which must come from new.
void CAllotypeData::Add(CAllotypeRegion* region) {
    if (region) m_regions.emplace_back(region);
}

// Shrinking destroys regions from the end, so pointers to those from GetRegion go stale; growing
// appends default regions. The regions that remain keep their contents.
HRESULT CAllotypeData::ChangeScrnCount(int n) {
    if (n < 0) return S_FALSE;
    if (GetRegionCount() > n) m_regions.resize(size_t(n));
    while (GetRegionCount() < n) m_regions.push_back(std::make_unique<CAllotypeRegion>());
    return S_OK;
}

// Rejects an empty, missing or directory path before touching m_xml. On success the document stays
// open, because the nodes are read from it; the caller closes it.
HRESULT CAllotypeData::OpenDocument(const QString& path, XmlNode* root) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) return E_FAIL;
    m_xml.Close();
    HRESULT hr = m_xml.Load(path);
    if (hr != S_OK) return hr;
    return m_xml.GetXMLRoot(root);
}

// Appends to the regions already held. A node that LoadRegion rejects is skipped and does not
// change the result.
HRESULT CAllotypeData::Load() {
    XmlNode root;
    HRESULT hr = OpenDocument(m_path, &root);
    std::vector<XmlNode> nodes;
    if (hr == S_OK) hr = m_xml.GetChildNodeList(root, "Region", &nodes);
    if (hr == S_OK) {
        for (XmlNode node : nodes) {
            auto region = std::make_unique<CAllotypeRegion>();
            if (LoadRegion(region.get(), node) == S_OK) m_regions.push_back(std::move(region));
        }
    }
    m_xml.Close();
    return hr;
}

HRESULT CAllotypeData::LoadRegionFile(const QString& path, CAllotypeRegion* region) {
    if (!region) return lt::E_PARAM;
    XmlNode root, node;
    HRESULT hr = OpenDocument(path, &root);
    if (hr == S_OK) hr = m_xml.GetChildNode(root, "Region", &node);
    if (hr == S_OK) {
        // Cleared once the node is found, so a file that can't be opened or has no Region leaves
        // the caller's rectangles alone.
        region->Clear();
        hr = LoadRegion(region, node);
    }
    m_xml.Close();
    return hr;
}

// After the first failure the remaining steps are skipped and that error is returned, while Close
// still runs. The path is not used until the whole tree is built.
HRESULT CAllotypeData::SaveDocument(const QString& path, const std::vector<const CAllotypeRegion*>& regions) {
    m_xml.Close();
    XmlNode root;
    HRESULT hr = m_xml.CreateXmlDom(nullptr, "Regions", &root);
    for (const CAllotypeRegion* region : regions) {
        XmlNode node;
        if (LT_SUCCEEDED(hr)) hr = m_xml.InsertChildNode(root, "Region", nullptr, "", &node);
        if (LT_SUCCEEDED(hr)) hr = SaveRegion(region, node);
        if (LT_SUCCEEDED(hr)) hr = m_xml.EndAddChild(node);
    }
    if (LT_SUCCEEDED(hr)) hr = m_xml.EndAddChild(root);
    if (LT_SUCCEEDED(hr)) hr = m_xml.Save(path);
    m_xml.Close();
    return hr;
}

HRESULT CAllotypeData::Save() {
    // Borrowed pointers; m_regions stays the owner.
    std::vector<const CAllotypeRegion*> regions;
    for (const auto& r : m_regions) regions.push_back(r.get());
    return SaveDocument(m_path, regions);
}

HRESULT CAllotypeData::SaveRegionFile(const QString& path, const CAllotypeRegion* region) {
    if (!region) return lt::E_PARAM;
    return SaveDocument(path, {region});
}

// IsRectValid is optional and leaves the region's flag alone if it can't be read, but a missing
// Rects node fails with E_POINTER. Rectangles that don't load are skipped.
HRESULT CAllotypeData::LoadRegion(CAllotypeRegion* region, XmlNode node) {
    if (!region || !node) return lt::E_PARAM;
    int32_t valid = 0;
    if (m_xml.GetChildValue(node, "IsRectValid", &valid) == S_OK) region->SetRectsValid(valid);
    XmlNode rects;
    if (m_xml.GetChildNode(node, "Rects", &rects) != S_OK) return E_POINTER;
    std::vector<XmlNode> list;
    HRESULT hr = m_xml.GetChildNodeList(rects, "Rect", &list);
    if (LT_FAILED(hr)) return hr;
    for (XmlNode r : list) {
        auto rect = std::make_unique<RECT>();
        if (LoadRect(rect.get(), r) == S_OK) region->AddSubRect(rect.release());
    }
    return S_OK;
}

HRESULT CAllotypeData::SaveRegion(const CAllotypeRegion* region, XmlNode node) {
    if (!region || !node) return lt::E_PARAM;
    XmlNode rects;
    HRESULT hr = m_xml.InsertChildNode(node, "IsRectValid", nullptr, int32_t(region->GetRectsValid()));
    if (LT_SUCCEEDED(hr)) hr = m_xml.InsertChildNode(node, "Rects", nullptr, "", &rects);
    for (int i = 0; LT_SUCCEEDED(hr) && i < region->GetSubRectCount(); ++i) {
        XmlNode rect;
        hr = m_xml.InsertChildNode(rects, "Rect", nullptr, "", &rect);
        if (LT_SUCCEEDED(hr)) hr = SaveRect(region->GetSubRect(i), rect);
        if (LT_SUCCEEDED(hr)) hr = m_xml.EndAddChild(rect);
    }
    if (LT_SUCCEEDED(hr)) hr = m_xml.EndAddChild(rects);
    return hr;
}

// Results for X, Y and width are not checked and the values start at 0, so height decides success.
// rect is written only when everything fits.
HRESULT CAllotypeData::LoadRect(RECT* rect, XmlNode node) {
    if (!rect || !node) return lt::E_PARAM;
    int32_t x = 0, y = 0, w = 0, h = 0;
    m_xml.GetChildValue(node, "X", &x);
    m_xml.GetChildValue(node, "Y", &y);
    m_xml.GetChildValue(node, "width", &w);
    const HRESULT hr = m_xml.GetChildValue(node, "height", &h);
    if (hr != S_OK) return hr;
    const int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
    // Catches edges outside int32: x 2000000000 with width 500000000 fails.
    if (right != int32_t(right) || bottom != int32_t(bottom)) return E_FAIL;
    *rect = RECT{x, y, int32_t(right), int32_t(bottom)};
    return S_OK;
}

// Stores size instead of right and bottom, matching LoadRect: {10,5,30,20} is written as X 10, Y
// 5, width 20, height 15.
HRESULT CAllotypeData::SaveRect(const RECT* rect, XmlNode node) {
    if (!rect || !node) return lt::E_PARAM;
    const int32_t w = Clamp32(int64_t(rect->right) - rect->left);
    const int32_t h = Clamp32(int64_t(rect->bottom) - rect->top);
    HRESULT hr = m_xml.InsertChildNode(node, "X", nullptr, int32_t(rect->left));
    if (LT_SUCCEEDED(hr)) hr = m_xml.InsertChildNode(node, "Y", nullptr, int32_t(rect->top));
    if (LT_SUCCEEDED(hr)) hr = m_xml.InsertChildNode(node, "width", nullptr, w);
    if (LT_SUCCEEDED(hr)) hr = m_xml.InsertChildNode(node, "height", nullptr, h);
    return hr;
}
