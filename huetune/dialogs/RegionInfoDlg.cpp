/*
 * Shows four whole number edits and up to nine channel boxes, and turns them into an area and a
 * set of channel flags. The constructor builds the controls; InitDialog localises them, shows or
 * hides them by the caller's settings and fills them from m_values and m_channels, so the setters
 * belong before exec. Edits of the start and clicks on the boxes write through at once, while
 * accept reads everything again and reject puts back the copy InitDialog took.
 */
#include "RegionInfoDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "Library.h"
#include "zk4common/HostPrompter.h"
#include "zk4controls/Localize.h"

namespace lt::huetune {

namespace {
const char* const kLabelTexts[4] = {"Start X:", "Start Y:", "Width:", "Height:"};
const char* const kChromaCaptions[9] = {"Rr", "Rg", "Rb", "Gr", "Gg", "Gb", "Br", "Bg", "Bb"};
const char* const kTemplateCaptions[9] = {"R", "G", "B", "Gr", "Gg", "Gb", "Br", "Bg", "Bb"};
}  // namespace

CRegionInfoDlg::CRegionInfoDlg(int kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_labels[size_t(i)] = new QLabel(QString::fromLatin1(kLabelTexts[i]), this);
        m_labels[size_t(i)]->setProperty(kControlIdProperty, kLabelIds[i]);
        m_edits[size_t(i)] = new QLineEdit(this);
        m_edits[size_t(i)]->setProperty(kControlIdProperty, kEditIds[i]);
        // The validator belongs to its edit and dies with it. It lets an empty text or a lone
        // minus stand while typing and does not stop setText, so ReadEdits parses again.
        m_edits[size_t(i)]->setValidator(new QIntValidator(
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), m_edits[size_t(i)]));
        grid->addWidget(m_labels[size_t(i)], i, 0);
        grid->addWidget(m_edits[size_t(i)], i, 1);
    }
    outer->addLayout(grid);
    auto* boxes = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        m_boxes[size_t(i)] = new QCheckBox(QString::fromLatin1(kTemplateCaptions[i]), this);
        m_boxes[size_t(i)]->setProperty(kControlIdProperty, kBoxIds[i]);
        m_boxes[size_t(i)]->hide();
        boxes->addWidget(m_boxes[size_t(i)], i / 3, i % 3);
        // Only clicked is connected, which setChecked does not emit, so filling the boxes in
        // InitDialog does not write back.
        connect(m_boxes[size_t(i)], &QCheckBox::clicked, this, [this] { ReadBoxes(); });
    }
    outer->addLayout(boxes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setProperty(kControlIdProperty, 1);
    buttons->button(QDialogButtonBox::Cancel)->setProperty(kControlIdProperty, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRegionInfoDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRegionInfoDlg::reject);
    outer->addWidget(buttons);
    for (int i = 0; i < 2; ++i)
        connect(m_edits[size_t(i)], &QLineEdit::textEdited, this, [this] { ReadEdits(2); });
}

void CRegionInfoDlg::SetArea(int x, int y, int width, int height) {
    m_values = {x, y, width, height};
}

// Anything below 1 becomes 1: x 0 with width 10 gives left 1 and right 11. The sums are 64-bit, so
// 2147483640 + 100 is held to 2147483647 instead of wrapping to a negative edge.
RECT CRegionInfoDlg::GetArea() const {
    const int64_t left = m_values[0] > 0 ? m_values[0] : 1;
    const int64_t top = m_values[1] > 0 ? m_values[1] : 1;
    const int64_t width = m_values[2] > 0 ? m_values[2] : 1;
    const int64_t height = m_values[3] > 0 ? m_values[3] : 1;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    return RECT{int32_t(left), int32_t(top), int32_t(std::min(left + width, kMax)),
                int32_t(std::min(top + height, kMax))};
}

void CRegionInfoDlg::InitDialog() {
    // A second pass would take edited values for the given ones, and reject would then restore the
    // wrong state.
    if (m_inited) return;
    m_inited = true;
    m_given = m_values;
    m_givenChannels = m_channels;
    LocalizeDialog(this, kRegionDialogId, Language(), QStringLiteral("ScreenSetup_"));
    if (m_startOnly) {
        for (int i = 2; i < 4; ++i) {
            m_edits[size_t(i)]->hide();
            m_labels[size_t(i)]->hide();
        }
    }
    if (m_showChannels) {
        const int shown = m_kind == 1 ? 9 : 3;
        for (int i = 0; i < shown; ++i) {
            // Set after localising so that these captions stay. They differ from the constructor's
            // only in the first three: Rr, Rg, Rb for R, G, B.
            if (m_kind == 1) m_boxes[size_t(i)]->setText(QString::fromLatin1(kChromaCaptions[i]));
            m_boxes[size_t(i)]->show();
        }
    }
    for (int i = 0; i < 4; ++i) m_edits[size_t(i)]->setText(QString::number(m_values[size_t(i)]));
    // Hidden boxes are filled too, because ReadBoxes reads all nine and would otherwise clear
    // their channels.
    for (int i = 0; i < 9; ++i) m_boxes[size_t(i)]->setChecked(m_channels[size_t(i)] != 0);
}

int CRegionInfoDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

bool CRegionInfoDlg::ReadEdits(int count) {
    // Parses into a copy: with "7" and "x" neither value changes. Entries from count on stay as
    // they are.
    std::array<int, 4> read = m_values;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int v = m_edits[size_t(i)]->text().trimmed().toInt(&ok);
        if (!ok) return false;
        read[size_t(i)] = v;
    }
    m_values = read;
    return true;
}

void CRegionInfoDlg::ReadBoxes() {
    for (int i = 0; i < 9; ++i) m_channels[size_t(i)] = m_boxes[size_t(i)]->isChecked() ? 1 : 0;
}

void CRegionInfoDlg::accept() {
    // Hidden edits keep their preset values.
    if (!ReadEdits(m_startOnly ? 2 : 4)) {
        // Without a prompter the refusal is silent; either way the dialog stays open.
        if (IHostPrompter* prompter = GetHostPrompter())
            prompter->Ask(windowTitle(), QStringLiteral("Please enter an integer."), PromptIcon::kWarning,
                          kPromptOk);
        return;
    }
    ReadBoxes();
    QDialog::accept();
}

// Undoes what typing and clicking wrote through. Before InitDialog there is no copy, and restoring
// would zero everything.
void CRegionInfoDlg::reject() {
    if (m_inited) {
        m_values = m_given;
        m_channels = m_givenChannels;
    }
    QDialog::reject();
}

}  // namespace lt::huetune
