// The worker of a city-list update. It works on a copy of the request; what
// it has to tell (each error, then the end) reaches the receiver's thread as
// queued calls, never from the worker itself.
#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

#include "ltapp/editor/weather/CityListUpdate.h"
#include "zk4common/UserThread.h"

class QObject;

namespace lt::editor::weather {

class CUpdateDBThread final : public CUserThread {
public:
    using ErrorHandler = std::function<void(const QString&)>;
    using DoneHandler = std::function<void()>;

    // reader is the page's city connection; it outlives the thread.
    CUpdateDBThread(QObject* receiver, SCityUpdateRequest request, QString databasePath,
                    CSqlite3Connection* reader, ErrorHandler onError, DoneHandler onDone);
    ~CUpdateDBThread() override { End(); }

    uint32_t ThreadProc() override;
    // Aborts a request in flight before waiting for the body.
    void End() override;
    HRESULT Begin(int comFlag) override;

    int Inserted() const { return m_inserted.load(); }

private:
    QPointer<QObject> m_receiver;
    SCityUpdateRequest m_request;
    QString m_path;
    CSqlite3Connection* m_reader;
    ErrorHandler m_onError;
    DoneHandler m_onDone;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_inserted{0};
};

}  // namespace lt::editor::weather
