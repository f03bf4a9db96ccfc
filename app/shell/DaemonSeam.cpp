#include "DaemonSeam.h"

namespace lt::shell {

HRESULT DaemonRegister(QWidget*) { return S_FALSE; }
HRESULT DaemonSayGoodbye(QWidget*, bool) { return S_FALSE; }

}  // namespace lt::shell
