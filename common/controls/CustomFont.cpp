/*
 * Draws a coloured line edit and runs a font bar with name, size, style, colour and alignment
 * controls. The bar is built in two steps: the constructor leaves it hidden and empty, then
 * CreateIt() makes the controls and OnInit() fills, places and connects them. User input goes
 * through a handler that stores the new value in a member and then has NotifyChanged() tell the
 * parent. In the other direction UpdateShow() copies the members into the controls, with m_bNotify
 * off so that its own changes are not taken for user input. Sizes are held in tenths and shown as
 * whole numbers.
 */
#include "zk4controls/CustomFont.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Translation.h"

CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent) {}

void CColorEdit::paintEvent(QPaintEvent* event) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(m_clrBack));
    pal.setColor(QPalette::Window, ToQColor(m_clrBack));
    pal.setColor(QPalette::Text, ToQColor(m_clrText));
    // setPalette() causes another repaint, so calling it on every paint would keep the edit
    // repainting without end.
    if (pal != palette()) setPalette(pal);
    {
        // The block ends this painter before the base class opens its own; Qt allows one active
        // painter on a widget at a time.
        QPainter p(this);
        p.fillRect(rect(), ToQColor(m_clrBack));
    }
    QLineEdit::paintEvent(event);
}

void CColorEdit::focusInEvent(QFocusEvent*) {
    // The edit's own focus handling (caret, selection) is left out on purpose.
}

namespace {

// The order matters: the values index the three tables below and m_btn, and they form groups of
// three (style, horizontal, vertical) that the code reaches as kL + i and kT + i.
enum Btn { kB, kI, kU, kL, kC, kR, kT, kM, kBot };
constexpr int kBtnIds[9] = {1063, 1012, 1065, 1064, 1013, 1066, 1067, 1014, 1068};
constexpr const char* kBtnTexts[9] = {"B", "I", "U", "L", "C", "R", "T", "M", "B"};
// Left edges in dialog units, turned into pixels by Du().
constexpr int kBtnX[9] = {122, 136, 150, 216, 230, 244, 262, 276, 290};
constexpr int kSizes[17] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 128};
// Must stay the colour Picture() fills with, or the background would show. The three channels are
// equal, so the differing byte orders of COLORREF and QRgb do not matter.
constexpr COLORREF kKey = 0x00C0C0C0;

// The bar's own 16 x 14 pictures on the transparent key colour.
QImage Picture(int which) {
    QImage img(16, 14, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setPen(Qt::black);
    if (which <= kU) {
        QFont f;
        f.setPixelSize(12);
        f.setBold(which == kB);
        f.setItalic(which == kI);
        f.setUnderline(which == kU);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QString(QChar("BIU"[which])));
    } else if (which <= kR) {
        // Four lines, 12 and 8 pixels wide in turn, 3 pixels apart. The 8-pixel ones start at x =
        // 2 for left, (16 - 8) / 2 = 4 for centre and 14 - 8 = 6 for right.
        for (int i = 0; i < 4; ++i) {
            const int w = i % 2 ? 8 : 12;
            const int x = which == kL ? 2 : which == kR ? 14 - w : (16 - w) / 2;
            p.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
        }
    } else {
        p.drawRect(1, 1, 13, 11);
        // A box with a bar near its top, middle or bottom stands for the vertical alignment.
        const int y = which == kT ? 3 : which == kM ? 6 : 9;
        p.drawLine(4, y, 11, y);
    }
    return img;
}

// Typed characters other than digits never reach the size edit; pasted text
// can, and is handled when editing ends.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. Backspace, Enter and the arrows carry no printable text and
    // pass, as do keys with Ctrl held, so the shortcuts keep working.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        return t.size() == 1 && t[0].isPrint() && !t[0].isDigit() && !(k->modifiers() & Qt::ControlModifier);
    }
};

// Halves round away from zero: 105 tenths show as 11. The unset size -1 gives 0.
int RoundedSize(int32_t tenths) {
    return int(std::round(tenths / 10.0));
}

}  // namespace

CCustomFont::CCustomFont(ITranslation* translation, QWidget* parent)
    : QWidget(parent), m_pTranslation(translation) {
    hide();
}

CCustomFont::~CCustomFont() = default;

