/*
 * Shows database tables as a sequence of pages drawn into a picture. Create reads the source
 * description from the file, opens the connection, lays out the tables and then starts a refresh
 * thread. On each frame while playing, PrepareFrame runs PageStep, which counts down the page time
 * and draws a page when it changes. The refresh thread prepares a new layout in m_pending, and the
 * next PageStep makes it current. m_layoutLock guards the layouts, the page state and the use of
 * the connection between the two threads.
 */
#include "DBRender.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

#include "Modules.h"
#include "TableCell.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/sync/Sync.h"
#include "zk4common/UserThread.h"

using lt::ComPtr;

namespace {

constexpr uint32_t kReconnectMs = 20000;
constexpr int32_t kRefreshStepMs = 500;
constexpr size_t kRowsPerSet = 25;

// One database table as read, with every index checked against the cells.
struct SDBTable {
    // Both pointers are borrowed, so the head and the cell list must outlive this view.
    const _DBTable_Head* head = nullptr;
    const TableCellList* cells = nullptr;
    int64_t stride = 0, rows = 0, cols = 0;

    SDBTable(const _DBTable_Head& h, const TableCellList& c) : head(&h), cells(&c) {
        const int64_t n = c.size();
        // The head's counts are one above the usable ones: nCols 5 and nRows 4 give a stride of 4
        // and 3 rows. Rows are also limited by the cells present, rounded up, so 10 cells at
        // stride 4 still make 3 rows, the last one partial.
        stride = std::max<int64_t>(int64_t(h.nCols) - 1, 0);
        cols = std::min(stride, n);
        rows = stride > 0
                   ? std::min<int64_t>(std::max<int64_t>(int64_t(h.nRows) - 1, 0), (n + stride - 1) / stride)
                   : 0;
    }
    const _Table_Cell* Cell(int64_t r, int64_t c) const {
        if (r < 0 || c < 0 || r >= rows || c >= cols) return nullptr;
        const int64_t n = r * stride + c;
        // Null for a place in a partial last row that has no cell, so callers must test the
        // result.
        return n < cells->size() ? &(*cells)[qsizetype(n)] : nullptr;
    }
    // A row's height is read from its first cell and a column's width from the first row. Negative
    // or absent values count as 0.
    int32_t RowHeight(int64_t r) const {
        const _Table_Cell* cell = Cell(r, 0);
        return cell ? std::max(cell->nRowHeight, 0) : 0;
    }
    int32_t ColWidth(int64_t c) const {
        const _Table_Cell* cell = Cell(0, c);
        return cell ? std::max(cell->nColWidth, 0) : 0;
    }
    QString Sql() const { return LtFixedText(head->szSQL); }
};

int32_t TitleHeight(const _DBTable_Head& head) {
    // Font heights may be negative, and widening to 64 bits first lets even the lowest int32 be
    // negated. A height of -24 gives a title of 40 pixels.
    return int32_t(std::abs(int64_t(head.lfTitleFont.lfHeight)) * 1.6667);
}

int32_t Clamp32(int64_t v) {
    // Limits coordinates to 2^30 either way, which leaves room for adding a cell's size within 32
    // bits.
    return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

// The connection times its reconnections on ItemPaint's settable tick.
class CItemPaintDatabase : public CDatabaseExtend {
protected:
    uint32_t CurrentTick() const override { return GetItemPaintTick(); }
};

}  // namespace

// Counts "refreshTime" down in steps of 500 ms and refreshes when it runs out.
class CRefreshDB : public CUserThread {
public:
    // Keeps a plain pointer to the owner, so the owner must end this thread before its own members
    // go away.
    explicit CRefreshDB(CDBRender* owner) : m_owner(owner) {}
    ~CRefreshDB() override { End(); }

