// What the remote-control dialogs build their controls with.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::remote {

// A control that the dialog's translation finds by its number.
template <class W>
W* Numbered(W* w, int id) {
    ui::SetControlId(w, id);
    return w;
}

inline QString LangText(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

// The question of key with Yes and No; true for Yes.
inline bool AskedYes(const char* key) {
    return ui::MessageByKey(QString::fromLatin1(key), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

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
