// The scan-method choice the stand-alone layout form of the settings dialog
// shows over its parameter-source group.
#pragma once

#include <QWidget>

namespace lt::screensetup {

class CScanMethodSel : public QWidget {
public:
    static constexpr int kDialogId = 8053;
    explicit CScanMethodSel(QWidget* parent = nullptr);
    // 0 normal, 1 refresh first.
    int ScanMethod() const { return m_choice; }

private:
    int m_choice = 0;
};

}  // namespace lt::screensetup