    uint32_t ThreadProc() override {
        m_left = m_owner->m_refreshTime.load();
        while (!StopEvent()->Wait(kRefreshStepMs)) {
            // fetch_sub returns the old value, so the step is subtracted again to get the new one.
            // 1000 becomes 500 and waits on; the next step reaches 0 and refreshes. A refresh time
            // of 0 therefore refreshes at every step.
            if (m_left.fetch_sub(kRefreshStepMs) - kRefreshStepMs > 0) continue;
            m_owner->RefreshDB();
            ++m_refreshes;
            // The countdown restarts after the refresh, so the time the queries take is added to
            // the interval.
            m_left = m_owner->m_refreshTime.load();
        }
        return 0;
    }
    // Lowers the time left to ms when that is sooner.
    void Shorten(int32_t ms) {
        int32_t left = m_left.load();
        // A failed exchange reloads left, so a step taken by the thread in between is not lost.
        // With 20000 left, 5000 takes effect and 30000 changes nothing.
        while (ms < left && !m_left.compare_exchange_weak(left, ms)) {
        }
    }
    int32_t Left() const { return m_left.load(); }
    int32_t Refreshes() const { return m_refreshes.load(); }

private:
    CDBRender* m_owner;
    std::atomic<int32_t> m_left{0};
    std::atomic<int32_t> m_refreshes{0};
};

CDBRender::CDBRender() : m_connection(std::make_unique<CItemPaintDatabase>()) {}

CDBRender::~CDBRender() {
    // Ends the thread while the members it uses through the owner pointer still exist.
    m_refresh.reset();
}

HRESULT CDBRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    if (!m_db) return E_FAIL;
    return m_db->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CDBRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                          float frameInterval, int32_t startFrame, int32_t reserved1, const QString& basePath,
                          int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_DATABASE) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_IDatabase, m_db.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!m_db) return E_FAIL;
    ComPtr<IFileSource> source;
    hr = m_db->GetFileSource(source.Put());
    if (LT_FAILED(hr)) return hr;
    if (!source) return E_FAIL;
    m_filePath = source->GetFullPath(basePath);
    m_showName = m_db->GetShowTableName();
    m_showHead = m_db->GetShowHead();
    m_refreshTime = m_db->GetRefreshTime();
    m_pageShowTime = m_db->GetPageShowTime();

    QFile file(m_filePath);
    if (m_filePath.isEmpty() || !QFileInfo(m_filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return lt::E_OPENFILE;
    const QByteArray image = file.read(qint64(CDBSource::kImageSize));
    file.close();
    // A shorter file is refused, so ReadImage gets a complete image.
    if (size_t(image.size()) < CDBSource::kImageSize) return lt::E_READFILE;
    hr = m_source.ReadImage(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size()));
    if (LT_FAILED(hr)) return hr;

    m_connection->SetRowSetSize(kRowsPerSet);
    QString error;
    hr = m_connection->OpenDatabase(m_source, basePath, error);
    if (LT_FAILED(hr)) return hr;

    {
        std::lock_guard lock(m_layoutLock);
        auto layout = std::make_unique<Layout>();
        layout->tables.CreateTableListFromDBTableFile(m_filePath);
        // A table that fails to update does not stop Create; it is paginated with what the list
        // then holds.
        for (int i = 0; i < layout->tables.GetHeadCount(); ++i)
            layout->tables.UpdateTableListFromDB(i, m_connection.get());
        Paginate(*layout);
        m_current = std::move(layout);
        PageStep();
    }
    // The thread starts last, since it works on the connection and the layout set up above.
    m_refresh = std::make_unique<CRefreshDB>(this);
    m_refresh->Begin(0);
    return S_OK;
}

// Splits each table into pages by row height. A page names its table and its row and column
// ranges, whose ends are exclusive. Callers hold m_layoutLock.
void CDBRender::Paginate(Layout& layout) {
    layout.pages.clear();
    layout.total = 0;
    const int32_t W = m_picture.width(), H = m_picture.height();
    const DBTableHeadList* heads = layout.tables.GetTableHeadList().pDBHeads;
    const QList<TableCellList*>* lists = layout.tables.GetTableList();
    if (!heads || !lists) return;
    const int n = int(std::min(heads->size(), lists->size()));
    for (int i = 0; i < n; ++i) {
        if (!(*lists)[i]) continue;
        const SDBTable t((*heads)[i], *(*lists)[i]);
        // The title bar and the head row repeat on every page, so their heights are taken off the
        // space for rows.
        int64_t reserved = m_showName ? TitleHeight(*t.head) : 0;
        if (m_showHead) {
            if (t.cells->isEmpty()) break;
            reserved += std::max(t.cells->first().nRowHeight, 0);
        }
        int32_t endCol = int32_t(t.cols);
        int64_t width = 0;
        for (int32_t c = 0; c < t.cols; ++c) {
            width += t.ColWidth(c);
            // Columns from the first one that brings the total to the picture's width are left
            // out. With a width of 300 and columns of 100, two are shown.
            if (width >= W) {
                endCol = c;
                break;
            }
        }
        const int64_t avail = int64_t(H) - reserved;
        int32_t first = 0;
        int64_t sum = 0;
        for (int32_t r = 0; r < t.rows; ++r) {
            const int32_t h = t.RowHeight(r);
            // With 100 pixels available and rows of 30, the fourth row would reach 120 and opens a
            // new page. Testing r > first gives each page at least one row, even one taller than
            // the space, and so avoids empty pages.
            if (r > first && sum + h >= avail) {
                layout.pages.append({i, first, r, 0, endCol});
                first = r;
                sum = 0;
            }
            sum += h;
        }
        if (t.rows > 0) layout.pages.append({i, first, int32_t(t.rows), 0, endCol});
    }
    layout.total = int32_t(layout.pages.size());
}

