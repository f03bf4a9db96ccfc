/*
 * Lets the user edit the settings of sensor items: temperature, humidity, smoke, noise and air
 * quality. CSensorPage holds the shared controls and reaches the item through an SSensorFace, a
 * set of getters and setters bound to one interface. SetNode drives loading: the page kind's
 * QueryFace supplies the face, the shared controls are filled from it, and ShowKindValues then
 * fills the kind's own. In the other direction a user's edit writes straight to the item and then
 * announces the change. Page kinds that keep a typed pointer set it in QueryFace together with the
 * face, so the shared test of m_face covers both.
 */
#include "SensorPages.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "Numbered.h"
#include "TextPageParts.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/serial/SerialPort.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

const QString kAnyParam = QStringLiteral("AnyParam");

// Binds the accessors that the sensor interfaces have in common to one object, so that CSensorPage
// can work without knowing the interface. Face must be the interface that iid names, since the
// query result is stored directly in a Face pointer.
template <class Face>
SSensorFace MakeFace(IPrjNode* node, const GUID& iid) {
    SSensorFace out;
    lt::ComPtr<Face> face;
    // A null node, a failed query or a null result gives back an SSensorFace with nothing bound,
    // which callers must test before calling an accessor.
    if (!node || LT_FAILED(node->QueryInterface(iid, face.PutVoid())) || !face) return out;
    Face* f = face.Get();
    // The lambdas below capture only the bare pointer f. This reference keeps the object alive
    // once the local one is released on return, so an accessor must not outlive the SSensorFace it
    // came from.
    out.face = lt::ComPtr<IUnknown>(f);
    out.getFont = [f](LOGFONTW* font) { f->GetFont(font); };
    out.setFont = [f](const LOGFONTW& font) { f->SetFont(font); };
    out.getColor = [f] { return f->GetTextColor(); };
    out.setColor = [f](uint32_t c) { f->SetTextColor(c); };
    out.getTransparent = [f] { return f->GetBTransparent(); };
    out.setTransparent = [f](int32_t v) { f->SetBTransparent(v); };
    out.getPrefix = [f] { return f->GetPrevfix(); };
    out.setPrefix = [f](const QString& v) { f->SetPrevfix(v); };
    out.getSuffix = [f] { return f->GetSuffix(); };
    out.setSuffix = [f](const QString& v) { f->SetSuffix(v); };
    out.getAlignment = [f] { return f->GetAlignment(); };
    out.setAlignment = [f](int32_t v) { f->SetAlignment(v); };
    return out;
}

// Gives the node's IItem, where duration and background colour are kept, or null when there is no
// node or it lacks that interface.
lt::ComPtr<IItem> ItemOf(IPrjNode* node) {
    lt::ComPtr<IItem> item;
    if (node) node->QueryInterface(IID_IItem, item.PutVoid());
    return item;
}

}  // namespace

