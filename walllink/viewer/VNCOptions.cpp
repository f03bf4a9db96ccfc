#include "VNCOptions.h"

namespace walllink {

namespace {
void AllEncodingsButThree(std::array<bool, VNCOptions::kEncodings>& use) {
    use.fill(true);
    use[3] = false;
}
}  // namespace

VNCOptions::VNCOptions() {
    AllEncodingsButThree(useEncoding);
}

VNCOptions::VNCOptions(const VNCOptions& other) {
    CopyFrom(other);
    skipFullScreenPrompt = other.skipFullScreenPrompt;
    historyLimit = other.historyLimit;
    sessionRunning = other.sessionRunning;
}

VNCOptions& VNCOptions::operator=(const VNCOptions& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

void VNCOptions::CopyFrom(const VNCOptions& o) {
    const bool skip = skipFullScreenPrompt;
    const int limit = historyLimit;
    const bool running = sessionRunning;
    listenPort = o.listenPort;
    hostText = o.hostText;
    showToolbar = o.showToolbar;
    restricted = o.restricted;
    viewOnly = o.viewOnly;
    fullScreen = o.fullScreen;
    use8Bit = o.use8Bit;
    preferredEncoding = o.preferredEncoding;
    swapMouse = o.swapMouse;
    emulate3 = o.emulate3;
    emulate3Timeout = o.emulate3Timeout;
    emulate3Fuzz = o.emulate3Fuzz;
    shared = o.shared;
    bellDeiconify = o.bellDeiconify;
    disableClipboard = o.disableClipboard;
    localCursor = o.localCursor;
    scaling = o.scaling;
    fitWindow = o.fitWindow;
    scaleNum = o.scaleNum;
    scaleDen = o.scaleDen;
    useCompressLevel = o.useCompressLevel;
    compressLevel = o.compressLevel;
    enableJpeg = o.enableJpeg;
    jpegQuality = o.jpegQuality;
    cursorShape = o.cursorShape;
    noRemoteCursor = o.noRemoteCursor;
    useEncoding = o.useEncoding;
    logLevel = o.logLevel;
    logToFile = o.logToFile;
    logFileName = o.logFileName;
    skipFullScreenPrompt = skip;
    historyLimit = limit;
    sessionRunning = running;
}

void VNCOptions::ApplyQualityPreset(int preset) {
    AllEncodingsButThree(useEncoding);
    switch (preset) {
        case 0:
            preferredEncoding = 7;
            useCompressLevel = true;
            compressLevel = 6;
            use8Bit = true;
            break;
        case 1:
            preferredEncoding = 7;
            useCompressLevel = false;
            enableJpeg = true;
            jpegQuality = 6;
            use8Bit = false;
            break;
        case 2:
            preferredEncoding = 5;
            use8Bit = false;
            break;
        default:
            break;
    }
}

}  // namespace walllink
