// Three small editors of receiving-card fields: the line blanking and the
// special module of the general parameters, and the output offsets of one
// card's sixteen data ports in the layout.
#pragma once

#include <QDialog>
#include <array>

#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWRecords.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lt::screensetup {

class CLineBlankingSetting : public QDialog {
    Q_OBJECT
public:
    explicit CLineBlankingSetting(CHWParamRcvGeneral* general, QWidget* parent = nullptr);
    void accept() override;
    void reject() override;

private:
    void OnEdited();

    CHWParamRcvGeneral* m_general;
    QLineEdit* m_edit;
    uint16_t m_opening;
};

class CSpecailModuleSetting : public QDialog {
    Q_OBJECT
public:
    explicit CSpecailModuleSetting(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    CHWParamRcvGeneral* m_general;
    QCheckBox* m_special;
    QComboBox* m_lines;
};

class COutputOffset : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPorts = 16;
    explicit COutputOffset(SRcvRegionData* region, QWidget* parent = nullptr);
    void accept() override;

private:
    void OnEdited(int port);
    void Write();
    void Clear();

    SRcvRegionData* m_region;
    std::array<QLineEdit*, kPorts> m_edits{};
    std::array<int, kPorts> m_values{};
    QCheckBox* m_linked;
};

}  // namespace lt::screensetup