HRESULT CDBRender::PrepareFrame() {
    const HRESULT hr = CIRBase::PrepareFrame();
    if (LT_FAILED(hr)) return hr;
    // While not playing, the page time stands still and no refreshed layout is taken over.
    if (!Playing()) return S_FALSE;
    std::lock_guard lock(m_layoutLock);
    PageStep();
    return hr;
}

// Must be called with m_layoutLock held.
void CDBRender::PageStep() {
    if (m_pending) {
        m_current = std::move(m_pending);
        // A refresh keeps the current page number unless the new layout has fewer pages.
        if (m_pageIndex >= m_current->total) m_pageIndex = 0;
    }
    if (!m_current || m_current->total == 0) return;
    // The interval is cut to whole units. With a page time of 100 and an interval of 40, the
    // countdown reads 60, 20, -20 and the page turns on the third frame.
    m_pageTimeLeft -= int32_t(m_frameInterval);
    int32_t next = m_pageTimeLeft <= 0 ? m_pageIndex + 1 : m_pageIndex;
    if (next >= m_current->total || next < 0) next = 0;
    // Nothing is drawn while the page stays the same and no new data came in, which also covers a
    // layout with a single page.
    if (next == m_pageIndex && !m_newData) return;
    m_pageIndex = next;
    // Drawing because of new data leaves the countdown alone, so a refresh does not prolong a
    // page.
    if (!m_newData) m_pageTimeLeft = m_pageShowTime;
    m_newData = false;
    DrawPage(m_current->pages[next]);
}

bool CDBRender::Reopen() {
    QString error;
    return LT_SUCCEEDED(m_connection->OpenDatabase(m_source, m_basePath, error));
}

// The first failure just starts the clock; a later one asks for a reconnection once more than 20
// seconds have passed, then restarts it.
bool CDBRender::HeadNeedsReconnect() {
    const uint32_t now = GetItemPaintTick();
    if (!m_headFailed) {
        m_headFailed = true;
        m_headFailTick = now;
        return false;
    }
    // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFFF0 to 5 is 21.
    if (now - m_headFailTick > kReconnectMs) {
        m_headFailTick = now;
        return true;
    }
    return false;
}

