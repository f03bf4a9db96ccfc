// Table files and ".dbs" collections as they come from disk.
#include <QByteArray>
#include <cstdint>

#include "zk4common/ListTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The same bytes go through both table types, each with a fresh object, so no position carries
    // over.
    for (__TableType type : {GeneralTable, DBTable}) {
        CTableFileOperation f(type);
        f.OpenBytes(bytes);
        // Reading stops at the end of the data or at the first table that fails.
        while (f.GetPosition() < f.GetLength() && f.ReadTableContents()) {
        }
    }
    CListTables list;
    list.CreateTableListFromDBTableBytes(bytes);
    CDBSource source;
    source.ReadImage(data, size);
    source.GetFilePath("/tmp");
    return 0;
}
