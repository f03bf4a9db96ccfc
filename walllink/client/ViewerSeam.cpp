#include "ViewerSeam.h"

namespace walllink {

// Nothing to start until the viewer is built: 1, nothing done.
HRESULT InitVncViewer(void*) {
    return S_FALSE;
}
HRESULT ReleaseVncViewer() {
    return S_FALSE;
}

}  // namespace walllink
