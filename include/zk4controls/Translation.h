// The language source of the shared controls; the main program implements it.
#pragma once

#include <QString>

class QWidget;

class ITranslation {
public:
    // The display text of a language key.
    virtual QString GetString(const QString& key) = 0;
    // Sets the caption and control texts of a window made from the given
    // dialog template; a text the language lacks stays as it is.
    virtual void TranslateWindow(QWidget* window, int dialogId) = 0;

protected:
    ~ITranslation() = default;
};
