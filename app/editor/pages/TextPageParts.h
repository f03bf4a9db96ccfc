// What the single-line and multi-line text pages share: the font pane over
// an item's logical font, the typed numbers with their ranges, the scroll
// length as a duration and the region an item fills.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/compat.h"
#include "lt/hresult.h"

class CCustomFont;
class QLineEdit;
struct IItem;

namespace lt::editor {

// The pane shows the font (bold = weight 700, size from the height), the
// text colour and the background colour of the item.
void LoadPane(CCustomFont* pane, const LOGFONTW& font, uint32_t textArgb, uint32_t backArgb);
// The pane's weight (700 or 400), italic, underline, face (at most 31
// characters) and height into the font.
void ApplyPane(const CCustomFont* pane, LOGFONTW& font);

// The edit's number, clamped into [0, max] after the range message when it
// lies outside (the edit then shows the bound); false for text that is no
// number, which keeps the previous value.
bool TypedInRange(QLineEdit* edit, double max, double& value);

// The item's region's width and height; false when it has no region.
bool RegionSizeOf(IItem* item, int32_t& width, int32_t& height);

// The main program's frame period in milliseconds.
float FramePeriodMs();
// A scroll of frames at the frame period as the item's duration in whole
// milliseconds; a failed count (hr) leaves it.
void SetScrollDuration(IItem* item, HRESULT hr, int32_t frames);

}  // namespace lt::editor
