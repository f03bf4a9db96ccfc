/*
 * Edits an item's entrance and exit records, its stay and its repeat counts directly in the model.
 * SetItem takes the item and its effect set, and LoadFromItem copies them into the controls. Each
 * handler writes its control's value and ends in ApplyAndNotify, which has the owning page commit
 * and then brings the region's other items in step. Handlers that change effect types reload the
 * controls in between, because a type decides whether its time can be edited. Times are
 * milliseconds in the model and tenths of a second in the edits.
 */
#include "EffectDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "Numbered.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/ui/LangText.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {

namespace {

// The int32 limit kept as a 64-bit value, so sums and products can be compared with it before they
// are narrowed.
constexpr int64_t kMaxMs = std::numeric_limits<int32_t>::max();

int32_t ClampMs(int64_t ms) {
    return int32_t(std::clamp<int64_t>(ms, 0, kMaxMs));
}

}  // namespace

CEffectDlg::CEffectDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    m_repeatX = Numbered(new QComboBox(this), kRepeatX);
    m_repeatY = Numbered(new QComboBox(this), kRepeatY);
    for (QComboBox* repeat : {m_repeatX, m_repeatY})
        repeat->addItems(
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_enterType = Numbered(new QComboBox(this), kEnterType);
    m_stayType = Numbered(new QComboBox(this), kStayType);
    m_exitType = Numbered(new QComboBox(this), kExitType);
    m_enterTime = Numbered(DigitsEdit(this), kEnterTime);
    m_stayTime = Numbered(DigitsEdit(this), kStayTime);
    m_exitTime = Numbered(DigitsEdit(this), kExitTime);
    m_transition = Numbered(new QCheckBox(this), kTransition);
    m_noEffect = Numbered(new QPushButton(this), kNoEffect);
    m_random = Numbered(new QPushButton(this), kRandom);

    // The list index is the effect type itself: entry 7 is type 7, with the text IDS_EFFECT07.
    // Adding types means raising the limit here and the clamps in LoadFromItem together.
    for (int i = 0; i <= 50; ++i) {
        const QString text =
            lt::ui::LoadLangString(QStringLiteral("IDS_EFFECT%1").arg(i, 2, 10, QLatin1Char('0')));
        m_enterType->addItem(text);
        m_exitType->addItem(text);
    }
    m_stayType->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_DISPTYPE0")));
    m_stayType->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_DISPTYPE1")));
    // Only starting texts, 10 standing for one second; LoadFromItem replaces them once an item is
    // set.
    m_enterTime->setText(QStringLiteral("10"));
    m_stayTime->setText(QStringLiteral("0"));
    m_exitTime->setText(QStringLiteral("10"));

    auto* grid = new QGridLayout(this);
    const QString tenths = QStringLiteral("0.1 s");
    int row = 0;
    for (auto [list, edit] : {std::pair{m_enterType, m_enterTime}, std::pair{m_stayType, m_stayTime},
                              std::pair{m_exitType, m_exitTime}}) {
        grid->addWidget(list, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(tenths, this), row, 2);
        ++row;
    }
    grid->addWidget(m_repeatX, row, 0);
    grid->addWidget(m_repeatY, row, 1);
    grid->addWidget(m_transition, row, 2);
    grid->addWidget(m_noEffect, row + 1, 0);
    grid->addWidget(m_random, row + 1, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Only the user's own edits reach the handlers: loading the controls
    // from the item never re-enters them.
    connect(m_repeatX, &QComboBox::activated, this, [this] { OnRepeat(true); });
    connect(m_repeatY, &QComboBox::activated, this, [this] { OnRepeat(false); });
    connect(m_enterType, &QComboBox::activated, this, [this] { OnEnterType(); });
    connect(m_exitType, &QComboBox::activated, this, [this] { OnExitType(); });
    connect(m_stayType, &QComboBox::activated, this, [this] { OnStayType(); });
    connect(m_enterTime, &QLineEdit::textEdited, this, [this] { OnEffectTime(true); });
    connect(m_exitTime, &QLineEdit::textEdited, this, [this] { OnEffectTime(false); });
    connect(m_stayTime, &QLineEdit::textEdited, this, [this] { OnStayTime(); });
    connect(m_transition, &QCheckBox::clicked, this, [this] { OnTransition(); });
    connect(m_noEffect, &QPushButton::clicked, this, [this] { OnNoEffect(); });
    connect(m_random, &QPushButton::clicked, this, [this] { OnRandom(); });
}

CEffectDlg::~CEffectDlg() = default;

// The effect set is fetched only when there is an item, so the handlers need to test just m_effect
// before using both. A null item clears both pointers and leaves the controls as they were.
void CEffectDlg::SetItem(IItem* item) {
    m_effect = nullptr;
    m_item = lt::ComPtr<IItem>(item);
    if (m_item) m_item->GetEffect(m_effect.Put());
    LoadFromItem();
}

void CEffectDlg::LoadFromItem() {
    if (!m_item || !m_effect) return;
    SEffectInfo* in = m_effect->GetInEffect();
    SEffectInfo* out = m_effect->GetOutEffect();
    // A type outside the list shows as the nearest entry, 60 as 50 for example, while the record
    // keeps its own value until the user picks another.
    m_enterType->setCurrentIndex(std::clamp(in->Type, 0, 50));
    m_exitType->setCurrentIndex(std::clamp(out->Type, 0, 50));
    m_stayType->setCurrentIndex(std::clamp(m_effect->GetStayType(), 0, 1));
    m_enterTime->setEnabled(in->Type != 0);
    m_exitTime->setEnabled(out->Type != 0);
    // Type 0 shows a time of 0 in a disabled edit, but the record's Time isn't touched, so
    // choosing a type again brings the old time back. Otherwise 1550 ms shows as 15.
    m_enterTime->setText(QString::number(in->Type ? in->Time / 100 : 0));
    m_exitTime->setText(QString::number(out->Type ? out->Time / 100 : 0));
    // The exit record decides the counts. Index 0 stands for one, so a stored 0 shows as 1 and a
    // stored 9 as 4.
    m_repeatX->setCurrentIndex(std::clamp(out->repeatX - 1, 0, 3));
    m_repeatY->setCurrentIndex(std::clamp(out->repeatY - 1, 0, 3));
    // Both records always carry the same repeat counts.
    in->repeatX = out->repeatX;
    in->repeatY = out->repeatY;
    m_stayTime->setText(QString::number(m_item->GetStayTime() / 100));
    m_transition->setChecked(out->IsTran != 0);
    // A video's stay follows its length.
    m_stayTime->setEnabled(m_item->GetKind() != ITEM_VIDEO);
}

int32_t CEffectDlg::TypedMs(QLineEdit* edit, int32_t previousMs) {
    bool ok = false;
    const qulonglong tenths = edit->text().toULongLong(&ok);
    if (!ok) {
        // Digits only, so this is an empty edit or a number past 64 bits.
        if (edit->text().isEmpty()) return previousMs;
        return int32_t(kMaxMs);
    }
    // Text of 25 gives 2500 ms. Capping the tenths before the multiplication keeps the product
    // within 64 bits, and ClampMs then cuts anything from 21474837 tenths upwards to the int32
    // limit.
    return ClampMs(tenths > qulonglong(kMaxMs) ? kMaxMs : int64_t(tenths) * 100);
}

void CEffectDlg::OnRepeat(bool x) {
    if (!m_effect) return;
    // The count goes into both records, because LoadFromItem copies the exit record's counts over
    // the entrance record's and a change made only there would be lost.
    const int32_t count = (x ? m_repeatX : m_repeatY)->currentIndex() + 1;
    SEffectInfo* in = m_effect->GetInEffect();
    SEffectInfo* out = m_effect->GetOutEffect();
    (x ? in->repeatX : in->repeatY) = count;
    (x ? out->repeatX : out->repeatY) = count;
    ApplyAndNotify();
}

void CEffectDlg::OnEnterType() {
    if (!m_effect) return;
    const int32_t type = m_enterType->currentIndex();
    m_effect->GetInEffect()->Type = type;
    lt::ComPtr<IRegion> region;
    if (LT_SUCCEEDED(Node_GetRegion(m_item.Get(), region.Put())) && region && region->GetItemCount() > 0) {
        const int32_t count = region->GetItemCount();
        const int32_t index = region->IndexOf(m_item.Get());
        lt::ComPtr<IItem> previous;
        lt::ComPtr<IEffect> previousEffect;
        // The item before the first is the last, so in a region of four, index 0 looks at index 3.
        // If that item leaves by a transition, the type is also written to an exit record: this
        // item's own when the region shares effects, since ApplyAndNotify passes this set to the
        // region, and otherwise the previous item's.
        if (index >= 0 && LT_SUCCEEDED(region->GetItem(previous.Put(), index == 0 ? count - 1 : index - 1)) &&
            previous && LT_SUCCEEDED(previous->GetEffect(previousEffect.Put())) && previousEffect &&
            previousEffect->GetOutEffect()->IsTran) {
            // The transition into this item uses the effect just chosen.
            if (region->IsEffectShared())
                m_effect->GetOutEffect()->Type = type;
            else
                previousEffect->GetOutEffect()->Type = type;
        }
    }
    // Reloading before the commit enables or disables the time edit for the new type and shows an
    // exit type that may have changed above.
    LoadFromItem();
    ApplyAndNotify();
}

void CEffectDlg::OnExitType() {
    if (!m_effect) return;
    const int32_t type = m_exitType->currentIndex();
    SEffectInfo* out = m_effect->GetOutEffect();
    out->Type = type;
    lt::ComPtr<IRegion> region;
    // With shared effects one set serves the region, so a transition's exit type has to be its
    // entrance type as well. Without sharing, only the exit record changes here.
    if (out->IsTran && LT_SUCCEEDED(Node_GetRegion(m_item.Get(), region.Put())) && region &&
        region->IsEffectShared())
        m_effect->GetInEffect()->Type = type;
    LoadFromItem();
    ApplyAndNotify();
}

void CEffectDlg::OnEffectTime(bool enter) {
    if (!m_effect) return;
    SEffectInfo* record = enter ? m_effect->GetInEffect() : m_effect->GetOutEffect();
    // Runs on each keystroke. An edit emptied on the way to a new number keeps the old time, and
    // the controls aren't reloaded, since that would rewrite the text while the user types.
    record->Time = TypedMs(enter ? m_enterTime : m_exitTime, record->Time);
    ApplyAndNotify();
}

void CEffectDlg::OnStayType() {
    if (!m_effect) return;
    m_effect->SetStayType(m_stayType->currentIndex());
    ApplyAndNotify();
}

void CEffectDlg::OnStayTime() {
    if (!m_effect) return;
    const int32_t stay = TypedMs(m_stayTime, m_item->GetStayTime());
    // The item stores a duration, not a stay, so the effect time is added: 30 typed with effects
    // of 2000 ms gives 5000 ms. The sum is made in 64 bits and then clamped.
    m_item->SetDuration(ClampMs(int64_t(m_effect->GetEffectTime()) + stay));
    // A page-picture item works its duration out from its pictures.
    if (m_item->GetStayTime() != stay) LoadFromItem();
    ApplyAndNotify();
}

void CEffectDlg::OnTransition() {
    if (!m_effect) return;
    // The flag lives in the exit record of the item that leaves; OnEnterType of the following item
    // reads it from there.
    m_effect->GetOutEffect()->IsTran = m_transition->isChecked() ? 1 : 0;
    ApplyAndNotify();
}

void CEffectDlg::OnNoEffect() {
    // An item without effects returns early, so a repeated click commits nothing.
    if (!m_item || !m_item->HasEffect()) return;
    m_item->ClearEffects();
    LoadFromItem();
    ApplyAndNotify();
}

void CEffectDlg::OnRandom() {
    if (!m_effect) return;
    // When both types are already 1 the click changes nothing and commits nothing.
    if (m_effect->GetInEffect()->Type == 1 && m_effect->GetOutEffect()->Type == 1) return;
    m_item->ResetEffectTypes();
    LoadFromItem();
    ApplyAndNotify();
}

// The block must be a direct child of its page: under a plain container widget the cast below
// gives null and changes are no longer committed. A region with a single item needs no further
// work.
void CEffectDlg::ApplyAndNotify() {
    if (!m_item) return;
    // The main window hears of the change before the region's other items
    // are brought in step.
    if (auto* page = qobject_cast<CPropertiesBase*>(parentWidget())) page->Commit();
    lt::ComPtr<IRegion> region;
    if (LT_FAILED(Node_GetRegion(m_item.Get(), region.Put())) || !region || region->GetItemCount() <= 1)
        return;
    const int32_t stay = m_item->GetStayTime();
    const bool shared = region->IsEffectShared() != 0;
    if (shared) region->ApplyEffect(m_effect.Get());
    // Only pictures pass their stay on, and only to other pictures in a region that shares
    // effects; items of other kinds keep theirs.
    if (shared && m_item->GetKind() == ITEM_PICTURE) {
        for (int32_t i = 0; i < region->GetItemCount(); ++i) {
            lt::ComPtr<IItem> other;
            if (LT_SUCCEEDED(region->GetItem(other.Put(), i)) && other && other->GetKind() == ITEM_PICTURE)
                other->SetStayTime(stay);
        }
    }
    // Comes last, and for unshared regions too, so it works on the final types and stays.
    region->LinkTransitions();
}

}  // namespace lt::editor
