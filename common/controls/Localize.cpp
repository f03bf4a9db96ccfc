/*
 * Puts translated texts on a dialog's title and on its direct children that carry a control id,
 * looking each up under a key built from the prefix, dialog id and control id.
 */
#include "zk4controls/Localize.h"

#include <QVariant>
#include <QWidget>

#include "zk4common/Language.h"

void LocalizeWidgets(QWidget* dialog, int dialogId, const QString& keyPrefix,
                     const std::function<QString(const QString&)>& lookup) {
    if (!dialog) return;
    // With prefix "A_" and dialog 12 the keys are "A_IDD12_Title" and, for control 7, "A_IDD12_7".
    const QString base = keyPrefix + QStringLiteral("IDD%1_").arg(dialogId);
    const QString title = lookup(base + QStringLiteral("Title"));
    if (!title.isEmpty()) dialog->setWindowTitle(title);
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = child->property(kControlIdProperty).toInt();
        // A child without the property also reads as 0.
        if (id == 0) continue;
        const QString text = lookup(base + QString::number(id));
        // An empty answer leaves the present text in place.
        if (text.isEmpty()) continue;
        // Buttons, labels and edits each keep their text under "text".
        if (child->metaObject()->indexOfProperty("text") >= 0)
            child->setProperty("text", text);
        else
            child->setWindowTitle(text);
    }
}

void LocalizeDialog(QWidget* dialog, int dialogId, const CLanguage& language, const QString& keyPrefix) {
    LocalizeWidgets(dialog, dialogId, keyPrefix,
                    [&language](const QString& key) { return language.GetRawString(key); });
}
