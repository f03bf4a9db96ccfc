// The card flash test dialog (resource 109): raw flash access by 256-byte
// page to a receiving card, to a module behind one, or to the sending card's
// first or second flash: erase, read into the data text, write the data
// text, write a whole file (with an optional read-back check) or read
// kilobytes into a file. Every operation runs on the dialog's one worker, the
// dialog busy meanwhile; messages, file dialogs and the progress dialog live
// on the interface thread. Its captions are not translated.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class IProgressDlg;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lt::maintenance {

enum EFlashTestControl : int {
    kFlashErase64k = 2092,
    kFlashErase4k = 2093,
    kFlashRead = 2094,
    kFlashData = 2095,
    kFlashHigh = 2096,
    kFlashLow = 2097,
    kFlashCard = 2101,
    kFlashEraseAndWrite = 2102,
    kFlashGroup = 2103,
    kFlashModuleIndex = 2105,
    kFlashSending = 2108,
    kFlashSecond = 2109,
    kFlashModule = 2110,
    kFlashFileOps = 2111,
    kFlashAllCards = 2112,
    kFlashVerify = 2113,
    kFlashWriteFile = 2157,
    kFlashReadFile = 2158,
    kFlashKilobytes = 2159,
    kFlashWrite256 = 1045,
};

// The data text as the write buttons take it: 256 bytes, 0xFF where the text
// gives none. Leading blanks are skipped, then pairs of characters (each
// followed by any blanks) are read as hexadecimal numbers until one does not
// read or half the text's length (at most 256) is reached.
std::array<uint8_t, 256> ParseFlashText(const QString& text);
// Each byte as two lower-case hexadecimal digits and a blank.
QString FlashBytesText(const uint8_t* bytes, size_t n);

class CFlashOPTest : public QDialog {
public:
    explicit CFlashOPTest(QWidget* parent = nullptr);
    ~CFlashOPTest() override;

    QPushButton* Button(int control) const;
    QCheckBox* Check(int control) const;
    QLineEdit* Edit(int control) const;
    QPlainTextEdit* DataEdit() const { return m_data; }
    bool IsIdle() const { return m_idle; }

    void reject() override;

private:
    enum class Target { kReceiving, kModule, kSending };
    struct SValues {
        int high = 7, low = 0, card = 0, group = 0, module = 0, kilobytes = 1;
        bool sending = false, second = false, fileOps = false, allCards = false, verify = false,
             onModule = false;
        QString data;
        Target target() const {
            return onModule ? Target::kModule : sending ? Target::kSending : Target::kReceiving;
        }
        // Receiving-card and module calls are bracketed by the block flags
        // unless the sending-card flag is set.
        bool bracketed() const { return !sending; }
        uint32_t byteAddress() const { return uint32_t(high * 256 + low) << 8; }
    };
    struct SFileWrite;

    // Reads the controls; a value out of its range shows why and gives false.
    bool TakeValues(SValues& v);
    void OnSendingCheck();
    void OnKilobytesEdited(const QString& text);
    void Run(std::function<void(const SValues&)> operation);
    void SetBusy(bool busy);
    void OnUi(const std::function<void()>& call);
    int Box(const QString& text, int icon, int buttons = 0x400);
    void BoxKey(const char* key, int icon = 2);
    QString AskFile(bool save, const QString& name, const QString& extension, const QString& filter);

    // Worker.
    void Erase64k(const SValues& v);
    void Erase4k(const SValues& v);
    void Read(const SValues& v);
    void Write256(const SValues& v);
    void EraseAndWrite(const SValues& v);
    void WriteFromFile(const SValues& v);
    void ReadToFile(const SValues& v);
    int32_t ReadFlash(const SValues& v, int card, void* buffer, int length);
    int32_t WriteCardFile(const SValues& v, const std::vector<uint8_t>& data, int cards);
    int32_t WriteModuleFile(const SValues& v, const std::vector<uint8_t>& data);
    int32_t WriteSendingFile(const SValues& v, const std::vector<uint8_t>& data);
    // The erase-then-pages shape of the receiving-card and module writes.
    int32_t WritePages(SFileWrite& w, const std::vector<uint8_t>& data);
    int32_t Verify(SFileWrite& w, const std::vector<uint8_t>& data, const std::vector<int>& cards);
    IProgressDlg* OpenProgress(const QString& title);
    void SetTitle(IProgressDlg* dialog, const QString& title);
    void CloseProgress(IProgressDlg* dialog);
    void ShowData(const QString& text);

    std::vector<QPushButton*> m_buttons;
    std::vector<QCheckBox*> m_checks;
    std::vector<QLineEdit*> m_edits;
    QPlainTextEdit* m_data = nullptr;
    QString m_kilobytesText = QStringLiteral("1");
    bool m_idle = true;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};

}  // namespace lt::maintenance
