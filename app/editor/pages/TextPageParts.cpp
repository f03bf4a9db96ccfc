#include "TextPageParts.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "Numbered.h"
#include "lt/unknown.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/PrjNode.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

void LoadPane(CCustomFont* pane, const LOGFONTW& font, uint32_t textArgb, uint32_t backArgb) {
    pane->m_bItalic = font.lfItalic != 0;
    pane->m_bUnderline = font.lfUnderline != 0;
    pane->m_bBold = font.lfWeight == 700;
    pane->m_strFontName = QString::fromUtf16(font.lfFaceName);
    pane->m_nFontSize = FontHeightToPointSize(font.lfHeight);
    pane->m_clrText = ColorRefOf(textArgb);
    pane->m_clrBack = ColorRefOf(backArgb);
    pane->UpdateShow();
}

void ApplyPane(const CCustomFont* pane, LOGFONTW& font) {
    font.lfWeight = pane->m_bBold ? 700 : 400;
    font.lfItalic = pane->m_bItalic ? 1 : 0;
    font.lfUnderline = pane->m_bUnderline ? 1 : 0;
    const QString face = pane->m_strFontName.left(31);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), font.lfFaceName);
    font.lfHeight = PointSizeToFontHeight(pane->m_nFontSize);
}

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

bool RegionSizeOf(IItem* item, int32_t& width, int32_t& height) {
    width = height = 0;
    lt::ComPtr<IRegion> region;
    if (!item || LT_FAILED(item->GetParent(IID_IRegion, region.PutVoid())) || !region) return false;
    const SRegionRect r = region->GetRect();
    width = r.Width;
    height = r.Height;
    return true;
}

float FramePeriodMs() {
    return lt::output::PlaybackValues().framePeriodMs.load();
}

void SetScrollDuration(IItem* item, HRESULT hr, int32_t frames) {
    if (!item || LT_FAILED(hr)) return;
    const double ms = double(frames) * double(FramePeriodMs());
    item->SetDuration(int32_t(std::clamp(ms, 0.0, 2147483647.0)));
}

}  // namespace lt::editor
