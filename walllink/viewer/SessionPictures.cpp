/*
 * Supplies the window icon and cuts tool bar pictures from a strip loaded once.
 */
#include "SessionPictures.h"

#include <QPixmap>

namespace walllink {

QIcon SessionIcon() {
    return QIcon(QStringLiteral(":/walllink/viewer/icon.png"));
}

QIcon ToolbarPicture(int n) {
    static const QPixmap strip(QStringLiteral(":/walllink/viewer/toolbar.png"));
    // Picture 3 needs a strip 64 pixels wide.
    if (n < 0 || n >= 12 || strip.width() < (n + 1) * 16) return {};
    return QIcon(strip.copy(n * 16, 0, 16, 16));
}

}  // namespace walllink
