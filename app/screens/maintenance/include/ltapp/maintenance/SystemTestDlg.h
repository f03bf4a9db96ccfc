// The PC system information dialog (dialog 272): what the player PC is made
// of, for judging whether it can drive the wall. Each report is gathered by a
// small collector reading the system's own files under one root folder ("/"
// on a real machine; tests point it at a fixture tree) when it is made;
// nothing is saved. Everything here runs on the interface thread.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "lt/hresult.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace lt::maintenance {

// Gigabytes of a size in MB, two decimals cut, not rounded: "931.51 GB".
QString GigabytesText(uint64_t megabytes);
// The lines of the twelve standard formats whose bits (1 .. 2048, in the
// order 11.025, 22.05, 44.1 kHz; mono, stereo; 8, 16 bit) are set in mask.
QString SoundFormatsText(uint32_t mask);
// The lines of the six optional functions whose bits (1 .. 32) are set.
QString SoundFunctionsText(uint32_t mask);

class CTestCPU {
public:
    explicit CTestCPU(const QString& root = QStringLiteral("/"));
    QString Report() const;

    QString vendor, processorType, architecture, level, revision;
    QString minimumAddress, maximumAddress;
    long processors = 0, speedMHz = 0, pageSize = 0;
    unsigned long activeMask = 0;
};

class CTestMemory {
public:
    explicit CTestMemory(const QString& root = QStringLiteral("/"));
    QString Report() const;

    // Bytes.
    long load = 0;
    uint64_t totalPhysical = 0, freePhysical = 0, totalPageFile = 0, freePageFile = 0, totalVirtual = 0,
             freeVirtual = 0;
};

class CTestSoundCard {
public:
    // The default output of Qt Multimedia.
    CTestSoundCard();
    QString Report() const;

    bool found = false;
    QString name;
    int productId = 0, manufacturerId = 0, channels = 0;
    QString version = QStringLiteral("0.0");
    QString formats, functions;
};

class CTestDisplayCard {
public:
    // The DRM driver of the first card node stands for the video BIOS.
    explicit CTestDisplayCard(const QString& root = QStringLiteral("/"));
    QString biosDate, biosVersion;
};

class CTestBIOS {
public:
    explicit CTestBIOS(const QString& root = QStringLiteral("/"));
    QString Report() const;
    QString systemDate, systemVersion, videoDate, videoVersion;
};

class CTestKeyboard {
public:
    // The X server's keyboard; empty without one.
    CTestKeyboard();
    QString Report() const;
    int type = 0, subType = 0, functionKeys = 0;
    long repeatSpeed = 0, repeatDelay = 0;
    QString lastKey, layout;
    bool preference = false;
};

class CTestMouse {
public:
    // The X server's pointer and the style hints; zeros without a mouse.
    CTestMouse();
    QString Report() const;
    bool present = false, swapped = false;
    long speed = 0, buttons = 0;
    int thresholdX = 0, thresholdY = 0, doubleClickMs = 0, doubleClickWidth = 0, doubleClickHeight = 0,
        dragWidth = 0, dragHeight = 0;
};

// The network report: the adapters of this network namespace (getifaddrs and
// sysfs under root), their gateways and DHCP servers.
QString NetworkReport(const QString& root = QStringLiteral("/"));
// Every device udev knows, one description a line.
QString AllDevicesReport();

// The start-up probes the video report shows.
struct SVideoProbes {
    QSize maxTexture{16384, 16384};
    bool mustPow2Texture = false;
    HRESULT videoRendererStatus = 0;
};

class CSystemTestDlg : public QDialog {
public:
    CSystemTestDlg(SVideoProbes probes, QWidget* parent = nullptr, const QString& root = QStringLiteral("/"));
    ~CSystemTestDlg() override;
    // The dialog that exists, or null.
    static CSystemTestDlg* Current();

    QLabel* Line(int control) const;
    QPushButton* Button(int control) const;
    QTreeWidget* Drives() const { return m_drives; }
    QPlainTextEdit* Detail() const { return m_detail; }
    QGroupBox* DetailBox() const { return m_detailBox; }
    bool CpuUsageRunning() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillSummary();
    void FillDrives();
    void Show(const QString& title, const QString& report);
    void OnCpuTick();

    SVideoProbes m_probes;
    QString m_root;
    QTreeWidget* m_drives = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    QGroupBox* m_detailBox = nullptr;
    QTimer* m_cpuTimer = nullptr;
    std::vector<QLabel*> m_lines;
    std::vector<QPushButton*> m_buttons;
    uint64_t m_lastBusy = 0, m_lastTotal = 0;
    bool m_haveLast = false;
};

}  // namespace lt::maintenance
