/*
 * Holds what the text pages share: moving fonts between an item and the font pane, checking typed
 * numbers, the block of scroll controls, and remaking an item's content. RefreshTextContent is the
 * centre of the last part: it either draws page pictures at the region's size or turns a frame
 * count into a duration.
 */
#include "TextPageParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "Numbered.h"
#include "itempaint/ItemPaint.h"
#include "lt/unknown.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/PrjNode.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

// Blocking signals keeps a program change from looking like typing, and skipping an equal text
// leaves the cursor where it is.
void SetText(QLineEdit* edit, const QString& text) {
    const QSignalBlocker quiet(edit);
    if (edit->text() != text) edit->setText(text);
}

void LoadPane(CCustomFont* pane, const LOGFONTW& font, uint32_t textArgb, uint32_t backArgb) {
    pane->m_bItalic = font.lfItalic != 0;
    pane->m_bUnderline = font.lfUnderline != 0;
    // Only a weight of exactly 700 shows as bold, the same value ApplyPane writes for bold.
    pane->m_bBold = font.lfWeight == 700;
    pane->m_strFontName = QString::fromUtf16(font.lfFaceName);
    pane->m_nFontSize = FontHeightToPointSize(font.lfHeight);
    pane->m_clrText = ColorRefOf(textArgb);
    pane->m_clrBack = ColorRefOf(backArgb);
    pane->UpdateShow();
}

// Changes only the fields the pane can edit, so the caller passes in the item's current font and
// keeps the rest of it.
void ApplyPane(const CCustomFont* pane, LOGFONTW& font) {
    font.lfWeight = pane->m_bBold ? 700 : 400;
    font.lfItalic = pane->m_bItalic ? 1 : 0;
    font.lfUnderline = pane->m_bUnderline ? 1 : 0;
    // lfFaceName has 32 places. Cutting the name to 31 and zeroing the array first leaves a
    // terminating zero after even the longest name.
    const QString face = pane->m_strFontName.left(31);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), font.lfFaceName);
    font.lfHeight = PointSizeToFontHeight(pane->m_nFontSize);
}

// False means there was no usable number, and value is then untouched. A number out of range still
// returns true: with max 1000, typing 1500 shows the message, puts 1000 in the field and returns
// 1000 in value.
bool TypedInRange(QLineEdit* edit, double max, double& value) {
    bool ok = false;
    const double typed = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(typed)) return false;
    value = typed;
    if (typed < 0 || typed > max) {
        lt::ui::ShellMessage m;
        m.key = QStringLiteral("IDS_VezodedOr4_TextPage_Range");
        m.text = lt::ui::LoadLangString(m.key) + QStringLiteral(" 0 - %1").arg(max);
        lt::ui::ShowShellMessage(m);
        value = std::clamp(typed, 0.0, max);
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value));
    }
    return true;
}

// Both sizes are set to 0 first, so they are defined even when the item is null or has no parent
// region.
bool RegionSizeOf(IItem* item, int32_t& width, int32_t& height) {
    width = height = 0;
    lt::ComPtr<IRegion> region;
    if (!item || LT_FAILED(item->GetParent(IID_IRegion, region.PutVoid())) || !region) return false;
    const SRegionRect r = region->GetRect();
    width = r.Width;
    height = r.Height;
    return true;
}

// The page becomes the Qt parent and owns the controls. The two length radios take their numbers
// from the caller; the rest are fixed here.
void CScrollControls::Make(QWidget* page, int byTimeId, int byCountId) {
    autoUpdate = Numbered(new QCheckBox(page), 1799);
    intervalLabel = Numbered(new QLabel(page), 1800);
    interval = Numbered(DigitsEdit(page), kInterval);
    intervalUnit = Numbered(new QLabel(page), 1811);
    playGroup = Numbered(new QLabel(page), 1804);
    byTime = Numbered(new QRadioButton(page), byTimeId);
    byCount = Numbered(new QRadioButton(page), byCountId);
    playLength = Numbered(DigitsEdit(page), kPlayLength);
    repeatCount = Numbered(DigitsEdit(page), kRepeatCount);
    playLengthUnit = Numbered(new QLabel(page), 1679);
    repeatUnit = Numbered(new QLabel(page), 1680);
    speedGroup = Numbered(new QLabel(page), 1805);
    speedByTime = Numbered(new QRadioButton(page), 1032);
    speedByFrame = Numbered(new QRadioButton(page), 1684);
    speed = Numbered(new QLineEdit(page), 1806);
    frameSpeed = Numbered(new QLineEdit(page), 1807);
    speedUnit = Numbered(new QLabel(page), 1808);
    frameSpeedUnit = Numbered(new QLabel(page), 1809);
    // Radios of one choice each keep to their own group.
    for (auto [a, b] : {std::pair{byTime, byCount}, std::pair{speedByTime, speedByFrame}}) {
        auto* group = new QButtonGroup(page);
        group->addButton(a);
        group->addButton(b);
    }
}

// Takes four columns, so a start at column 2 fills 2 to 5.
void CScrollControls::LayOutInterval(QGridLayout* grid, int row, int column) {
    grid->addWidget(autoUpdate, row, column);
    grid->addWidget(intervalLabel, row, column + 1);
    grid->addWidget(interval, row, column + 2);
    grid->addWidget(intervalUnit, row, column + 3);
}

