// How the sending-card pages talk to the card: each operation blocks in the
// sending engine for up to seconds, so it runs on a worker while this
// thread's event loop turns (the progress dialog repaints, the host's
// forwarded messages arrive). The pages keep every widget on their thread.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "lt/hresult.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4controls/Localize.h"

class IProgressDlg;

namespace lt::screensetup {

// Runs op on a worker and answers its status once it has ended.
HRESULT RunCardWork(const std::function<HRESULT()>& op);

// A progress dialog over the application's main window with the texts of
// the two keys, shown and begun; null when it cannot be made.
IProgressDlg* OpenCardProgress(const char* titleKey, const char* textKey);
// Ends (with status) and destroys what OpenCardProgress made; null is fine.
void CloseCardProgress(IProgressDlg* dialog, HRESULT status);

// Asks the sending card for its detection record on a worker: on port
// (1025 USB, else a COM number), or with port 0 on USB first and then the
// serial ports; port becomes the one that answered. record is filled only
// on success.
HRESULT DetectCardOnWorker(int& port, SSCDetectBack& record);

// A message box with the text of key (through the host's prompter).
void TellKey(const char* key);
void Tell(const QString& text);
QString Text(const char* key);

// A control with its number, by which its text is found.
template <class W>
W* WithId(W* w, int id) {
    w->setProperty(kControlIdProperty, id);
    return w;
}

}  // namespace lt::screensetup
