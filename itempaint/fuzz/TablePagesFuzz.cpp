// Table pages laid out and drawn from arbitrary ".tbs" bytes; the first byte
// picks the heading row and title flags.
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <cstddef>
#include <cstdint>

#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

// LeakSanitizer looks this function up by name, hence the C linkage and default visibility. Leaks
// with fontconfig in their stack are not reported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static.
    static int argc = 1;
    static char name[] = "table_pages_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // The platform is read when the application is constructed, so it must be set first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size < 1) return 0;
    const QString folder = QDir::tempPath() + QStringLiteral("/lt_table_fuzz_%1").arg(qint64(getpid()));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/t.tbs");
    {
        // The inner scope closes the file, flushing it before the table reads it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
    }
    lt::ComPtr<IItem> item;
    if (Prj_CreateItem(item.Put(), ITEM_TABLE) != S_OK) return 0;
    lt::ComPtr<IFileSource> src;
    item->GetFileSource(src.Put(), 0);
    src->SetFilePath(path);
    lt::ComPtr<ITable> table;
    item->QueryInterface(IID_ITable, table.PutVoid());
    table->SetIsShowHead(data[0] & 1);
    table->SetIsShowTableName((data[0] >> 1) & 1);
    // A first byte of 0xA3 sets both flags, and its upper half, 10, gives 58 and 34.
    DoMultiPicGen(item.Get(), 48 + (data[0] >> 4), 24 + (data[0] >> 4), folder, nullptr);
    return 0;
}