// Needs m_layoutLock held and takes m_pictureLock inside it; both stay held during the queries.
// Keep this order wherever both are taken.
void CDBRender::DrawPage(const UTablesRowColIndex& page) {
    std::lock_guard pictureLock(m_pictureLock);
    m_picture.fill(0);
    const DBTableHeadList* heads = m_current->tables.GetTableHeadList().pDBHeads;
    const QList<TableCellList*>* lists = m_current->tables.GetTableList();
    if (!heads || !lists || page.table >= heads->size() || page.table >= lists->size() ||
        !(*lists)[page.table]) {
        UploadPicture();
        return;
    }
    const SDBTable t((*heads)[page.table], *(*lists)[page.table]);
    const int32_t W = m_picture.width(), H = m_picture.height();
    {
        // The enclosing block ends the painter before UploadPicture runs.
        QPainter p(&m_picture);
        p.setClipRect(m_picture.rect());
        int64_t y = std::max(t.head->nLineWidth, 0);
        if (m_showName) {
            const int32_t titleH = TitleHeight(*t.head);
            const QRect bar(0, Clamp32(y), W, titleH);
            p.fillRect(bar, ColorFromColorRef(t.head->clrTitleBack));
            // The stored length is limited to the array, and the name is then cut at its first
            // zero character.
            const int32_t len = std::clamp(t.head->nNameLen, 0, int32_t(std::size(t.head->szName)) - 1);
            const QString title = QString::fromUtf16(t.head->szName, len).section(QChar(0), 0, 0);
            p.setFont(LogFontToQFont(t.head->lfTitleFont));
            p.setPen(ColorFromColorRef(t.head->clrTitleText));
            p.drawText(bar,
                       DrawTextFlagsToQt(LT_DT_CENTER | LT_DT_VCENTER | LT_DT_SINGLELINE | LT_DT_NOPREFIX),
                       title);
            y += titleH;
        }
        if (y < H) {
            int64_t sum = 0;
            for (int32_t c = page.firstCol; c < page.endCol; ++c) sum += t.ColWidth(c);
            // Centres a narrow table: columns totalling 500 in a width of 640 start at 70.
            const int64_t left = sum < W ? (W - sum) / 2 : 0;
            const int32_t lastCol = page.endCol - 1;
            const QString sql = t.Sql();
            if (m_showHead) {
                QStringList fields;
                const HRESULT hr = m_connection->GetTableFieldsFromDB(sql, QString(), fields);
                // Without field names the head row is replaced by a 10 pixel gap. A failed query
                // may lead to a reconnection, but an empty list does not.
                if (LT_FAILED(hr) || fields.isEmpty()) {
                    if (LT_FAILED(hr) && HeadNeedsReconnect()) Reopen();
                    y += 10;
                } else {
                    int64_t x = 0, lastH = 0;
                    for (int32_t c = page.firstCol; c < page.endCol; ++c) {
                        const _Table_Cell* cell = t.Cell(0, c);
                        if (!cell) break;
                        const int32_t w = cell->nColWidth < 1 ? 20 : cell->nColWidth;
                        const int32_t h = cell->nRowHeight < 1 ? 10 : cell->nRowHeight;
                        // A merged cell that reaches past the last column shown also closes the
                        // table's right edge.
                        const bool right = c == lastCol || (cell->bMerged && cell->nMergeMaxCol > lastCol);
                        DrawTableCell(p, t.head->nLineWidth, t.head->clrLine, *cell,
                                      fields.value(cell->nDBCol), QRect(Clamp32(left + x), Clamp32(y), w, h),
                                      false, right);
                        x += w;
                        lastH = h;
                    }
                    y += lastH;
                }
            }
            // The rows are walked even when the table cannot be opened, so the grid still appears.
            if (LT_FAILED(m_connection->OpenCurTableFromDB(sql))) Reopen();
            for (int32_t r = page.firstRow; r < page.endRow && y < H; ++r) {
                int64_t x = 0, rowH = t.RowHeight(r);
                const bool lastRow = r == page.endRow - 1;
                for (int32_t c = page.firstCol; c < page.endCol; ++c) {
                    const _Table_Cell* cell = t.Cell(r, c);
                    if (!cell) break;
                    rowH = std::max(cell->nRowHeight, 0);
                    // A cell covered by another cell's merge draws nothing but still advances x,
                    // which keeps the later columns in place.
                    if (cell->bMergeWithOthers) {
                        x += std::max(cell->nColWidth, 0);
                        continue;
                    }
                    const int32_t w = std::max(cell->bMerged ? cell->nMergeWidth : cell->nColWidth, 0);
                    const int32_t h = std::max(cell->bMerged ? cell->nMergeHeight : cell->nRowHeight, 0);
                    if (w > 0) {
                        QString text;
                        // A value that cannot be read leaves its cell blank, and the connection is
                        // reopened when it reports the need.
                        if (!m_connection->GetCellDataFromCurTable(text, cell->nDBRow, cell->nDBCol)) {
                            text.clear();
                            if (m_connection->NeedReConnectDB()) Reopen();
                        }
                        // A merge that continues on the next page still gets a bottom edge here:
                        // with endRow 10, a merge down to row 12 passes row 9.
                        const bool bottom =
                            lastRow || (cell->bMerged && cell->nMergeMaxRow > page.endRow - 1);
                        const bool right = c == lastCol || (cell->bMerged && cell->nMergeMaxCol > lastCol);
                        DrawTableCell(p, t.head->nLineWidth, t.head->clrLine, *cell, text,
                                      QRect(Clamp32(left + x), Clamp32(y), std::min(w, W), std::min(h, H)),
                                      bottom, right);
                    }
                    x += std::max(cell->nColWidth, 0);
                }
                y += rowH;
            }
            m_connection->CloseCurTable();
        }
    }
    UploadPicture();
}

