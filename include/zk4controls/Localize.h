// Re-texts a dialog from a language file: its caption from
// "<prefix>IDD<id>_Title" and each direct child that carries a control
// number (its "controlId" property) from "<prefix>IDD<id>_<number>". An empty
// or missing text keeps the resource text; no line-break conversion. Children
// of children are left to their own dialog's call.
#pragma once

#include <QString>
#include <functional>

#include "zk4controls_export.h"

class QWidget;
class CLanguage;

// The property a control's number is kept under.
inline constexpr char kControlIdProperty[] = "controlId";

// lookup answers a key's text, empty when there is none.
ZK4CONTROLS_EXPORT void LocalizeWidgets(QWidget* dialog, int dialogId, const QString& keyPrefix,
                                        const std::function<QString(const QString&)>& lookup);
ZK4CONTROLS_EXPORT void LocalizeDialog(QWidget* dialog, int dialogId, const CLanguage& language,
                                       const QString& keyPrefix);
