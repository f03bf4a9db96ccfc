#include "HotKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/MessageBus.h"

namespace lt::shell {
namespace {

// A modifier key's own bit: Qt reports it in the event's modifiers on some
// platforms and not on others.
uint32_t OwnModifier(int key) {
    switch (key) {
        case Qt::Key_Control:
            return kHotKeyCtrl;
        case Qt::Key_Shift:
            return kHotKeyShift;
        case Qt::Key_Alt:
            return kHotKeyAlt;
        default:
            return 0;
    }
}

// A prefix left over once its modifier was let go.
bool IsReleasedPrefix(const QString& text, uint32_t m) {
    static const struct {
        const char* text;
        uint32_t needs;
    } kPrefixes[] = {{"Ctrl+", kHotKeyCtrl},       {"Ctrl+Alt+", kHotKeyCtrl},
                     {"Ctrl+Shift+", kHotKeyCtrl}, {"Ctrl+Shift+Alt+", kHotKeyCtrl},
                     {"Shift+", kHotKeyShift},     {"Shift+Alt+", kHotKeyShift},
                     {"Alt+", kHotKeyAlt}};
    for (const auto& p : kPrefixes)
        if (!(m & p.needs) && text == QLatin1String(p.text)) return true;
    return false;
}

}  // namespace

CHotKeys::CHotKeys(QWidget* parent, QObject* owner)
    : QDialog(parent), m_owner(owner), m_keys(DefaultHotKeys()), m_pages(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("HotKeys"));
    ui::SetControlId(m_pages, 1013);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pages, 0, 0);
    const struct {
        int id;
        int record;
        const char* label;
    } edits[] = {{1014, -1, "Page"},
                 {1070, kHotKeyPlay, "Play"},
                 {1060, kHotKeyStop, "Stop"},
                 {1017, kHotKeyPause, "Pause"},
                 {1018, kHotKeyHelp, "Help"},
                 {1019, kHotKeyPrevPage, "Previous page"},
                 {1016, kHotKeyNextPage, "Next page"}};
    int row = 0;
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(this);
        // The edit shows the key pressed; typing never writes into it.
        edit->setReadOnly(true);
        ui::SetControlId(edit, e.id);
        edit->installEventFilter(this);
        if (e.record >= 0) {
            auto* label = new QLabel(QString::fromLatin1(e.label), this);
            layout->addWidget(label, row, 0);
        }
        layout->addWidget(edit, row, 1);
        ++row;
        m_edits.push_back({e.id, e.record, edit});
    }
    m_pages->installEventFilter(this);
    const struct {
        int id;
        const char* text;
    } buttons[] = {{1051, "OK"}, {1568, "Cancel"}, {1011, "Default"}};
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setAutoDefault(false);
        ui::SetControlId(button, b.id);
        button->installEventFilter(this);
        layout->addWidget(button, row, column++);
        if (b.id == 1051) connect(button, &QPushButton::clicked, this, [this] { OnOk(); });
        if (b.id == 1568) connect(button, &QPushButton::clicked, this, &QDialog::reject);
        if (b.id == 1011) connect(button, &QPushButton::clicked, this, [this] { SetDefaultKeys(); });
    }
    connect(m_pages, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        const int record = m_pages->itemData(i).toInt();
        if (record >= 0 && record < kHotKeyCount) Edit(1014)->setText(HotKeyText(m_keys[size_t(record)]));
    });
}

int CHotKeys::exec() {
    InitDialog();
    return QDialog::exec();
}

void CHotKeys::InitDialog() {
    ui::Translator().TranslateWindow(this, 414);
    m_keys = DefaultHotKeys();
    ReadHotKeyFile(HotKeyFilePath(), &m_keys);
    m_pages->blockSignals(true);
    m_pages->clear();
    const QString play = ui::LoadLangString(QStringLiteral("IDS_HOTKEYS_PLAYPAGES"));
    for (int i = 0; i < 9; ++i) m_pages->addItem(play + QString::number(i + 1), i);
    m_pages->setCurrentIndex(0);
    m_pages->blockSignals(false);
    ShowTexts();
}

QLineEdit* CHotKeys::Edit(int id) const {
    for (const SEdit& e : m_edits)
        if (e.id == id) return e.edit;
    return nullptr;
}

bool CHotKeys::IsKeyEditFocused() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const SEdit& e : m_edits)
        if (e.edit == focus) return true;
    return false;
}

int CHotKeys::RecordOf(const QLineEdit* edit) const {
    for (const SEdit& e : m_edits) {
        if (e.edit != edit) continue;
        if (e.record >= 0) return e.record;
        const int page = m_pages->currentData().toInt();
        return page >= 0 && page < 9 ? page : -1;
    }
    return -1;
}

void CHotKeys::ShowTexts() {
    for (const SEdit& e : m_edits) {
        const int record = RecordOf(e.edit);
        if (record >= 0) e.edit->setText(HotKeyText(m_keys[size_t(record)]));
    }
}

void CHotKeys::SetDefaultKeys() {
    m_keys = DefaultHotKeys();
    ShowTexts();
}

void CHotKeys::OnOk() {
    if (LT_FAILED(WriteHotKeyFile(HotKeyFilePath(), m_keys))) return;
    QObject* owner = m_owner ? m_owner : lt::MessageBus::MainWindow();
    if (owner) lt::MessageBus::Send(owner, kMsgHotKeysChanged, 0, 0);
    accept();
}

void CHotKeys::Capture(QLineEdit* edit, uint32_t m, uint32_t vk) {
    const int r = RecordOf(edit);
    if (r < 0) return;
    SHotKey& key = m_keys[size_t(r)];
    const QString text = HotKeyPrefix(m) + HotKeyName(vk);
    const uint32_t oldCode = key.code;
    const QString oldEditText = edit->text();
    key.code = m << 16 | vk;
    edit->setText(text);
    for (int i = 0; i < kHotKeyCount; ++i) {
        if (i == r || HotKeyText(m_keys[size_t(i)]) != text) continue;
        ui::MessageByKey(QStringLiteral("IDS_HOTKEYS_CONFLICTS"));
        key.code = oldCode;
        edit->setText(oldEditText);
        return;
    }
    SetHotKeyText(key, text);
}

bool CHotKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    uint32_t m = HotKeyModifiers(k->modifiers());
    if (event->type() == QEvent::KeyPress)
        m |= OwnModifier(k->key());
    else
        m &= ~OwnModifier(k->key());
    auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (m != 7 && focus && IsReleasedPrefix(focus->text(), m))
        focus->setText(ui::LoadLangString(QStringLiteral("IDS_HOTKEYS_NULL")));
    if (event->type() != QEvent::KeyPress) return false;
    switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F12:
            return true;
        default:
            break;
    }
    if (focus && IsKeyEditFocused()) Capture(focus, m, VirtualKeyOf(k->key(), k->modifiers()));
    return false;
}

void CHotKeys::mousePressEvent(QMouseEvent* event) {
    // The background moves the dialog, as its caption would.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QDialog::mousePressEvent(event);
}

}  // namespace lt::shell
