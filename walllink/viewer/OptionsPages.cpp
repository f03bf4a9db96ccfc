#include "OptionsPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "ViewerLog.h"
#include "zk4common/HostPrompter.h"

namespace walllink {

namespace {

template <class W>
W* Named(W* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

QCheckBox* Find(QWidget* page, int id) {
    return page->findChild<QCheckBox*>(QString::number(id));
}

// Encoding rows: the text and the encoding number.
const std::pair<const char*, int> kEncodingRows[] = {{"Raw", 0},         {"Hextile", 5}, {"Tight", 7},
                                                     {"RRE", 2},         {"CoRRE", 4},   {"Zlib(pure)", 6},
                                                     {"ZlibHex(mix)", 8}};

QSlider* Level(int id, int value) {
    auto* s = Named(new QSlider(Qt::Horizontal), id);
    s->setRange(1, 9);
    s->setValue(value);
    return s;
}

}  // namespace

// ---- Connection (151) -------------------------------------------------------------

QCheckBox* ConnectionPage::Check(int id, const QString& text, bool on) {
    auto* c = Named(new QCheckBox(text, this), id);
    c->setChecked(on);
    return c;
}

ConnectionPage::ConnectionPage(VNCOptions& o, QWidget* parent) : QWidget(parent), m_options(o) {
    setObjectName(QStringLiteral("151"));
    auto* grid = new QGridLayout(this);
    m_encodings = Named(new QListWidget(this), 1065);
    for (const auto& [text, number] : kEncodingRows) {
        auto* row = new QListWidgetItem(QString::fromLatin1(text), m_encodings);
        row->setData(Qt::UserRole, number);
        if (number == o.preferredEncoding) m_encodings->setCurrentItem(row);
    }
    grid->addWidget(m_encodings, 0, 0, 6, 1);
    const std::tuple<int, const char*, bool> checks[] = {
        {32777, "CopyRect", o.useEncoding[1]},
        {32785, "Swap mouse buttons 2 and 3", o.swapMouse},
        {1002, "Deiconify on bell", o.bellDeiconify},
        {1029, "Disable clipboard transfer", o.disableClipboard},
        {1013, "Restrict pixels to 8-bit", o.use8Bit},
        {1059, "Request shared session", o.shared},
        {1005, "View only", o.viewOnly},
        {1028, "Full-screen mode", o.fullScreen},
        {1027, "Emulate 3 buttons", o.emulate3},
        {32778, "Use custom compression level", o.useCompressLevel},
        {32779, "Allow JPEG compression", o.enableJpeg},
    };
    int row = 0;
    for (const auto& [id, text, on] : checks)
        grid->addWidget(Check(id, QString::fromLatin1(text), on), row++, 1);
    Find(this, 1059)->setEnabled(!o.sessionRunning);

    m_scale = Named(new QComboBox(this), 1069);
    m_scale->setEditable(true);
    m_scale->addItems({"25", "50", "75", "90", "100", "125", "150", "Auto"});
    m_scale->setEditText(o.fitWindow ? QStringLiteral("Auto")
                                     : QString::number(o.scaleNum * 100 / o.scaleDen));
    m_scale->lineEdit()->installEventFilter(this);
    grid->addWidget(m_scale, row++, 1);

    m_compress = Level(1035, o.compressLevel);
    m_jpeg = Level(1034, o.jpegQuality);
    m_compressLabel = Named(new QLabel(QString::number(m_compress->value()), this), 1078);
    m_jpegLabel = Named(new QLabel(QString::number(m_jpeg->value()), this), 1079);
    connect(m_compress, &QSlider::valueChanged, m_compressLabel, qOverload<int>(&QLabel::setNum));
    connect(m_jpeg, &QSlider::valueChanged, m_jpegLabel, qOverload<int>(&QLabel::setNum));
    grid->addWidget(m_compress, row, 1);
    grid->addWidget(m_compressLabel, row++, 2);
    grid->addWidget(m_jpeg, row, 1);
    grid->addWidget(m_jpegLabel, row++, 2);

    m_cursorLocal = Named(new QRadioButton(QStringLiteral("Track remote cursor locally"), this), 1036);
    m_cursorIgnore =
        Named(new QRadioButton(QStringLiteral("Let remote server deal with cursor"), this), 1037);
    m_cursorRemote = Named(new QRadioButton(QStringLiteral("Don't show remote cursor"), this), 1033);
    (o.cursorShape ? (o.noRemoteCursor ? m_cursorIgnore : m_cursorLocal) : m_cursorRemote)->setChecked(true);
    for (QRadioButton* r : {m_cursorLocal, m_cursorIgnore, m_cursorRemote}) grid->addWidget(r, row++, 1);

    for (int id : {1005, 1013, 32778, 32779})
        connect(Find(this, id), &QCheckBox::toggled, this, &ConnectionPage::UpdateEnabling);
    connect(m_encodings, &QListWidget::currentRowChanged, this, &ConnectionPage::UpdateEnabling);
    UpdateEnabling();
}

void ConnectionPage::UpdateEnabling() {
    const bool viewOnly = Find(this, 1005)->isChecked();
    Find(this, 32785)->setEnabled(!viewOnly);
    Find(this, 1027)->setEnabled(!viewOnly);
    const int encoding =
        m_encodings->currentItem() ? m_encodings->currentItem()->data(Qt::UserRole).toInt() : -1;
    const bool zlibFamily = encoding == 6 || encoding == 7 || encoding == 8;
    QCheckBox* compress = Find(this, 32778);
    compress->setEnabled(zlibFamily);
    m_compress->setEnabled(zlibFamily && compress->isChecked());
    m_compressLabel->setEnabled(m_compress->isEnabled());
    const bool eightBit = Find(this, 1013)->isChecked();
    QCheckBox* jpeg = Find(this, 32779);
    jpeg->setEnabled(!eightBit);
    m_jpeg->setEnabled(!eightBit && jpeg->isChecked());
    m_jpegLabel->setEnabled(m_jpeg->isEnabled());
}

bool ConnectionPage::eventFilter(QObject* watched, QEvent* event) {
    // A typed scale is held to 1 to 150 once the box is left.
    if (watched == m_scale->lineEdit() && event->type() == QEvent::FocusOut) {
        bool number = false;
        const int n = m_scale->currentText().toInt(&number);
        if (number) m_scale->setEditText(QString::number(std::clamp(n, 1, 150)));
    }
    return QWidget::eventFilter(watched, event);
}

void ConnectionPage::Apply() {
    VNCOptions& o = m_options;
    if (m_encodings->currentItem())
        o.preferredEncoding = m_encodings->currentItem()->data(Qt::UserRole).toInt();
    const QString scale = m_scale->currentText();
    bool number = false;
    const int n = scale.toInt(&number);
    if (number && n >= 1) {
        o.scaleNum = n;
        o.scaleDen = 100;
        o.ReduceScale();
        o.fitWindow = false;
        o.scaling = !(o.scaleNum == 1 && o.scaleDen == 1);
    } else if (scale.left(20) == u"Auto") {
        o.fitWindow = true;
        o.scaling = true;
    } else {
        o.fitWindow = false;
    }
    o.useEncoding[1] = Find(this, 32777)->isChecked();
    o.swapMouse = Find(this, 32785)->isChecked();
    o.bellDeiconify = Find(this, 1002)->isChecked();
    o.disableClipboard = Find(this, 1029)->isChecked();
    o.use8Bit = Find(this, 1013)->isChecked();
    o.shared = Find(this, 1059)->isChecked();
    o.viewOnly = Find(this, 1005)->isChecked();
    o.fullScreen = Find(this, 1028)->isChecked();
    o.emulate3 = Find(this, 1027)->isChecked();
    o.useCompressLevel = Find(this, 32778)->isChecked();
    o.enableJpeg = Find(this, 32779)->isChecked();
    o.compressLevel = m_compress->value();
    o.jpegQuality = m_jpeg->value();
    o.cursorShape = !m_cursorRemote->isChecked();
    o.noRemoteCursor = m_cursorIgnore->isChecked();
}

// ---- Globals (106) ----------------------------------------------------------------

namespace {
QSpinBox* Number(int id, int low, int high, int value) {
    auto* s = Named(new QSpinBox, id);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}
}  // namespace

GlobalsPage::GlobalsPage(VNCOptions& o, QWidget* parent) : QWidget(parent), m_options(o) {
    setObjectName(QStringLiteral("106"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    const std::tuple<int, const char*, int> cursors[] = {{1070, "Dot cursor", 1},
                                                         {1121, "Small dot cursor", 3},
                                                         {1071, "No local cursor", 0},
                                                         {1072, "Normal arrow", 2}};
    auto* group = new QButtonGroup(this);
    for (const auto& [id, text, value] : cursors) {
        auto* r = Named(new QRadioButton(QString::fromLatin1(text), this), id);
        group->addButton(r, value);
        r->setChecked(o.localCursor == value);
        grid->addWidget(r, row++, 0);
    }
    auto* prompt = Named(new QCheckBox(QStringLiteral("Warn at switch to full-screen mode"), this), 1048);
    prompt->setChecked(!o.skipFullScreenPrompt);
    auto* toolbar = Named(new QCheckBox(QStringLiteral("Show toolbar"), this), 1049);
    toolbar->setChecked(o.showToolbar);
    grid->addWidget(prompt, row++, 0);
    grid->addWidget(toolbar, row++, 0);
    m_history = Number(1050, 0, 64, o.historyLimit);
    m_logLevel = Number(1057, 0, 12, o.logLevel);
    m_port = Number(1132, 1, 65536, o.listenPort);
    grid->addWidget(Named(new QLabel(QStringLiteral("Hosts kept"), this), 1106), row, 0);
    grid->addWidget(m_history, row++, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("Listening port"), this), 1109), row, 0);
    grid->addWidget(m_port, row++, 1);
    auto* toFile = Named(new QCheckBox(QStringLiteral("Write log to a file"), this), 1052);
    toFile->setChecked(o.logToFile);
    grid->addWidget(toFile, row++, 0);
    grid->addWidget(Named(new QLabel(QStringLiteral("Log level"), this), 1108), row, 0);
    grid->addWidget(m_logLevel, row++, 1);
    m_logFile = Named(new QLineEdit(o.logFileName, this), 1053);
    grid->addWidget(m_logFile, row, 0);
    auto* browse = Named(new QPushButton(QStringLiteral("Browse..."), this), 1139);
    grid->addWidget(browse, row++, 1);
    auto* clear = Named(new QPushButton(QStringLiteral("Clear the list of saved connections"), this), 1051);
    grid->addWidget(clear, row++, 0);
    connect(toFile, &QCheckBox::toggled, this, &GlobalsPage::UpdateEnabling);
    connect(browse, &QPushButton::clicked, this, &GlobalsPage::Browse);
    connect(clear, &QPushButton::clicked, this, [] { ClearHistory(); });
    UpdateEnabling();
}

void GlobalsPage::UpdateEnabling() {
    const bool on = findChild<QCheckBox*>(QStringLiteral("1052"))->isChecked();
    for (const char* id : {"1053", "1057", "1108", "1139"})
        findChild<QWidget*>(QLatin1String(id))->setEnabled(on);
}

void GlobalsPage::Browse() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kSave;
    request.title = QStringLiteral("Log file");
    request.filter = QStringLiteral("Log files (*.log)|*.log||");
    request.defaultExtension = QStringLiteral("log");
    const QFileInfo current(m_options.logFileName);
    request.folder = current.path();
    request.name = current.fileName();
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    m_options.logFileName = chosen.first().left(260);
    m_logFile->setText(m_options.logFileName);
}

void GlobalsPage::Apply() {
    VNCOptions& o = m_options;
    for (int value = 0; value < 4; ++value) {
        static const int ids[] = {1071, 1070, 1072, 1121};
        if (findChild<QRadioButton*>(QString::number(ids[value]))->isChecked()) o.localCursor = value;
    }
    if (findChild<QCheckBox*>(QStringLiteral("1052"))->isChecked()) {
        o.logToFile = true;
        o.logLevel = m_logLevel->value();
        o.logFileName = m_logFile->text().left(80);
        VncLog().SetLevel(o.logLevel);
        VncLog().OpenFile(o.logFileName);
    } else {
        o.logToFile = false;  // a file open already stays in use
    }
    o.skipFullScreenPrompt = !findChild<QCheckBox*>(QStringLiteral("1048"))->isChecked();
    o.showToolbar = findChild<QCheckBox*>(QStringLiteral("1049"))->isChecked();
    SetHistoryLimit(m_history->value());
    o.listenPort = m_port->value();
    o.WriteGeneralSettings();
}

}  // namespace walllink
