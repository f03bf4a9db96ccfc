/*
 * Builds one property page for three kinds of document item and moves values between its controls
 * and the item. The constructor makes only the controls its kind needs, SetNode fetches the item's
 * interfaces and ShowValues fills the controls from them. Edits go the other way: a handler writes
 * the value to the item and then commits. Rendering choices use Commit(), which also makes the
 * page pictures again, while transparency and the update interval commit under a property name and
 * keep the pictures. Control pointers that not every kind has stay null, so shared code tests
 * them, or the kind's interface, before use.
 */
#include "OfficeProperty.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "Numbered.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"

namespace lt::editor {

COfficeProperty::COfficeProperty(Kind kind, int32_t pageNumber, int32_t dialogId, QWidget* parent)
    : CEffectsPage(pageNumber, dialogId, parent), m_kind(kind) {
    // Kind decides three things below: which controls exist, which interface their handlers write
    // to, and which number the open button gets.
    const bool word = kind == Kind::Word, excel = kind == Kind::Excel;
    m_path = Numbered(new QLineEdit(this), kPath);
    m_pages = Numbered(new QLineEdit(this), kPageCount);
    for (QLineEdit* e : {m_path, m_pages}) e->setReadOnly(true);
    m_alpha = PercentSlider(this, kAlpha);
    m_alphaText = Numbered(new QLabel(this), kAlphaText);
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(m_path, row++, 0, 1, 3);
    grid->addWidget(m_pages, row++, 0);
    grid->addWidget(m_alpha, row, 0, 1, 2);
    grid->addWidget(m_alphaText, row++, 2);
    if (kind != Kind::PowerPoint) {
        m_background = Numbered(new CButtonColor(this), kBackground);
        grid->addWidget(m_background, row++, 0);
        connect(m_background, &QPushButton::clicked, this, [this] {
            // A cancelled colour dialog, or a page without an item, leaves here before anything is
            // written or committed.
            uint32_t argb = 0;
            if (!m_item || !ChooseButtonColour(m_background, argb)) return;
            m_item->SetBackColor(argb);
            Commit();
        });
    }
    m_autoUpdate = Check(kAutoUpdate, [this](bool on) {
        m_item->SetNeedUpdate(on ? 1 : 0);
        // The two labels have no member pointers, so the three interval controls are found by
        // number among the page's direct children. A control placed inside a nested widget would
        // not be found.
        for (int id : {kIntervalLabel, kInterval, kIntervalUnit})
            for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (lt::ui::ControlId(w) == id) w->setEnabled(on);
        Commit();
    });
    m_interval = Numbered(DigitsEdit(this), kInterval);
    grid->addWidget(m_autoUpdate, row, 0);
    grid->addWidget(Numbered(new QLabel(this), kIntervalLabel), row, 1);
    grid->addWidget(m_interval, row, 2);
    grid->addWidget(Numbered(new QLabel(this), kIntervalUnit), row++, 3);
    // textEdited fires for typing only, so the setText in ShowValues does not write the interval
    // back.
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_item) return;
        // The model keeps milliseconds and the edit shows seconds: typing 5 stores 5000. An
        // emptied edit reads as 0.
        m_item->SetUpdateInterval(text.toInt() * 1000);
        // Named, so the pictures are kept: how often the document is checked does not alter how
        // its pages look.
        CommitChange(QStringLiteral("UpdateInterval"));
    });
    if (word || excel) {
        m_invert = Check(kInvert, [this](bool on) {
            // Both kinds share this box. SetNode fills at most one of the two pointers, so one
            // click reaches one interface.
            if (m_word) m_word->SetIsReversClr(on ? 1 : 0);
            if (m_excel) m_excel->SetInvertClr(on ? 1 : 0);
            Commit();
        });
        grid->addWidget(m_invert, row++, 0, 1, 3);
    }
    if (word) {
        m_margins = Check(kMargins, [this](bool on) {
            m_word->SetIsReversMargin(on ? 1 : 0);
            Commit();
        });
        // The handler uses m_aspect, which is created only a few lines further down. That works
        // because it runs on a click, after the constructor has finished.
        m_fit = Check(kFit, [this](bool on) {
            m_word->SetIsFitWnd(on ? 1 : 0);
            // The aspect choice can be changed only while fitting is on; ShowValues applies the
            // same rule when an item is loaded.
            m_aspect->setEnabled(on);
            Commit();
        });
        m_aspect = Check(kAspect, [this](bool on) {
            m_word->SetIsReversAS(on ? 1 : 0);
            Commit();
        });
        m_tables = Check(kTables, [this](bool on) {
            m_word->SetSwitchWay(on ? 1 : 0);
            Commit();
        });
        for (QCheckBox* box : {m_margins, m_fit, m_aspect, m_tables}) grid->addWidget(box, row++, 0, 1, 3);
    }
    if (excel) {
        m_totalRows = Numbered(new QLineEdit(this), kTotalRows);
        m_totalColumns = Numbered(new QLineEdit(this), kTotalColumns);
        // The totals come from the item and are for reading only; the rows per page below are what
        // the user sets.
        for (QLineEdit* e : {m_totalRows, m_totalColumns}) e->setReadOnly(true);
        m_rowsPerPage = Numbered(DigitsEdit(this), kRowsPerPage);
        auto* apply = Numbered(new QPushButton(this), kApplyRows);
        grid->addWidget(m_totalRows, row, 0);
        grid->addWidget(m_totalColumns, row++, 1);
        grid->addWidget(m_rowsPerPage, row, 0);
        grid->addWidget(apply, row++, 1);
        // Typing changes the item; only the button makes the pictures again.
        connect(m_rowsPerPage, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_excel) m_excel->SetPerPageRow(text.toInt());
        });
        connect(apply, &QPushButton::clicked, this, [this] { Commit(); });
    }
    // The number must match the one the dialog's translation uses for this button. Word has its
    // own, 1805, because 1803 is its fit box; the PowerPoint page shares Excel's value, 1803.
    const int openId = word ? CWordProperty::kOpen : CExcelProperty::kOpen;
    auto* open = Numbered(new QPushButton(this), openId);
    grid->addWidget(open, row++, 0);
    connect(open, &QPushButton::clicked, this, [this] { OpenContentEditor(); });

    // valueChanged also fires when code moves the slider, so ShowValues blocks the signal while it
    // loads the value.
    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(p));
        CommitChange(QStringLiteral("Alhpa"));
    });

    AddEffectsColumn(grid, false);
    // Comes after the controls above have been made and numbered, because the translation finds
    // its texts by those numbers.
    lt::ui::Translator().TranslateWindow(this, dialogId);
}

