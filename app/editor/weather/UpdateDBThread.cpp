/*
 * Runs UpdateCityDatabase on a worker thread with its own copy of the request and forwards its
 * errors, then the end, to the receiver's thread. Begin clears the abort flag, End raises it, and
 * the download polls it.
 */
#include "ltapp/editor/weather/UpdateDBThread.h"

#include <QMetaObject>
#include <QObject>

#include "ltapp/editor/weather/CityData.h"

namespace lt::editor::weather {

CUpdateDBThread::CUpdateDBThread(QObject* receiver, SCityUpdateRequest request, QString databasePath,
                                 CSqlite3Connection* reader, ErrorHandler onError, DoneHandler onDone)
    : m_receiver(receiver),
      m_request(std::move(request)),
      m_path(std::move(databasePath)),
      m_reader(reader),
      m_onError(std::move(onError)),
      m_onDone(std::move(onDone)) {}

HRESULT CUpdateDBThread::Begin(int comFlag) {
    // A Begin during a run must not wipe out a stop already asked for.
    if (!IsRunning()) m_abort = false;
    return CUserThread::Begin(comFlag);
}

void CUpdateDBThread::End() {
    m_abort = true;
    CUserThread::End();
}

uint32_t CUpdateDBThread::ThreadProc() {
    QObject* receiver = m_receiver.data();
    auto post = [receiver](std::function<void()> call) {
        if (receiver) QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    };
    const int inserted = UpdateCityDatabase(
        m_request, m_path, *m_reader,
        [&](const QString& error) {
            // The handler is copied into the queued call, so the call does not depend on m_onError
            // when it runs.
            if (m_onError) post([handler = m_onError, error] { handler(error); });
        },
        &m_abort);
    // Stored before the done call is queued, so that onDone can read Inserted(); a stopped run
    // queues none.
    m_inserted = inserted;
    if (m_onDone && !m_abort.load()) post(m_onDone);
    return 0;
}

}  // namespace lt::editor::weather
