/*
 * Keeps one settings record per dialog class name, and parses typed integers and reports refused
 * ones through the host's prompter.
 */
#include "ChipKit.h"

#include <map>
#include <string>

#include "zk4common/HostPrompter.h"

namespace lt::screensetup::chips {

SChipMemory& ChipMemory(const char* dialogClass) {
    static std::map<std::string, SChipMemory> memories;
    // The first lookup of a name inserts a record with its defaults; references handed out earlier
    // stay valid.
    return memories[dialogClass];
}

bool ParseInteger(const QString& text, long long& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

void ShowIntegerMessage() {
    if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(QStringLiteral("Please enter an integer."));
}

void ShowRangeMessage(long long low, long long high) {
    if (IHostPrompter* p = GetHostPrompter())
        p->ShowMessage(QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
}

}  // namespace lt::screensetup::chips
