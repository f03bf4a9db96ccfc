// The session window's pictures: the frame's icon and the tool bar's
// strip of twelve 16 x 16 pictures.
#pragma once

#include <QIcon>

namespace walllink {

QIcon SessionIcon();
// Picture n (0 to 11) of the strip; an empty icon past it.
QIcon ToolbarPicture(int n);

}  // namespace walllink
