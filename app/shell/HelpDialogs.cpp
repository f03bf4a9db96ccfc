#include "HelpDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ltapp/ui/LangText.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

// The picture lives in a static library: its resources are registered by name.
static void InitHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace lt::shell {
using namespace lt::ui;

namespace {

template <class W>
W* Child(QWidget* dialog, int id, W* w) {
    w->setParent(dialog);
    SetControlId(w, id);
    return w;
}

constexpr int kTipCount = 23;
const QRect kPictureRect(16, 16, 136, 106);

}  // namespace

// ---------------------------------------------------------------------------

CAbout::CAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD100"));
    setWindowTitle(QStringLiteral("About Lumentide"));
    const QIcon icon(FindShippedFile(QStringLiteral("Language/LUMENTIDE.ico")));
    setWindowIcon(icon);
    auto* grid = new QGridLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icon"));
    picture->setPixmap(icon.pixmap(48, 48));
    grid->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Child(this, 1022, new QLabel(QStringLiteral("Lumentide Version 1.0"))), 0, 1);
    grid->addWidget(Child(this, 1864, new QLabel(QStringLiteral("Build 1"))), 1, 1);
    grid->addWidget(Child(this, 1023, new QLabel(QStringLiteral("LED video-wall control"))), 2, 1);
    QPushButton* ok = Child(this, 1, new QPushButton(QStringLiteral("OK")));
    ok->setDefault(true);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    Translator().TranslateWindow(this, 100);
}

// ---------------------------------------------------------------------------

CDayStudy::CDayStudy(CZk4Config& config, QWidget* parent) : QDialog(parent), m_config(config) {
    InitHelpResources();
    setObjectName(QStringLiteral("IDD268"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    m_picture = QPixmap(QStringLiteral(":/help/daystudy.png"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kPictureRect.left(), kPictureRect.top(), 16, 16);
    // Keeps the picture's place free; the dialog paints it there.
    auto* place = new QWidget(this);
    place->setFixedSize(kPictureRect.size());
    grid->addWidget(place, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    m_tip = Child(this, 1023, new QLabel);
    m_tip->setWordWrap(true);
    m_tip->setMinimumWidth(260);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_tip, 0, 1, 1, 2);
    m_showAtStart = Child(this, 1009, new QCheckBox(QStringLiteral("Show tips at start-up")));
    grid->addWidget(m_showAtStart, 1, 0);
    m_next = Child(this, 1406, new QPushButton(QStringLiteral("Next Tip")));
    grid->addWidget(m_next, 1, 1);
    QPushButton* close = Child(this, 1, new QPushButton(QStringLiteral("Close")));
    close->setDefault(true);
    grid->addWidget(close, 1, 2);
    connect(m_next, &QPushButton::clicked, this, &CDayStudy::ShowTip);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_showAtStart, &QCheckBox::clicked, this, [this](bool on) { m_config.SetIsDayStudy(on); });

    Translator().TranslateWindow(this, 268);
    m_showAtStart->setChecked(m_config.IsDayStudy());
    ShowTip();
}

void CDayStudy::ShowTip() {
    const int32_t n = m_config.GetDayStudyNum();
    m_tip->setText(QStringLiteral("        ") + LoadLangString(QStringLiteral("IDS_DAYSTUDY_A%1").arg(n)));
    m_config.SetDayStudyNum(n > kTipCount - 2 ? 0 : n + 1);
}

QString CDayStudy::TipText() const {
    return m_tip->text();
}

void CDayStudy::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.drawPixmap(kPictureRect, m_picture);
}

// ---------------------------------------------------------------------------

CAnswer1::CAnswer1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD301"));
    auto* column = new QVBoxLayout(this);
    m_questions = new QButtonGroup(this);
    // Created in the dialog's control order, which gives each its index.
    for (int i = 0; i < 8; ++i) {
        auto* button =
            Child(this, kQuestionIds[i], new QRadioButton(QStringLiteral("Question %1").arg(i + 1)));
        column->addWidget(button);
        m_questions->addButton(button, i);
    }
    column->addStretch();
    m_questions->button(0)->setChecked(true);
    Translator().TranslateWindow(this, 301);
}

int CAnswer1::Chosen() const {
    return m_questions->checkedId();
}

CAnswer2::CAnswer2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD302"));
    auto* column = new QVBoxLayout(this);
    m_answer = Child(this, 1565, new QLabel);
    m_answer->setWordWrap(true);
    m_answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_answer, 1);
    Translator().TranslateWindow(this, 302);
}

void CAnswer2::SetAnswer(const QString& text) {
    m_answer->setText(text);
}

QString CAnswer2::Answer() const {
    return m_answer->text();
}

// ---------------------------------------------------------------------------

CWizard::CWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD1564"));
    setWindowTitle(QStringLiteral("Troubleshooting"));
    auto* grid = new QGridLayout(this);
    // The hidden group box marks the pages' area; the pages share its cell.
    auto* area = Child(this, 1569, new QGroupBox);
    area->setMinimumSize(380, 260);
    grid->addWidget(area, 0, 0, 1, 4);
    const char* const texts[4] = {"< Back", "Next >", "Finish", "Cancel"};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(Child(this, 1565 + i, new QPushButton(QString::fromLatin1(texts[i]))), 1, i);
    Translator().TranslateWindow(this, 1564);

    m_questions = new CAnswer1(this);
    m_answer = new CAnswer2(this);
    for (QWidget* page : {static_cast<QWidget*>(m_questions), static_cast<QWidget*>(m_answer)}) {
        page->setMinimumSize(area->minimumSize());
        page->hide();
        grid->addWidget(page, 0, 0, 1, 4);
        m_pages.append({int(m_pages.size()) + 1, page});
    }
    area->hide();

    connect(Button(1565), &QPushButton::clicked, this, &CWizard::OnBack);
    connect(Button(1566), &QPushButton::clicked, this, &CWizard::OnNext);
    connect(Button(1567), &QPushButton::clicked, this, &QDialog::accept);
    connect(Button(1568), &QPushButton::clicked, this, &QDialog::reject);
    Button(1566)->setDefault(true);
    ShowPage(1);
}

QPushButton* CWizard::Button(int id) const {
    for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (ControlId(b) == id) return b;
    return nullptr;
}

QWidget* CWizard::Page(int page) const {
    for (const auto& [number, window] : m_pages)
        if (number == page) return window;
    return nullptr;
}

void CWizard::ShowPage(int page) {
    if (!Page(page)) return;
    m_current = page;
    for (const auto& [number, window] : m_pages) window->setVisible(number == page);
    const bool first = page == 1;
    const bool last = page == int(m_pages.size());
    Button(1568)->setEnabled(true);
    Button(1567)->setEnabled(true);
    Button(1565)->setEnabled(!first);
    Button(1566)->setEnabled(!last);
}

void CWizard::OnNext() {
    if (m_current == 1) {
        const int chosen = m_questions->Chosen();
        m_answer->SetAnswer(LoadLangString(QStringLiteral("IDS_ANSWER_Q%1").arg(chosen + 1)));
    }
    ShowPage(m_current + 1);
}

void CWizard::OnBack() {
    ShowPage(m_current - 1);
}

}  // namespace lt::shell
