// The user-file reader over arbitrary bytes: every record it yields is read
// through the accessors that touch its name and password part.
#include <cstddef>
#include <cstdint>

#include "UserFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lt::shell;
    UserFileContent content;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (LT_FAILED(ParseUserFile(bytes, content))) return 0;
    for (const user_info& u : content.users) {
        (void)u.Name();
        (void)u.PlainPassword();
        (void)RightsOfKind(u.Kind());
        if (u.IsPlain()) (void)u.PasswordMatches(QStringLiteral("x"));
    }
    const QByteArray again = FormatUserFile(content);
    UserFileContent back;
    if (LT_FAILED(ParseUserFile(again, back)) || back.users.size() != content.users.size()) __builtin_trap();
    return 0;
}