COfficeProperty::~COfficeProperty() = default;

// Makes a numbered box whose handler runs only while an item is loaded, so apply may use m_item
// without testing it. It listens to clicked, which setChecked does not emit, so loading values
// commits nothing.
QCheckBox* COfficeProperty::Check(int id, std::function<void(bool)> apply) {
    auto* box = Numbered(new QCheckBox(this), id);
    connect(box, &QCheckBox::clicked, this, [this, apply](bool on) {
        if (m_item) apply(on);
    });
    return box;
}

HRESULT COfficeProperty::CommitChange(const QString& name) {
    // The test is for a null string, not an empty one: QString() makes the pictures again, a named
    // property such as "UpdateInterval" does not. The pictures come first, so they are already new
    // when the base class handles the commit.
    if (name.isNull()) RegeneratePages();
    return CPropertiesBase::CommitChange(name);
}

void COfficeProperty::RegeneratePages() {
    if (!m_item) return;
    lt::ComPtr<IRegion> region;
    m_item->GetParent(IID_IRegion, region.PutVoid());
    // An item without a region gets an empty rectangle, and the pictures are then asked for at 0
    // by 0.
    const SRegionRect rect = region ? region->GetRect() : SRegionRect{};
    GenerateMultiPictures(m_item.Get(), rect.Width, rect.Height, QString());
    lt::ComPtr<IMultiPic> pictures;
    m_item->GetMultiPic(pictures.Put());
    // The count is read again because the new settings can split the document into a different
    // number of pages, for example after a change of rows per page.
    m_pages->setText(QString::number(pictures ? pictures->GetPicCount() : 0));
}

void COfficeProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    // Cleared before the queries, so a node that is null or lacks an interface does not leave the
    // page writing to the previous item.
    m_item = nullptr;
    m_word = nullptr;
    m_excel = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    // Passed on even when null, so the effects block lets go of the old item too.
    m_effects->SetItem(m_item.Get());
    if (!m_item) return;
    // Only the interface of the page's own kind is asked for; ShowValues later takes a non-null
    // m_word or m_excel as the sign that the matching controls exist.
    if (m_kind == Kind::Word) m_item->QueryInterface(IID_IWord, m_word.PutVoid());
    if (m_kind == Kind::Excel) m_item->QueryInterface(IID_IExcel, m_excel.PutVoid());

    // Pictures never made are made now, at the region's size.
    if (m_item->IsMultiPic()) {
        // An empty file path marks pictures that have not been made. Items that already have them
        // skip this step, so selecting an item does not render its document each time.
        lt::ComPtr<IMultiPic> pictures;
        if (LT_SUCCEEDED(m_item->GetMultiPic(pictures.Put())) && pictures &&
            pictures->GetFilePath().isEmpty())
            RegeneratePages();
    }
    ShowValues();
}

// Needs a loaded item: m_item is used without a test, and SetNode returns early when there is
// none.
void COfficeProperty::ShowValues() {
    lt::ComPtr<IFileItem> file;
    lt::ComPtr<IFileSource> source;
    if (LT_SUCCEEDED(m_item->QueryInterface(IID_IFileItem, file.PutVoid())) && file)
        file->GetFileSource(source.Put());
    // Without a file source the path edit is emptied, so it does not keep the previous item's
    // path.
    m_path->setText(source ? source->GetFullPath(ProjectFolder()) : QString());
    lt::ComPtr<IMultiPic> pictures;
    m_item->GetMultiPic(pictures.Put());
    m_pages->setText(QString::number(pictures ? pictures->GetPicCount() : 0));
    const int32_t percent = PercentOf(m_item->GetAlpha());
    {
        // Without the blocker, loading an item would run the slider's handler, which writes the
        // alpha back and commits a change nobody made. The percentage text is therefore set
        // separately below.
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));
    if (m_background) m_background->SetColor(ColorRefOf(m_item->GetBackColor()));
    const bool update = m_item->GetNeedUpdate() != 0;
    m_autoUpdate->setChecked(update);
    // Whole seconds only: a stored 1500 shows as 1. The stored value stays as it is until the user
    // types.
    m_interval->setText(QString::number(m_item->GetUpdateInterval() / 1000));
    for (int id : {kIntervalLabel, kInterval, kIntervalUnit})
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (lt::ui::ControlId(w) == id) w->setEnabled(update);
    if (m_word) {
        m_invert->setChecked(m_word->GetIsReversClr() != 0);
        m_margins->setChecked(m_word->GetIsReversMargin() != 0);
        m_fit->setChecked(m_word->GetIsFitWnd() != 0);
        m_aspect->setChecked(m_word->GetIsReversAS() != 0);
        // Follows the box just set above, so the order of these two lines matters.
        m_aspect->setEnabled(m_fit->isChecked());
        m_tables->setChecked(m_word->GetSwitchWay() != 0);
    }
    if (m_excel) {
        m_invert->setChecked(m_excel->GetInvertClr() != 0);
        m_totalRows->setText(QString::number(m_excel->GetTotalRow()));
        m_totalColumns->setText(QString::number(m_excel->GetTotalCol()));
        m_rowsPerPage->setText(QString::number(m_excel->GetPerPageRow()));
    }
}

}  // namespace lt::editor
