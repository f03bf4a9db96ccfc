// RTF from files and the clipboard, read and written back.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

#include "ltplatform/rtf/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "rtf_fuzz";
    static char* argv[] = {name, nullptr};
    // Built on the first input and reused for the later ones; the platform is set first because
    // the QGuiApplication constructor reads it.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    QTextDocument doc;
    if (lt::rtf::Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), doc) == S_OK) {
        // Accepted input makes the full trip; the second Read's result is ignored.
        const QByteArray again = lt::rtf::Write(doc);
        QTextDocument second;
        lt::rtf::Read(again, second);
    }
    return 0;
}
