// Small pieces the pages share: numbering a control (the translation keys
// use the number), read-only and digit-only edits, percentage sliders and
// their positions from fractions, and colour buttons with the model's colour
// form.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cstdint>

#include "lt/compat.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {

// Gives the control its number and hands it back, so it can be made and
// numbered in one line.
template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

// A numbered edit that only shows.
inline QLineEdit* ReadOnlyEdit(QWidget* parent, int id) {
    auto* edit = Numbered(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

// An edit that takes digits only.
inline QLineEdit* DigitsEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The five flip and rotation entries of the picture and video pages, index =
// the stored value.
inline void AddFlipEntries(QComboBox* list) {
    for (const char* key : {"IDS_REVERSE_NONE", "IDS_REVERSE_Mirror", "IDS_REVERSE_Handstand",
                            "IDS_REVERSE_RotateLf90", "IDS_REVERSE_RotateRt90"})
        list->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
}

// The slider position (0-100) of a fraction the model keeps as a float. A
// position p is stored as p / 100, whose float can lie just under it (0.29f
// is 0.28999...): the margin gives p back, and 0.996 still shows 99.
inline int32_t PercentOf(float fraction) {
    return int32_t(double(fraction) * 100.0 + 0.0001);
}

// A numbered horizontal slider of 0 to 100, ticked every 4 below.
inline QSlider* PercentSlider(QWidget* parent, int id) {
    auto* slider = Numbered(new QSlider(Qt::Horizontal, parent), id);
    slider->setRange(0, 100);
    slider->setTickInterval(4);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

// The model's 0xAARRGGBB as a colour button's 0x00BBGGRR, and back, opaque.
inline COLORREF ColorRefOf(uint32_t argb) {
    return LtRgb(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}
inline uint32_t OpaqueArgbOf(COLORREF colour) {
    return 0xFF000000u | uint32_t(LtRValue(colour)) << 16 | uint32_t(LtGValue(colour)) << 8 |
           LtBValue(colour);
}

// The host's colour dialog, started on the button's colour; on OK the button
// shows the choice, which comes back opaque in the model's form.
inline bool ChooseButtonColour(CButtonColor* button, uint32_t& argb) {
    IHostPrompter* prompter = GetHostPrompter();
    COLORREF colour = button->GetColor();
    if (!prompter || !prompter->ChooseColor(QString(), colour)) return false;
    button->SetColor(colour);
    argb = OpaqueArgbOf(colour);
    return true;
}

}  // namespace lt::editor
