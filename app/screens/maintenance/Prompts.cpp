#include "ltapp/maintenance/Prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QVBoxLayout>
#include <atomic>

#include "itempaint/ItemPaint.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/Zk4Config.h"

namespace lt::maintenance {
namespace {

std::atomic<int32_t> g_keySwitch{1};
std::atomic<JsonTextHandler> g_onString{nullptr};
std::atomic<JsonTextHandler> g_onMapKey{nullptr};

int OnJsonString(void* ctx, const unsigned char* text, size_t length) {
    const JsonTextHandler h = g_onString.load();
    return h ? h(ctx, text, length) : 1;
}

int OnJsonMapKey(void* ctx, const unsigned char* key, size_t length) {
    const JsonTextHandler h = g_onMapKey.load();
    return h ? h(ctx, key, length) : 1;
}

// The program's one handler table: every other event only continues.
const SJsonCallbacks& JsonCallbacks() {
    static const SJsonCallbacks callbacks = [] {
        SJsonCallbacks c;
        c.onString = &OnJsonString;
        c.onMapKey = &OnJsonMapKey;
        return c;
    }();
    return callbacks;
}

QString FormatOne(const QString& spec, const QVariant& arg) {
    const QChar conversion = spec.back();
    const QByteArray form = spec.toLatin1();
    switch (conversion.toLatin1()) {
        case 'd':
        case 'i':
        case 'c':
            if (arg.canConvert<int>() && arg.typeId() != QMetaType::QString)
                return QString::asprintf(form.constData(), arg.toInt());
            break;
        case 'u':
        case 'x':
        case 'X':
            if (arg.canConvert<uint>() && arg.typeId() != QMetaType::QString)
                return QString::asprintf(form.constData(), arg.toUInt());
            break;
        case 'f':
        case 'g':
        case 'e':
            if (arg.canConvert<double>() && arg.typeId() != QMetaType::QString)
                return QString::asprintf(form.constData(), arg.toDouble());
            break;
        case 's':
            if (arg.typeId() == QMetaType::QString) {
                // Width and precision of %s count characters; the text stays Unicode.
                static const QRegularExpression parts(QStringLiteral("^%(-?)(\\d*)(?:\\.(\\d+))?s$"));
                const auto m = parts.match(spec);
                QString text = arg.toString();
                if (m.hasMatch()) {
                    if (!m.captured(3).isEmpty()) text.truncate(m.captured(3).toInt());
                    const int width = m.captured(2).toInt();
                    text = m.captured(1).isEmpty() ? text.rightJustified(width) : text.leftJustified(width);
                }
                return text;
            }
            break;
        default:
            break;
    }
    return arg.toString();
}

}  // namespace

int32_t KeySwitch() {
    return g_keySwitch.load();
}

void SetKeySwitch(int32_t value) {
    g_keySwitch.store(value);
}

CKeyInput::CKeyInput(CZk4Config& config, QWidget* parent)
    : QDialog(parent),
      m_config(config),
      m_edit(new QLineEdit(this)),
      m_check(new QCheckBox(this)),
      m_pending(std::make_shared<std::atomic<int>>(0)),
      m_generation(std::make_shared<std::atomic<uint64_t>>(0)) {
    ui::SetControlId(m_edit, 1003);
    ui::SetControlId(m_check, 1009);
    m_edit->setEchoMode(QLineEdit::Password);
    m_check->setVisible(false);
    m_check->setChecked(KeySwitch() != 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &CKeyInput::OnTextChanged);
    connect(m_check, &QCheckBox::clicked, this, &CKeyInput::OnKeyBoxClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(m_check);
    layout->addWidget(buttons);
    ui::Translator().TranslateWindow(this, 152);
}

CKeyInput::~CKeyInput() {
    QString rest = m_edit->text();
    m_edit->clear();
    WipeText(rest);
}

QString CKeyInput::TakeText() {
    QString text = m_edit->text();
    m_edit->clear();
    return text;
}

void CKeyInput::OnTextChanged() {
    // The hash check takes a good part of a second: off the interface
    // thread, and only the latest text's answer counts.
    const uint64_t generation = ++*m_generation;
    QString text = m_edit->text();
    const QString hash = m_config.GetAccessCodeHash(CZk4Config::AccessCode::HiddenWord);
    ++*m_pending;
    QPointer<CKeyInput> self(this);
    auto pending = m_pending;
    auto latest = m_generation;
    QThreadPool::globalInstance()->start([self, text, hash, generation, pending, latest]() mutable {
        const bool equal = AccessCodes::VerifyHash(hash, text);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, equal, generation, pending, latest] {
                if (self && equal && generation == latest->load()) self->m_check->setVisible(true);
                --*pending;
            },
            Qt::QueuedConnection);
    });
}

void CKeyInput::OnKeyBoxClicked() {
    const int32_t value = m_check->isChecked() ? 1 : 0;
    m_config.SetKeySwitchRecord(value);
    SetKeySwitch(value);
    ui::MessageByKey(value == 1 ? QStringLiteral("IDS_KEY_CANCLED") : QStringLiteral("IDS_KEY_VALID"),
                     QMessageBox::Information);
}

CCardNumberInput::CCardNumberInput(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this)) {
    ui::SetControlId(m_edit, 1814);
    m_edit->setText(QStringLiteral("1"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    ui::Translator().TranslateWindow(this, 346);
}

void CCardNumberInput::SetNumber(int number) {
    m_number = number;
    m_edit->setText(QString::number(number));
}

void CCardNumberInput::accept() {
    bool ok = false;
    const int value = m_edit->text().trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 2048) {
        ui::ShowShellMessage(
            {QString(), QStringLiteral("Please enter an integer between 1 and 2048."), QMessageBox::Warning});
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_number = value;
    QDialog::accept();
}

bool IsStringEqualA(const QString& wide, const char* narrow) {
    return wide == QString::fromLatin1(narrow ? narrow : "");
}

void SetJsonListHandlers(JsonTextHandler onString, JsonTextHandler onMapKey) {
    g_onString.store(onString);
    g_onMapKey.store(onMapKey);
}

int ParseJson(void* context, const char* text, size_t length) {
    if (text) ::ParseJson(text, length, &JsonCallbacks(), context);
    return 0;
}

QString FormatText(const QString& pattern, std::initializer_list<QVariant> args) {
    static const QRegularExpression conversion(
        QStringLiteral("%%|%[-+ 0#]*\\d*(?:\\.\\d+)?(?:l|ll|h)?[diucxXfges]"));
    QString out;
    qsizetype at = 0;
    auto next = args.begin();
    for (auto it = conversion.globalMatch(pattern); it.hasNext();) {
        const auto m = it.next();
        out += pattern.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        QString spec = m.captured();
        if (spec == QLatin1String("%%")) {
            out += QLatin1Char('%');
            continue;
        }
        if (next == args.end()) {
            out += spec;
            continue;
        }
        spec.remove(QRegularExpression(QStringLiteral("(?:ll|l|h)(?=[a-zA-Z]$)")));
        out += FormatOne(spec, *next++);
    }
    out += pattern.mid(at);
    return out;
}

QString FormatKey(const QString& key, std::initializer_list<QVariant> args) {
    return FormatText(ui::LoadLangString(key), args);
}

}  // namespace lt::maintenance
