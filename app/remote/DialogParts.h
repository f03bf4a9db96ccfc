// What the remote-control dialogs build their controls with: controls found
// by their numbers, texts and boxes by key, whole numbers typed in a range.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QValidator>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::remote {

// A control that the dialog's translation finds by its number.
template <class W>
W* Numbered(W* w, int id) {
    ui::SetControlId(w, id);
    return w;
}

// The first child of parent with the control number, or null.
inline QWidget* FindControl(const QWidget* parent, int id) {
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (ui::ControlId(w) == id) return w;
    return nullptr;
}

inline QString LangText(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

// The question of key with Yes and No; true for Yes.
inline bool AskedYes(const char* key) {
    return ui::MessageByKey(QString::fromLatin1(key), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

inline QMessageBox::StandardButton MessageByKey(const char* key,
                                                QMessageBox::Icon icon = QMessageBox::Warning) {
    return ui::MessageByKey(QString::fromLatin1(key), icon);
}

// Decimal digits only, at most top: a digit that would pass the top is
// refused as it is typed; a value below bottom (or nothing) is not finished.
class CWholeNumberValidator : public QValidator {
public:
    CWholeNumberValidator(int bottom, int top, QObject* parent)
        : QValidator(parent), m_bottom(bottom), m_top(top) {}
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        for (QChar c : input)
            if (!c.isDigit()) return Invalid;
        bool ok = false;
        const qlonglong value = input.toLongLong(&ok);
        if (!ok || value > m_top) return Invalid;
        return value < m_bottom ? Intermediate : Acceptable;
    }

private:
    int m_bottom, m_top;
};

// OK (1) with the caller's caption and Cancel (2), wired to the dialog; ok
// gets the OK button when given.
inline QDialogButtonBox* OkCancel(QDialog* dialog, const QString& okText, QPushButton** ok = nullptr) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* okButton = Numbered(box->addButton(okText, QDialogButtonBox::AcceptRole), 1);
    okButton->setDefault(true);
    if (ok) *ok = okButton;
    Numbered(box->addButton(QDialogButtonBox::Cancel), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace lt::remote