// Converts dialog units to pixels: a quarter of the average letter width across, an eighth of the
// font height down. With letters 7 wide and a height of 16, Du(122, 0, 13, 14) gives x = 214,
// width 23 and height 28. It depends on the widget's font at the time of the call.
QRect CCustomFont::Du(int x, int y, int w, int h) const {
    const QFontMetrics fm(font());
    const double bx =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const double by = fm.height();
    return QRect(int(std::lround(x * bx / 4)), int(std::lround(y * by / 8)), int(std::lround(w * bx / 4)),
                 int(std::lround(h * by / 8)));
}

// A second call changes nothing and still returns 1, even with another parent.
int CCustomFont::CreateIt(QWidget* parent) {
    if (m_created) return 1;
    if (parent) setParent(parent);
    setFixedSize(Du(0, 0, 306, 14).size());
    m_label = new QLabel(QString::fromUtf8("字体"), this);
    m_label->setGeometry(Du(1, 2, 21, 8));
    m_cmbName = new QComboBox(this);
    m_cmbName->setGeometry(Du(23, 0, 65, 14));
    m_cmbSize = new QComboBox(this);
    m_cmbSize->setEditable(true);
    m_cmbSize->setInsertPolicy(QComboBox::NoInsert);
    m_cmbSize->setGeometry(Du(90, 0, 30, 14));
    for (int i = 0; i < 9; ++i) {
        m_btn[i] = new CButtonST(this);
        m_btn[i]->setText(QString::fromLatin1(kBtnTexts[i]));
        m_btn[i]->setGeometry(Du(kBtnX[i], 0, 13, 14));
        // Only the style buttons start visible; LayOut() shows the alignment groups that are
        // switched on.
        m_btn[i]->setVisible(i <= kU);
        m_items.insert(kBtnIds[i], m_btn[i]);
    }
    m_btnText = new CButtonColor(this);
    m_btnText->setGeometry(Du(165, 0, 23, 14));
    m_btnBack = new CButtonColor(this);
    m_btnBack->setGeometry(Du(190, 0, 23, 14));
    m_items.insert(1122, m_label);
    m_items.insert(1000, m_cmbName);
    m_items.insert(1528, m_cmbSize);
    m_items.insert(1016, m_btnText);
    m_items.insert(1008, m_btnBack);
    // Set before OnInit(), because the UpdateShow() it calls returns at once while this is false.
    m_created = true;
    OnInit();
    show();
    return 1;
}

QStringList CCustomFont::EnumFontFamilies() const {
    return QFontDatabase::families(QFontDatabase::Any);
}

