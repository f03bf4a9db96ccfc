// The output data-port swap: for every target port the source port whose
// data it sends, with fixed routings and one routing the operator keeps in
// "default.exch" in the program folder.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "lt/hresult.h"
#include "zk4common/HWParamRcvGeneral.h"

class QComboBox;

namespace lt::screensetup {

using PortRouting = std::array<int32_t, 64>;

// 16, 32 or 64 by the output-mode byte and the extension byte's low bits.
int SwapPortCount(const CHWParamRcvGeneral& general);

// The routing of a fixed command (8027, 8025, 8028, 8026, 8029, 8030, 8031)
// for n ports; entries from n on are 0.
PortRouting FixedRouting(int command, int n);

// Tables to routing (the first n entries) and back.
PortRouting RoutingOf(const CHWParamRcvGeneral& general, int n);
void WriteRouting(const PortRouting& routing, int n, CHWParamRcvGeneral& general);

// "default.exch" in the program folder; empty when that folder is unknown.
QString CustomRoutingPath();
// Reads a saved routing over routing: false, routing untouched, for a missing
// file, one shorter than 256 bytes, a foreign signature or an entry outside
// 0 … 63 (entries become port bytes).
bool ReadCustomRouting(const QString& path, PortRouting& routing);
// All 64 entries behind the signature, written atomically.
HRESULT WriteCustomRouting(const QString& path, const PortRouting& routing);

class CDataSwapDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8026;
    static constexpr int kFirstList = 8312;
    CDataSwapDlg(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

    int PortCount() const { return m_ports; }
    const PortRouting& Routing() const { return m_routing; }
    void OnCommand(int id);

private:
    void FillLists();
    void ShowRouting();
    void OnListChanged();
    void Apply(const PortRouting& routing);

    CHWParamRcvGeneral* m_general;
    int m_ports;
    PortRouting m_routing{};
    std::array<QComboBox*, 64> m_lists{};
};

}  // namespace lt::screensetup
