// CDBRender: the database item (kind 17). The tables' layout comes from the
// item's file (a database source record, then the table definitions); their
// texts come live over ODBC. The tables are cut into pages that fit the item
// and shown one after another; a worker re-reads the database every
// "refreshTime" and hands the new layout to the next frame.
#pragma once

#include <atomic>
#include <memory>

#include <QtCore/QList>

#include "DIBRender.h"
#include "showmodel/ItemKinds.h"
#include "zk4common/DBSource.h"
#include "zk4common/ListTables.h"

class CRefreshDB;

class CDBRender : public CDIBRender {
public:
    struct UTablesRowColIndex {
        int32_t table, firstRow, endRow, firstCol, endCol;
    };

    CDBRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT PrepareFrame() override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // Reads every table again; run by the refresh thread when its count runs
    // out. A failure keeps the page on screen.
    void RefreshDB();

    int32_t PageIndex();
    int32_t PageTimeLeft();
    // The pages of the layout on screen.
    QList<UTablesRowColIndex> Pages();
    // Milliseconds until the refresh thread's next refresh; -1 without thread.
    int32_t RefreshTimeLeft() const;
    // Refreshes the thread has run since Play.
    int32_t RefreshCount() const;

protected:
    ~CDBRender() override;

private:
    struct Layout {
        CListTables tables;
        QList<UTablesRowColIndex> pages;
        int32_t total = 0;
    };

    // Under m_layoutLock.
    void Paginate(Layout& layout);
    void PageStep();
    void DrawPage(const UTablesRowColIndex& page);
    // 1 when the database was reopened.
    bool Reopen();
    bool HeadNeedsReconnect();

    lt::ComPtr<IDatabase> m_db;
    std::unique_ptr<CDatabaseExtend> m_connection;
    CDBSource m_source;
    QString m_filePath;

    std::mutex m_layoutLock;  // plain: nothing under it takes it again
    std::unique_ptr<Layout> m_current, m_pending;
    int32_t m_pageIndex = -1;
    int32_t m_pageTimeLeft = 0;
    bool m_newData = false;
    bool m_headFailed = false;
    uint32_t m_headFailTick = 0;

    std::atomic<int32_t> m_showName{0}, m_showHead{1}, m_refreshTime{30000}, m_pageShowTime{10000};
    std::unique_ptr<CRefreshDB> m_refresh;

    friend class CRefreshDB;
};
