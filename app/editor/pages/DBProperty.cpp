/*
 * Shows a database item's opacity and times for editing and the origin of its data for reading
 * only. SetNode fetches the item and database interfaces, loads the controls and calls ShowSource,
 * which reads a CDBSource image from the item's file and lays the matching sub-page over a hidden
 * frame. Edits come back by two ways: the slider's signal, and messages that the time edits send
 * over the MessageBus. The handlers write to the model and then report the change. The model holds
 * milliseconds while the edits hold whole seconds.
 */
#include "DBProperty.h"

#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Numbered.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/DBSource.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

// A row of one widget spans both columns of the form, so these edits carry no label.
QLineEdit* ReadOnly(QWidget* parent, int id, QFormLayout* form) {
    auto* edit = ReadOnlyEdit(parent, id);
    form->addRow(edit);
    return edit;
}

}  // namespace

// The type texts are the system's own, not translated.
CDBAccessProperty::CDBAccessProperty(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    m_type = ReadOnly(this, 1698, form);
    m_path = ReadOnly(this, 1655, form);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // Set after the translation pass, so that pass can't replace the text.
    m_type->setText(QStringLiteral("Access"));
}

void CDBAccessProperty::ShowSource(const CDBSource& source, const QString& folder) {
    m_path->setText(source.GetFilePath(folder));
}

CODBCProperty::CODBCProperty(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    m_type = ReadOnly(this, 1698, form);
    m_dsn = ReadOnly(this, 1700, form);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_type->setText(QStringLiteral("ODBC"));
}

void CODBCProperty::ShowSource(const CDBSource& source) {
    m_dsn->setText(source.GetDSNName());
}

CSqlProperty::CSqlProperty(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    m_type = ReadOnly(this, 1698, form);
    m_address = ReadOnly(this, 1701, form);
    m_database = ReadOnly(this, 1703, form);
    m_user = ReadOnly(this, 1705, form);
    m_password = ReadOnly(this, 1707, form);
    m_password->setEchoMode(QLineEdit::Password);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_type->setText(QStringLiteral("SQL Server"));
}

void CSqlProperty::ShowSource(const CDBSource& source) {
    m_address->setText(source.GetIpAddress());
    m_database->setText(source.GetDBName());
    m_user->setText(source.GetUserNameW());
    // The mask has eight characters whatever the password's length, and an empty edit means that
    // none is stored.
    m_password->setText(source.GetPsw().isEmpty() ? QString() : QString::fromLatin1(kPasswordMask));
}

// ---------------------------------------------------------------------------

CDBProperty::CDBProperty(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    m_alpha = PercentSlider(this, kAlpha);
    m_alphaText = Numbered(new QLabel(this), kAlphaText);
    // The time edits tell their parent, the page, of every change.
    m_totalTime = Numbered(new CTimeEdit(0, kMsgTotalTime, this), kTotalTime);
    m_pageTime = Numbered(new CTimeEdit(0, kMsgPageTime, this), kPageTime);
    m_refreshTime = Numbered(new CTimeEdit(0, kMsgRefreshTime, this), kRefreshTime);
    m_sourceFrame = Numbered(new QFrame(this), kSourceFrame);
    m_sourceFrame->setMinimumHeight(180);
    QSizePolicy keep = m_sourceFrame->sizePolicy();
    // The sub-pages take their place from this frame's geometry, and the frame is never shown.
    // Without the retained size the layout would give a hidden frame no room, and the sub-pages
    // would have no proper place to go.
    keep.setRetainSizeWhenHidden(true);
    m_sourceFrame->setSizePolicy(keep);
    auto* form = new QFormLayout;
    form->addRow(m_alpha, m_alphaText);
    for (QWidget* w : std::initializer_list<QWidget*>{m_totalTime, m_pageTime, m_refreshTime})
        form->addRow(w);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_sourceFrame);
    column->addStretch();
    m_sourceFrame->hide();
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // valueChanged also fires when code moves the slider, which is why SetNode blocks it while
    // loading. A position of 35 is stored as an opacity of 0.35 and shown as 35%.
    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(p));
        CommitChange(QStringLiteral("Alhpa"));
    });
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgTotalTime) OnTotalTime();
        if (message == kMsgPageTime) OnPageTime();
        if (message == kMsgRefreshTime) OnRefreshTime();
        return 0;
    });
}

CDBProperty::~CDBProperty() {
    // The listener holds a bare pointer to this page, so it has to go before the page does.
    lt::MessageBus::Forget(this);
}

void CDBProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    // Both pointers are cleared before the queries, so nothing of the previous node stays behind
    // when the new one is null or of another kind. In that case the controls keep their last
    // contents, since loading stops below.
    m_item = nullptr;
    m_database = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (m_item) m_item->QueryInterface(IID_IDatabase, m_database.PutVoid());
    if (!m_item || !m_database) return;
    const int32_t percent = PercentOf(m_item->GetAlpha());
    {
        // Without the blocker, merely selecting an item would write the rounded percentage back to
        // it and commit a change.
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));
    // Whole seconds only: a duration of 12500 ms shows as 12. The item keeps its exact value until
    // an edit is written back.
    m_totalTime->SetTotalInS(m_item->GetDuration() / 1000);
    m_pageTime->SetTotalInS(m_database->GetPageShowTime() / 1000);
    m_refreshTime->SetTotalInS(m_database->GetRefreshTime() / 1000);
    ShowSource();
}

// Makes the sub-page on first use and keeps it for later items; the pointer is taken by reference
// so that the member itself is filled. The call to show is needed each time, because ShowSource
// hides every sub-page first and a child made after its parent is visible starts hidden.
template <class P>
P* CDBProperty::Place(P*& page) {
    if (!page) page = new P(this);
    page->setGeometry(m_sourceFrame->geometry());
    page->show();
    return page;
}

void CDBProperty::ShowSource() {
    // Hiding comes first, so each early return below leaves the area empty instead of showing the
    // previous item's source.
    for (QWidget* page : std::initializer_list<QWidget*>{m_accessPage, m_odbcPage, m_sqlPage})
        if (page) page->hide();
    lt::ComPtr<IFileSource> file;
    m_database->GetFileSource(file.Put());
    // With no file source the path is empty and the open fails, so a missing source and an
    // unreadable file end the same way.
    QFile set(file ? file->GetFullPath(ProjectFolder()) : QString());
    if (!set.open(QIODevice::ReadOnly)) return;
    // A short file gives fewer bytes than asked for. The real count is what goes to ReadImage,
    // which therefore never gets a size larger than the buffer.
    const QByteArray image = set.read(CDBSource::kImageSize);
    CDBSource source;
    if (LT_FAILED(
            source.ReadImage(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size()))))
        return;
    switch (source.GetDBType()) {
        case DB_ACCESS:
            Place(m_accessPage)->ShowSource(source, ProjectFolder());
            break;
        case DB_ODBC_DSN:
            Place(m_odbcPage)->ShowSource(source);
            break;
        case DB_SQL_SERVER:
            Place(m_sqlPage)->ShowSource(source);
            break;
        default:
            break;
    }
}

void CDBProperty::OnTotalTime() {
    if (!m_item) return;
    m_item->SetDuration(m_totalTime->GetTotalInS() * 1000);
    // Nothing to re-render, but the project has changed.
    NotifyProjectChanged();
}

void CDBProperty::OnPageTime() {
    if (!m_database) return;
    // The page time must stay below the total shown in the edit above. With a total of 60 s, 59 is
    // stored as 59000 ms, while 60 is refused: the edit goes back to the stored time and nothing
    // is committed.
    if (m_pageTime->GetTotalInS() >= m_totalTime->GetTotalInS()) {
        m_pageTime->SetTotalInS(m_database->GetPageShowTime() / 1000);
        return;
    }
    m_database->SetPageShowTime(m_pageTime->GetTotalInS() * 1000);
    CommitChange(QStringLiteral("pageShowTime"));
}

void CDBProperty::OnRefreshTime() {
    if (!m_database) return;
    // The same limit as for the page time, again measured against the total edit and not against
    // the item's duration.
    if (m_refreshTime->GetTotalInS() >= m_totalTime->GetTotalInS()) {
        m_refreshTime->SetTotalInS(m_database->GetRefreshTime() / 1000);
        return;
    }
    m_database->SetRefreshTime(m_refreshTime->GetTotalInS() * 1000);
    CommitChange(QStringLiteral("refreshTime"));
}

// The sub-pages are in no layout, so they don't follow the frame by themselves and have to be
// moved here.
void CDBProperty::resizeEvent(QResizeEvent* event) {
    CPropertiesBase::resizeEvent(event);
    for (QWidget* page : std::initializer_list<QWidget*>{m_accessPage, m_odbcPage, m_sqlPage})
        if (page) page->setGeometry(m_sourceFrame->geometry());
}

}  // namespace lt::editor
