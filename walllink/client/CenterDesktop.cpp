#include "CenterDesktop.h"

#include "ViewerSeam.h"

namespace walllink {

HRESULT CCenterDesktop::OpenRemoteDesktop(const GUID*, int32_t) {
    return lt::E_NOIMPLEMENT;
}

HRESULT CCenterDesktop::CloseRemoteDesktop(const GUID*) {
    return lt::E_NOIMPLEMENT;
}

void CCenterDesktop::PlayerDialled() {
    InitVncViewer(m_transport);
}

void CCenterDesktop::NoneDialled() {
    ReleaseVncViewer();
}

HRESULT CCenterDesktop::OnDesktopData(CPlayer&, const SPlayerMessage&) {
    return S_FALSE;
}

}  // namespace walllink