// Builds the controls shared by the sensor pages in grid rows 0 to 5; derived constructors add
// theirs from row 6 on.
CSensorPage::CSensorPage(int32_t pageNumber, int32_t dialogId, QWidget* parent)
    : CPropertiesBase(pageNumber, dialogId, parent), m_grid(new QGridLayout(this)) {
    auto* place = Numbered(new QLabel(this), kFontPlace);
    place->hide();
    m_font = new CCustomFont(&lt::ui::Translator(), this);
    m_font->CreateIt(this);
    m_grid->addWidget(m_font, 0, 0, 1, 3);
    const int ids[3] = {kLeft, kCentre, kRight};
    for (int i = 0; i < 3; ++i) {
        m_align[i] = Numbered(new CButtonST(this), ids[i]);
        m_align[i]->setCheckable(true);
        m_align[i]->SetBitmaps(QImage(QStringLiteral(":/editor/pages/%1.png").arg(186 + i)),
                               LtRgb(0xC0, 0xC0, 0xC0));
        m_grid->addWidget(m_align[i], 1, i);
        // Alignment values run from -1 to 1 while the buttons are indexed from 0, so button 0
        // gives -1 for left, button 1 gives 0 for centre and button 2 gives 1 for right.
        connect(m_align[i], &CButtonST::clicked, this, [this, i] { OnAlignment(i - 1); });
    }
    m_prefix = Numbered(new QLineEdit(this), kPrefix);
    m_suffix = Numbered(new QLineEdit(this), kSuffix);
    m_transparent = Numbered(new QCheckBox(this), kTransparent);
    m_duration = Numbered(new CTimeEdit(0, kMsgDuration, this), kDuration);
    m_duration->SetCtrlId(kDuration);
    m_grid->addWidget(m_prefix, 2, 0, 1, 3);
    m_grid->addWidget(m_suffix, 3, 0, 1, 3);
    m_grid->addWidget(m_transparent, 4, 0, 1, 3);
    m_grid->addWidget(m_duration, 5, 0, 1, 3);

    // textEdited fires only for the user's typing and not for setText, so filling the field in
    // SetNode commits nothing.
    connect(m_prefix, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_face) return;
        m_face.setPrefix(text);
        CommitAny();
    });
    connect(m_suffix, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_face) return;
        m_face.setSuffix(text);
        CommitAny();
    });
    connect(m_transparent, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_face) return;
        m_face.setTransparent(checked ? 1 : 0);
        CommitAny();
    });
    // The font pane and the duration edit report through messages rather than Qt signals, so the
    // page has to register to hear them. The callback captures this, hence the matching Forget in
    // the destructor.
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CSensorPage::~CSensorPage() {
    MessageBus::Forget(this);
}

void CSensorPage::CommitAny() {
    CommitChange(kAnyParam);
}

void CSensorPage::HideAlignment() {
    for (CButtonST* b : m_align) b->hide();
}

// Makes a number field whose edits go to the given setter and are then committed. The setter runs
// only while m_face is set, so it may use the page kind's typed pointer without a test of its own.
QLineEdit* CSensorPage::NumberEdit(int id, std::function<void(int32_t)> set) {
    QLineEdit* edit = Numbered(DigitsEdit(this), id);
    // An edit without a number keeps the value it had, which is written again.
    auto last = std::make_shared<int32_t>(0);
    // textChanged also fires for setText, so loading a node stores its number in last without
    // writing anything. Text that toInt rejects, such as an emptied field, leaves last alone.
    connect(edit, &QLineEdit::textChanged, this, [last](const QString& text) {
        bool ok = false;
        const int32_t v = text.toInt(&ok);
        if (ok) *last = v;
    });
    connect(edit, &QLineEdit::textEdited, this, [this, last, set](const QString&) {
        if (!m_face) return;
        set(*last);
        CommitAny();
    });
    return edit;
}

// Makes a check box that hands its setter 1 or 0. It listens to clicked, which setChecked does not
// emit, so showing a node's value is not taken for an edit.
QCheckBox* CSensorPage::CheckBox(int id, std::function<void(int32_t)> set) {
    auto* box = Numbered(new QCheckBox(this), id);
    connect(box, &QCheckBox::clicked, this, [this, set](bool checked) {
        if (!m_face) return;
        set(checked ? 1 : 0);
        CommitAny();
    });
    return box;
}

intptr_t CSensorPage::OnMessage(uint32_t message, uintptr_t, intptr_t) {
    if (message == kMsgFontChanged) OnFontChanged();
    if (message == kMsgDuration) OnDuration();
    return 0;
}

// The base call comes first because FillFontPanel and some ShowKindValues read the node back
// through Node(). Without a face the controls are left as they are, and the handlers that write
// through the face do nothing.
void CSensorPage::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_face = QueryFace(node);
    if (!m_face) return;
    ShowAlignment(m_face.getAlignment());
    m_transparent->setChecked(m_face.getTransparent() != 0);
    m_prefix->setText(m_face.getPrefix());
    m_suffix->setText(m_face.getSuffix());
    FillFontPanel();
    // The item counts in milliseconds and the edit is loaded in whole seconds, so 12500 is shown
    // as 12. OnDuration writes milliseconds back only after the edit reports a change.
    if (lt::ComPtr<IItem> item = ItemOf(node)) m_duration->SetTotalInS(item->GetDuration() / 1000);
    ShowKindValues();
}

