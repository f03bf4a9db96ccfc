// A command document as a controller or a command file sends it.
#include <cstddef>
#include <cstdint>

#include "ltapp/remote/TdnCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    CTdnCommand command;
    if (LT_SUCCEEDED(
            command.LoadXmlString(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))))) {
        QString text;
        command.GetXmlString(&text);
        CTdnCommand again;
        again.LoadXmlString(text);
    }
    return 0;
}
