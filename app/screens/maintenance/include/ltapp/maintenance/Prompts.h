// Small pieces the maintenance and administration dialogs share: the
// access-code prompt, the card-number input, a comparison with a narrow
// literal, the JSON parse entry and a checked formatter of language texts.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

class CZk4Config;
class QCheckBox;
class QLineEdit;

namespace lt::maintenance {

// The key switch: process-wide, 1 at start; only the prompt shows and changes it.
int32_t KeySwitch();
void SetKeySwitch(int32_t value);

// Resource 152: a password field (1003) and the hidden key-switch box (1009),
// shown once the hidden word is typed. The caller checks the text it takes.
class CKeyInput : public QDialog {
public:
    explicit CKeyInput(CZk4Config& config, QWidget* parent = nullptr);
    ~CKeyInput() override;

    // The entered text, taken out of the edit (the caller wipes it).
    QString TakeText();
    QLineEdit* Edit() const { return m_edit; }
    QCheckBox* KeyBox() const { return m_check; }
    // Hidden-word checks still running (each text change starts one).
    bool CheckPending() const { return m_pending->load() > 0; }

private:
    void OnTextChanged();
    void OnKeyBoxClicked();

    CZk4Config& m_config;
    QLineEdit* m_edit;
    QCheckBox* m_check;
    // Shared with the checks, which may end after the dialog.
    std::shared_ptr<std::atomic<int>> m_pending;
    std::shared_ptr<std::atomic<uint64_t>> m_generation;
};

// Resource 346: a card number (edit 1814) in 1..2048; a value outside is
// refused with the validation message and the dialog stays open.
class CCardNumberInput : public QDialog {
public:
    explicit CCardNumberInput(QWidget* parent = nullptr);
    int Number() const { return m_number; }
    void SetNumber(int number);
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    QLineEdit* m_edit;
    int m_number = 1;
};

// The wide text equals the narrow one read as Latin-1 (exact, case-sensitive).
bool IsStringEqualA(const QString& wide, const char* narrow);

// Handlers of the weather editor's list reader: string values and map keys.
using JsonTextHandler = int (*)(void* context, const unsigned char* text, size_t length);
void SetJsonListHandlers(JsonTextHandler onString, JsonTextHandler onMapKey);
// Parses at most length bytes of text with those handlers and context
// (comments allowed); a parse error is dropped unshown. Always 0.
int ParseJson(void* context, const char* text, size_t length);

// A language text with its printf conversions filled in order; an argument
// whose kind does not fit its conversion is written plainly, a missing one
// leaves the conversion as it stands.
QString FormatText(const QString& pattern, std::initializer_list<QVariant> args);
// The same for the text of a language key.
QString FormatKey(const QString& key, std::initializer_list<QVariant> args);

}  // namespace lt::maintenance