void CSensorPage::ShowAlignment(int32_t value) {
    // Exactly one button is down for values -1 to 1: value 1 presses button 2. For a value outside
    // that range all three are up.
    for (int i = 0; i < 3; ++i) m_align[i]->SetCheck(i - 1 == value);
}

void CSensorPage::OnAlignment(int32_t value) {
    // A checkable button flips itself when clicked, so a click on the current choice would release
    // it. Setting all three again, even without a face, keeps the choice visible.
    ShowAlignment(value);
    if (!m_face) return;
    // Written and committed even when it was the alignment already.
    m_face.setAlignment(value);
    CommitAny();
}

void CSensorPage::FillFontPanel() {
    LOGFONTW font;
    m_face.getFont(&font);
    const lt::ComPtr<IItem> item = ItemOf(Node());
    // The background colour belongs to the item and not to the face. When the node has no IItem,
    // the pane keeps the background it already has.
    LoadPane(m_font, font, m_face.getColor(), item ? item->GetBackColor() : OpaqueArgbOf(m_font->m_clrBack));
}

void CSensorPage::OnFontChanged() {
    if (!m_face) return;
    LOGFONTW font;
    // Starts from the face's present font and lets ApplyPane alter it, instead of building a font
    // from nothing.
    m_face.getFont(&font);
    ApplyPane(m_font, font);
    m_face.setFont(font);
    m_face.setColor(OpaqueArgbOf(m_font->m_clrText));
    if (lt::ComPtr<IItem> item = ItemOf(Node())) item->SetBackColor(OpaqueArgbOf(m_font->m_clrBack));
    CommitAny();
}

void CSensorPage::OnDuration() {
    lt::ComPtr<IItem> item = ItemOf(Node());
    if (!item) return;
    // Duration goes through IItem alone, so this works without a face.
    item->SetDuration(m_duration->GetTotalInMS());
    // Nothing is drawn again, but the project must know it changed.
    NotifyProjectChanged();
}

// ---- temperature ----------------------------------------------------------