// Runs on the refresh thread and holds the layout lock through all the queries, so PrepareFrame
// waits for it while playing. The queries fill a clone, which leaves the layout on screen
// untouched.
void CDBRender::RefreshDB() {
    std::lock_guard lock(m_layoutLock);
    if (!m_current) return;
    m_pending.reset();
    auto layout = std::make_unique<Layout>();
    m_current->tables.CloneListTables(&layout->tables);
    bool failed = false;
    for (int i = 0; i < layout->tables.GetHeadCount(); ++i)
        if (!layout->tables.UpdateTableListFromDB(i, m_connection.get())) failed = true;
    if (failed) {
        // The page on screen stays until a later refresh succeeds.
        m_current = std::make_unique<Layout>();
        // Starts again from the file, so the next refresh clones fresh tables. Paginate is not
        // run, so this layout gets no pages.
        m_current->tables.CreateTableListFromDBTableFile(m_filePath);
        return;
    }
    Paginate(*layout);
    m_pending = std::move(layout);
    // Makes the next PageStep draw even if the page number stays the same.
    m_newData = true;
}

HRESULT CDBRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    if (hr != S_FALSE) return hr;
    if (!changed || !name) return lt::E_PARAM;
    ComPtr<IDatabase> db;
    const HRESULT faceStatus = changed->QueryInterface(IID_IDatabase, db.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    const QString n = QString::fromUtf16(name);
    if (n == u"refreshTime") {
        const int32_t v = db->GetRefreshTime();
        if (m_db) m_db->SetRefreshTime(v);
        // Stored before Shorten, so a refresh that is just ending reloads the new value. A shorter
        // time cuts the current wait; a longer one counts from the next round.
        m_refreshTime = v;
        if (m_refresh) m_refresh->Shorten(v);
    } else if (n == u"pageShowTime") {
        const int32_t v = db->GetPageShowTime();
        if (m_db) m_db->SetPageShowTime(v);
        m_pageShowTime = v;
        std::lock_guard lock(m_layoutLock);
        // A shorter time also applies to the page on screen: 8000 left becomes 3000. A longer one
        // starts with the next page.
        if (v < m_pageTimeLeft) m_pageTimeLeft = v;
    }
    return S_OK;
}

HRESULT CDBRender::Close() {
    // The thread is ended before the lock is taken, because a running RefreshDB needs that lock to
    // finish.
    m_refresh.reset();
    {
        std::lock_guard lock(m_layoutLock);
        m_current.reset();
        m_pending.reset();
        m_connection->CloseCurTable();
    }
    const HRESULT hr = CDIBRender::Close();
    m_db = nullptr;
    return hr;
}

int32_t CDBRender::PageIndex() {
    std::lock_guard lock(m_layoutLock);
    return m_pageIndex;
}

int32_t CDBRender::PageTimeLeft() {
    std::lock_guard lock(m_layoutLock);
    return m_pageTimeLeft;
}

QList<CDBRender::UTablesRowColIndex> CDBRender::Pages() {
    std::lock_guard lock(m_layoutLock);
    // Returns a list of its own, so the caller can read it after the lock is released.
    return m_current ? m_current->pages : QList<UTablesRowColIndex>();
}

int32_t CDBRender::RefreshTimeLeft() const {
    // -1 means that no refresh thread exists, as before Create or after Close.
    return m_refresh ? m_refresh->Left() : -1;
}

int32_t CDBRender::RefreshCount() const {
    return m_refresh ? m_refresh->Refreshes() : 0;
}

namespace {

constexpr SItemPaintModuleMaker kMakers[] = {
    {ITEM_DATABASE, [] { return static_cast<CIRBase*>(new CDBRender); }},
};

const SItemPaintModule kDatabase = ItemPaintModuleRow(EItemPaintModule::Database, kMakers);
// The bool exists for its initialiser, which registers the module during static initialisation.
// kDatabase is defined above it and is therefore ready by then.
[[maybe_unused]] const bool kRegistered = RegisterItemPaintModule(kDatabase);

}  // namespace
