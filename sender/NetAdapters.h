// The wired network adapters the engine can run on, and switching them on.
#pragma once

#include <QString>
#include <vector>

#include "lt/hresult.h"

struct SNetCard {
    QString name;         // the interface name pcap opens
    QString description;  // cut at " - ", as the list shows it
};

// Applies the description cut, the filter of wireless, Bluetooth and VPN
// adapters and the order of the list to adapters in the system's order.
std::vector<SNetCard> FilterAndSortAdapters(std::vector<SNetCard> systemOrder);

// The system's adapters in its order (interface index), each with a
// description that names its kind (wireless, Bluetooth, VPN) where it has one.
// Reads the calling thread's network namespace.
std::vector<SNetCard> EnumerateSystemAdapters();

// Brings every wired interface of the list that is down up (rtnetlink). Quiet
// on any failure (without CAP_NET_ADMIN nothing changes).
void SwitchOnWiredConnections();

// Copies text (in the ANSI code page) into a 260-byte buffer, always
// terminated inside it and never cutting a multi-byte character; the rest is zero.
void CopyAdapterText(const QString& text, char* out);

// The library's adapter list.
HRESULT RebuildAdapterList(int* count);
HRESULT GetAdapterInfo(int index, char* name, char* description);