// Takes four rows from the given one, columns 0 to 3: two for the play length, then two for the
// speed.
void CScrollControls::LayOutRows(QGridLayout* grid, int row) {
    grid->addWidget(playGroup, row, 0);
    grid->addWidget(byTime, row, 1);
    grid->addWidget(playLength, row, 2);
    grid->addWidget(playLengthUnit, row, 3);
    grid->addWidget(byCount, row + 1, 1);
    grid->addWidget(repeatCount, row + 1, 2);
    grid->addWidget(repeatUnit, row + 1, 3);
    grid->addWidget(speedGroup, row + 2, 0);
    grid->addWidget(speedByTime, row + 2, 1);
    grid->addWidget(speed, row + 2, 2);
    grid->addWidget(speedUnit, row + 2, 3);
    grid->addWidget(speedByFrame, row + 3, 1);
    grid->addWidget(frameSpeed, row + 3, 2);
    grid->addWidget(frameSpeedUnit, row + 3, 3);
}

void CScrollControls::ShowLength(bool byTimeChecked) {
    SetChecked(byTimeChecked ? byTime : byCount, true);
    EnableLength(byTimeChecked);
}

// A forced choice disables by count, so the user cannot leave by time.
void CScrollControls::ShowLengthChoice(bool byTimeChecked, bool forced) {
    ShowLength(byTimeChecked);
    byCount->setEnabled(!forced);
}

// Only the field belonging to the checked choice can be edited.
void CScrollControls::EnableLength(bool byTimeChecked) {
    playLength->setEnabled(byTimeChecked);
    playLengthUnit->setEnabled(byTimeChecked);
    repeatCount->setEnabled(!byTimeChecked);
    repeatUnit->setEnabled(!byTimeChecked);
}

void CScrollControls::EnableInterval(bool updating) {
    intervalLabel->setEnabled(updating);
    interval->setEnabled(updating);
    intervalUnit->setEnabled(updating);
}

void CScrollControls::EnableSpeed(bool byFrame) {
    speed->setEnabled(!byFrame);
    speedUnit->setEnabled(!byFrame);
    frameSpeed->setEnabled(byFrame);
    frameSpeedUnit->setEnabled(byFrame);
}

// The auto-update box and its interval are left out of this list, so they stay visible whether or
// not the item scrolls.
void CScrollControls::ShowScrolling(bool scrolling) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             playGroup, byTime, byCount, playLength, repeatCount, playLengthUnit, repeatUnit, speedGroup,
             speedByTime, speedByFrame, speed, frameSpeed, speedUnit, frameSpeedUnit})
        w->setVisible(scrolling);
}

// An empty file path marks pictures that were never made. Testing it avoids drawing them again
// each time the item is selected.
void MakeFirstPictures(IItem* item) {
    lt::ComPtr<IMultiPic> pages;
    if (item->IsMultiPic() && LT_SUCCEEDED(item->GetMultiPic(pages.Put())) && pages &&
        pages->GetFilePath().isEmpty()) {
        int32_t width = 0, height = 0;
        RegionSizeOf(item, width, height);
        DoMultiPicGen(item, width, height, QString(), nullptr);
    }
}

void ShowPageCount(QLineEdit* pageCount, IItem* item) {
    lt::ComPtr<IMultiPic> pages;
    if (item) item->GetMultiPic(pages.Put());
    SetText(pageCount, QString::number(pages ? pages->GetPicCount() : 0));
}

// There are three cases: without scrolling the page pictures are drawn and counted, scrolling by
// count derives the duration from the frames, and scrolling by time changes nothing, because its
// length does not depend on the content.
void RefreshTextContent(
    IItem* item, bool scrolling, bool byTime, QLineEdit* pageCount,
    const std::function<HRESULT(int32_t width, int32_t height, int32_t* frames)>& countFrames) {
    int32_t width = 0, height = 0;
    if (!RegionSizeOf(item, width, height)) return;
    if (scrolling) {
        if (byTime) return;
        int32_t frames = 0;
        const HRESULT hr = countFrames(width, height, &frames);
        SetScrollDuration(item, hr, frames);
        return;
    }
    DoMultiPicGen(item, width, height, QString(), nullptr);
    ShowPageCount(pageCount, item);
}

// Read anew on each call, so a changed frame period takes effect at the next refresh.
float FramePeriodMs() {
    return lt::output::PlaybackValues().framePeriodMs.load();
}

// A failed count keeps the old duration. Otherwise 500 frames at 20 ms give 10000.
void SetScrollDuration(IItem* item, HRESULT hr, int32_t frames) {
    if (!item || LT_FAILED(hr)) return;
    const double ms = double(frames) * double(FramePeriodMs());
    // The product is clamped while still a double, because converting one beyond the int32_t range
    // is undefined. 200000000 frames at 20 ms would be 4000000000 and are held at 2147483647.
    item->SetDuration(int32_t(std::clamp(ms, 0.0, 2147483647.0)));
}

}  // namespace lt::editor
