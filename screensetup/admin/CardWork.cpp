#include "CardWork.h"

#include <QEventLoop>
#include <QWidget>
#include <thread>

#include "Zk4ScreenSetup.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

HRESULT RunCardWork(const std::function<HRESULT()>& op) {
    QEventLoop loop;
    HRESULT status = E_FAIL;
    std::thread worker([&] {
        status = op();
        // Queued: the loop may not have started yet, and it quits on its own thread.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return status;
}

IProgressDlg* OpenCardProgress(const char* titleKey, const char* textKey) {
    IProgressDlg* dialog = nullptr;
    QWidget* main = qobject_cast<QWidget*>(MessageBus::MainWindow());
    if (LT_FAILED(CreateProcessDlg(&dialog, main)) || !dialog) return nullptr;
    dialog->SetTitle(Text(titleKey));
    if (textKey) dialog->SetInfoText(Text(textKey));
    dialog->Begin();
    return dialog;
}

void CloseCardProgress(IProgressDlg* dialog, HRESULT status) {
    if (!dialog) return;
    dialog->End(status);
    DestroyProcessDlg(dialog);
}

HRESULT DetectCardOnWorker(int& port, SSCDetectBack& record) {
    const int asked = port;
    SSCDetectBack reply = SSCDetectBack::Default();
    int found = asked == 0 ? 1025 : asked;
    HRESULT hr = RunCardWork([&] {
        HRESULT r = Zk4DetectSendingCard(&found, 0, reply.bytes, SSCDetectBack::kSize);
        if (LT_FAILED(r) && asked == 0) {
            found = 0;
            r = Zk4DetectSendingCard(&found, 0, reply.bytes, SSCDetectBack::kSize);
        }
        return r;
    });
    if (LT_FAILED(hr)) return hr;
    port = found;
    record = reply;
    return S_OK;
}

void Tell(const QString& text) {
    if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(text);
}

void TellKey(const char* key) {
    Tell(Text(key));
}

QString Text(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

}  // namespace lt::screensetup