void CCustomFont::FillNames() {
    QStringList names;
    // Names starting with '@' are the variants for vertical writing.
    for (const QString& f : EnumFontFamilies())
        if (!f.isEmpty() && !f.startsWith(u'@')) names << f;
    names.sort(Qt::CaseInsensitive);
    // Walked from the end, each name equal to the one kept after it goes.
    for (qsizetype i = names.size() - 2; i >= 0; --i)
        if (names[i] == names[i + 1]) names.removeAt(i);
    m_cmbName->addItems(names);
    const QString preferred = m_pTranslation ? m_pTranslation->GetString(QStringLiteral("IDS_DEFAULT_FONT"))
                                             : QStringLiteral("System");
    int at = m_cmbName->findText(preferred, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When neither name is installed the index stays -1: the box shows no selection and
    // m_strFontName keeps its value.
    if (at < 0) at = m_cmbName->findText(QStringLiteral("System"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_cmbName->setCurrentIndex(at);
    if (at >= 0) m_strFontName = m_cmbName->itemText(at);
}

void CCustomFont::OnInit() {
    if (m_pTranslation) m_pTranslation->TranslateWindow(this, kTemplateId);
    // The combo box owns the filter, which therefore goes with it.
    m_cmbSize->lineEdit()->installEventFilter(new DigitsOnly(m_cmbSize));
    FillNames();
    for (int s : kSizes) m_cmbSize->addItem(QString::number(s));
    // Three digits hold the largest listed size, 128, and limit typed sizes to 999.
    m_cmbSize->lineEdit()->setMaxLength(3);
    m_cmbSize->setCurrentIndex(-1);
    LayOut();
    for (int i = 0; i < 9; ++i) {
        m_btn[i]->SetBitmaps(Picture(i), kKey);
        m_btn[i]->setText(QString());
    }
    m_btnBack->setVisible(m_bShowBackColor != 0);

    // Connected after the lists are filled and the selections made, so none of that reaches the
    // handlers.
    QObject::connect(m_cmbName, &QComboBox::currentIndexChanged, this, [this](int i) { OnNameChanged(i); });
    QObject::connect(m_cmbSize, &QComboBox::editTextChanged, this,
                     [this](const QString& t) { OnSizeTextChanged(t); });
    QObject::connect(m_cmbSize->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnSizeEditEnd(); });
    for (int i = 0; i < 3; ++i)
        QObject::connect(m_btn[i], &QPushButton::clicked, this, [this, i] { OnToggle(i); });
    // Buttons 0, 1, 2 of a group stand for the alignment values -1, 0, 1.
    for (int i = 0; i < 3; ++i) {
        QObject::connect(m_btn[kL + i], &QPushButton::clicked, this, [this, i] { OnHorAlign(i - 1); });
        QObject::connect(m_btn[kT + i], &QPushButton::clicked, this, [this, i] { OnVerAlign(i - 1); });
    }
    QObject::connect(m_btnText, &QPushButton::clicked, this, [this] { OnColor(false); });
    QObject::connect(m_btnBack, &QPushButton::clicked, this, [this] { OnColor(true); });
    UpdateShow();
    m_bNotify = true;
}

// Slides two sets of rectangles to the right: places, where the next group of three buttons goes,
// and colors, the two colour buttons that follow the last group. With text effects on and no
// alignment group the positions from CreateIt() already fit.
void CCustomFont::LayOut() {
    if (m_bTextEffect && !m_bShowHorAlign && !m_bShowVerAlign) return;
    QRect places[3] = {m_btn[kB]->geometry(), m_btn[kI]->geometry(), m_btn[kU]->geometry()};
    QRect colors[2] = {m_btnText->geometry(), m_btnBack->geometry()};
    auto move = [](QRect* r, int n, int dx) {
        for (int i = 0; i < n; ++i) r[i].translate(dx, 0);
    };
    if (!m_bTextEffect) {
        for (int i = kB; i <= kU; ++i) m_btn[i]->hide();
        // Without the style buttons all moves left by 122 - 165 = -43 dialog units. The colour
        // buttons then start where bold was, and places lies one group before that, ready for the
        // first step right.
        const int shift = places[0].left() - colors[0].left();
        move(places, 3, shift);
        move(colors, 2, shift);
        for (int i = 0; i < 3; ++i) m_btn[kL + i]->setGeometry(places[i]);
    }
    // One step is the width of a group plus 3 pixels: from 122 to 150 + 13 is 41 dialog units. A
    // single horizontal group beside the style buttons thus starts at 163 units plus 3 pixels.
    const int d = places[2].right() + 1 - places[0].left() + 3;
    for (int group : {kL, kT}) {
        if (!(group == kL ? m_bShowHorAlign : m_bShowVerAlign)) continue;
        move(places, 3, d);
        for (int i = 0; i < 3; ++i) {
            m_btn[group + i]->setGeometry(places[i]);
            m_btn[group + i]->show();
        }
        move(colors, 2, d);
    }
    m_btnText->setGeometry(colors[0]);
    m_btnBack->setGeometry(colors[1]);
    const int right = std::max(colors[1].right(), places[2].right()) + 1;
    // The bar is only ever widened here, never narrowed.
    if (right > width()) setFixedWidth(right);
}

void CCustomFont::SetIsShowBackColor(int show) {
    m_bShowBackColor = show;
    // Before CreateIt() there is no button yet; the stored flag is applied in OnInit().
    if (m_btnBack) m_btnBack->setVisible(show != 0);
}

void CCustomFont::UpdateShow() {
    if (!m_created) return;
    m_bNotify = false;
    m_btn[kB]->SetCheck(m_bBold != 0);
    m_btn[kI]->SetCheck(m_bItalic != 0);
    m_btn[kU]->SetCheck(m_bUnderline != 0);
    if (m_btnText->GetColor() != m_clrText) m_btnText->SetColor(m_clrText);
    if (m_btnBack->GetColor() != m_clrBack) m_btnBack->SetColor(m_clrBack);
    // An edit or list the user is in is left alone, so a refresh that follows a keystroke does not
    // replace half-typed text.
    if (!m_cmbSize->lineEdit()->hasFocus()) {
        if (m_nFontSize == -1) {
            m_cmbSize->setCurrentIndex(-1);
            m_cmbSize->setEditText(QString());
        } else {
            const QString t = QString::number(RoundedSize(m_nFontSize));
            if (t.compare(m_cmbSize->currentText(), Qt::CaseInsensitive) != 0) m_cmbSize->setEditText(t);
        }
    }
    // A value other than -1, 0 or 1 leaves the three horizontal buttons unchecked.
    m_bLeft = m_nHorAlign == -1;
    m_bCenter = m_nHorAlign == 0;
    m_bRight = m_nHorAlign == 1;
    // In the order of the enum from kL to kBot, as the loop below relies on it.
    const bool states[6] = {m_bLeft, m_bCenter, m_bRight, m_bTop, m_bMiddle, m_bBottom};
    for (int i = 0; i < 6; ++i) m_btn[kL + i]->SetCheck(states[i]);
    if (!m_cmbName->hasFocus())
        m_cmbName->setCurrentIndex(m_cmbName->findText(m_strFontName, Qt::MatchFixedString));
    // Turned on whatever it was before, so a caller that wants notifications off must clear it
    // again after this call.
    m_bNotify = true;
}

// Carries the code of what changed and this object's address, not the value, so handlers store the
// new value before calling it.
void CCustomFont::NotifyChanged(uint32_t code) {
    if (!m_bNotify || !parentWidget()) return;
    lt::MessageBus::Send(parentWidget(), m_nFontChangeMsg, code, reinterpret_cast<intptr_t>(this));
}

QString CCustomFont::DelNotDigital(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out += c;
    return out;
}

void CCustomFont::OnNameChanged(int index) {
    if (!m_bNotify || index < 0) return;
    const QString name = m_cmbName->itemText(index);
    if (name == m_strFontName) return;
    m_strFontName = name;
    NotifyChanged(kName);
}

// Runs on each keystroke: typing 12 into an empty edit stores 10 and then 120 tenths, with a
// notification for each. Empty text fails the conversion and keeps the old size. A size of 105
// shows as 11, and entering 11 leaves it at 105 because the rounded values match.
void CCustomFont::OnSizeTextChanged(const QString& text) {
    if (!m_bNotify) return;
    bool ok = false;
    const int n = DelNotDigital(text).toInt(&ok);
    if (!ok || n == RoundedSize(m_nFontSize)) return;
    m_nFontSize = n * 10;
    NotifyChanged(kSize);
}

void CCustomFont::OnSizeEditEnd() {
    const QString t = m_cmbSize->currentText();
    // Pasted text such as "1a2" has already been stored as 12 by OnSizeTextChanged(), and here the
    // edit is made to show that. Empty text equals its own digits and stays empty.
    if (DelNotDigital(t) != t) {
        const bool notify = m_bNotify;
        m_bNotify = false;
        m_cmbSize->setEditText(QString::number(RoundedSize(m_nFontSize)));
        m_bNotify = notify;
    }
}

void CCustomFont::OnToggle(int which) {
    int32_t* member[3] = {&m_bBold, &m_bItalic, &m_bUnderline};
    *member[which] = !*member[which];
    m_btn[which]->SetCheck(*member[which] != 0);
    NotifyChanged(which == 0 ? kBold : which == 1 ? kItalic : kUnderline);
}

void CCustomFont::OnColor(bool back) {
    // A reference, so the assignment after the dialog writes straight into the chosen member;
    // cancelling leaves member and button as they were.
    COLORREF& c = back ? m_clrBack : m_clrText;
    CButtonColor* button = back ? m_btnBack : m_btnText;
    QColorDialog dlg(ToQColor(c), this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return;
    c = FromQColor(dlg.selectedColor());
    button->SetColor(c);
    NotifyChanged(back ? kBackColor : kTextColor);
}

void CCustomFont::OnHorAlign(int value) {
    m_bLeft = value == -1, m_bCenter = value == 0, m_bRight = value == 1;
    // The checks are set before the test for an unchanged value, so clicking the active button
    // leaves it checked and sends nothing.
    m_btn[kL]->SetCheck(m_bLeft);
    m_btn[kC]->SetCheck(m_bCenter);
    m_btn[kR]->SetCheck(m_bRight);
    if (m_nHorAlign == value) return;
    m_nHorAlign = value;
    NotifyChanged(kHorAlign);
}

void CCustomFont::OnVerAlign(int value) {
    // These three flags, and not m_nVerAlign, are what UpdateShow() reads for the vertical
    // buttons, so they must change together with it.
    m_bTop = value == -1, m_bMiddle = value == 0, m_bBottom = value == 1;
    m_btn[kT]->SetCheck(m_bTop);
    m_btn[kM]->SetCheck(m_bMiddle);
    m_btn[kBot]->SetCheck(m_bBottom);
    if (m_nVerAlign == value) return;
    m_nVerAlign = value;
    NotifyChanged(kVerAlign);
}