CShowTemperature::CShowTemperature(QWidget* parent) : CSensorPage(kPage, kDialogId, parent) {
    // The array index doubles as the source type: 0 is the function card, 1 the receiving card.
    // The click handler and ShowKindValues both rely on that order.
    m_source[0] = Numbered(new QRadioButton(this), kFromFunctionCard);
    m_source[1] = Numbered(new QRadioButton(this), kFromReceivingCard);
    m_index = NumberEdit(kSourceIndex, [this](int32_t v) { m_temperature->SetSourceIndex(v); });
    m_fahrenheit = CheckBox(kFahrenheit, [this](int32_t v) { m_temperature->SetBShowAsFahrenheit(v); });
    Grid()->addWidget(m_source[0], 6, 0);
    Grid()->addWidget(m_source[1], 6, 1);
    Grid()->addWidget(m_index, 6, 2);
    Grid()->addWidget(m_fahrenheit, 7, 0, 1, 3);
    Grid()->setRowStretch(8, 1);
    for (int i = 0; i < 2; ++i)
        connect(m_source[i], &QRadioButton::clicked, this, [this, i] {
            if (!m_temperature) return;
            m_temperature->SetSourceType(i);
            CommitAny();
        });
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

SSensorFace CShowTemperature::QueryFace(IPrjNode* node) {
    SSensorFace face = MakeFace<ITemperature>(node, IID_ITemperature);
    // The stored IUnknown pointer was converted from an ITemperature pointer in MakeFace, so the
    // static_cast restores it. With no face the typed pointer is cleared too, which keeps it in
    // step with m_face.
    m_temperature = face ? lt::ComPtr<ITemperature>(static_cast<ITemperature*>(face.face.Get())) : nullptr;
    return face;
}

// Uses m_temperature untested because SetNode calls this only after QueryFace has returned a
// usable face.
void CShowTemperature::ShowKindValues() {
    const int32_t type = m_temperature->GetSourceType();
    // Qt does not let the checked button of an exclusive group be unchecked directly. Lifting
    // exclusivity for the update lets both buttons clear, as for a type of 2, and it is restored
    // afterwards for the user's clicks.
    m_source[0]->setAutoExclusive(false);
    m_source[1]->setAutoExclusive(false);
    m_source[0]->setChecked(type == 0);
    m_source[1]->setChecked(type == 1);
    m_source[0]->setAutoExclusive(true);
    m_source[1]->setAutoExclusive(true);
    m_index->setText(QString::number(m_temperature->GetSourceIndex()));
    m_fahrenheit->setChecked(m_temperature->GetBShowAsFahrenheit() != 0);
}

// ---- humidity and smoke ---------------------------------------------------

CShowHumidity::CShowHumidity(QWidget* parent) : CSensorPage(kPage, kDialogId, parent) {
    Grid()->setRowStretch(6, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

SSensorFace CShowHumidity::QueryFace(IPrjNode* node) {
    return MakeFace<IHumidity>(node, IID_IHumidity);
}

CShowSmoke::CShowSmoke(QWidget* parent) : CSensorPage(kPage, kDialogId, parent) {
    Grid()->setRowStretch(6, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

SSensorFace CShowSmoke::QueryFace(IPrjNode* node) {
    return MakeFace<ISmoke>(node, IID_ISmoke);
}

// ---- noise ----------------------------------------------------------------

QStringList CShowNoise::AvailablePorts() {
    QStringList ports;
    // Tries COM1 to COM256 and lists a number only when its device path exists and is a character
    // device. The port is not opened, so one in use elsewhere is listed as well.
    for (int n = 1; n <= 256; ++n) {
        const std::string path = lt::serial::ComDevicePath(n);
        struct stat st {};
        if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
            ports << QStringLiteral("COM%1").arg(n);
    }
    return ports;
}

CShowNoise::CShowNoise(QWidget* parent) : CSensorPage(kPage, kDialogId, parent) {
    HideAlignment();
    m_port = Numbered(new QComboBox(this), kPort);
    QStringList ports = AvailablePorts();
    // Text order differs from number order: COM10 comes before COM2.
    std::sort(ports.begin(), ports.end());  // the list keeps its entries sorted by text
    m_port->addItems(ports);
    // A combo box selects its first entry when items are added to an empty list; clearing that
    // avoids showing a port nobody picked.
    m_port->setCurrentIndex(-1);
    m_longitude = Numbered(new QLineEdit(this), kLongitude);
    m_latitude = Numbered(new QLineEdit(this), kLatitude);
    m_longitude->setText(QStringLiteral("0"));
    m_latitude->setText(QStringLiteral("0"));
    m_longitude->hide();
    m_latitude->hide();
    m_showText = CheckBox(kShowText, [this](int32_t v) { m_noise->SetBShowText(v); });
    m_showDial = CheckBox(kShowDial, [this](int32_t v) { m_noise->SetBShowPic(v); });
    m_textX = NumberEdit(kTextX, [this](int32_t v) { m_noise->SetTextX(v); });
    m_textY = NumberEdit(kTextY, [this](int32_t v) { m_noise->SetTextY(v); });
    auto* meter = new QLabel(QStringLiteral("AWA5636"), this);
    Grid()->addWidget(m_port, 6, 0, 1, 2);
    Grid()->addWidget(meter, 6, 2);
    Grid()->addWidget(m_showText, 7, 0);
    Grid()->addWidget(m_showDial, 7, 1);
    Grid()->addWidget(m_textX, 8, 0);
    Grid()->addWidget(m_textY, 8, 1);
    Grid()->setRowStretch(9, 1);

    // activated fires for the user's choice, even of the entry already shown, and not for
    // setCurrentIndex. Comparing with m_portName drops such repeats, so the item is written only
    // when the port differs.
    connect(m_port, &QComboBox::activated, this, [this](int index) {
        const QString text = index >= 0 ? m_port->itemText(index) : QString();
        if (text == m_portName) return;
        m_portName = text;
        if (!m_noise) return;
        m_noise->SetComNumt(text);
        Commit();
    });
    connect(m_longitude, &QLineEdit::textEdited, this,
            [this] { OnCoordinate(m_longitude, m_lastLongitude, &INoise::SetLongitude); });
    connect(m_latitude, &QLineEdit::textEdited, this,
            [this] { OnCoordinate(m_latitude, m_lastLatitude, &INoise::SetLatitude); });
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

SSensorFace CShowNoise::QueryFace(IPrjNode* node) {
    SSensorFace face = MakeFace<INoise>(node, IID_INoise);
    // Set or cleared along with the returned face, so the setters passed to CheckBox and
    // NumberEdit can use m_noise once m_face has been tested.
    m_noise = face ? lt::ComPtr<INoise>(static_cast<INoise*>(face.face.Get())) : nullptr;
    return face;
}

// Compares values rather than text: changing 12.5 to 12.50 commits nothing. Text that does not
// parse counts as 0. The new value is remembered in last even when there is no item to write it
// to.
void CShowNoise::OnCoordinate(QLineEdit* edit, float& last, void (INoise::*set)(float)) {
    const float value = edit->text().toFloat();
    if (value == last) return;
    last = value;
    if (!m_noise) return;
    (m_noise.Get()->*set)(value);
    CommitAny();
}

void CShowNoise::ShowKindValues() {
    // A port the list lacks shows no choice; the item keeps it until one is picked.
    m_port->setCurrentIndex(m_port->findText(m_noise->GetComNumt(), Qt::MatchExactly));
    // When the item's port is not in the list this becomes empty, so picking any listed port
    // counts as a change.
    m_portName = m_port->currentIndex() >= 0 ? m_port->currentText() : QString();
    // The field is rewritten only when the value differs from the last one known, which leaves
    // equal text in the user's own form. A new value gets six decimals, so 12.5 appears as
    // 12.500000.
    if (const float v = m_noise->GetLongitude(); v != m_lastLongitude) {
        m_lastLongitude = v;
        m_longitude->setText(QString::asprintf("%f", double(v)));
    }
    if (const float v = m_noise->GetLatitude(); v != m_lastLatitude) {
        m_lastLatitude = v;
        m_latitude->setText(QString::asprintf("%f", double(v)));
    }
    m_showDial->setChecked(m_noise->GetBShowPic() != 0);
    m_showText->setChecked(m_noise->GetBShowText() != 0);
    m_textX->setText(QString::number(m_noise->GetTextX()));
    m_textY->setText(QString::number(m_noise->GetTextY()));
}

// ---- air quality ----------------------------------------------------------

CShowAirQuality::CShowAirQuality(QWidget* parent) : CSensorPage(kPage, kDialogId, parent) {
    m_name = Numbered(new QLineEdit(this), kName);
    Grid()->addWidget(m_name, 6, 0, 1, 3);
    Grid()->setRowStretch(7, 1);
    // The name belongs to the node and not to the sensor interface, so this handler tests Node()
    // instead of m_face and sends a rename message in place of a commit.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        IPrjNode* node = Node();
        if (!node) return;
        // An empty name is not taken, yet the main window hears of the edit.
        if (!text.isEmpty()) node->SetName(text);
        SendToMainWindow(kMsgNodeRenamed, reinterpret_cast<uintptr_t>(node), 1);
    });
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

SSensorFace CShowAirQuality::QueryFace(IPrjNode* node) {
    return MakeFace<IAirPollution>(node, IID_IAirPollution);
}

void CShowAirQuality::ShowKindValues() {
    m_name->setText(Node() ? Node()->GetName() : QString());
}

}  // namespace lt::editor
