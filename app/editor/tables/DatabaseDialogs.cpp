/*
 * Builds the small modal dialogs that collect a database type, SQL Server login details, a choice
 * of tables, an SQL statement and the settings of a table to show. The dialogs carry their data in
 * members: the caller fills these before exec, a non-spontaneous showEvent copies them into the
 * controls, and accept copies the controls back before calling QDialog::accept. Cancelling skips
 * that copy, and the table selector also empties its list. The new-table dialog opens the SQL
 * dialog on top of itself and takes over the text written there.
 */
#include "ltapp/editor/tables/DatabaseDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::editor {

namespace {

// Returns the widget it numbers, so a control can be created and given its id in one expression.
// An id means something only together with its dialog: 1499 is a radio button in one dialog here
// and a combo box in another.
template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

// Ids 1 and 2 are the Windows values of IDOK and IDCANCEL. accept and reject are virtual, so
// connecting to the QDialog slots still runs the overrides below, which is where the controls are
// read back.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    lt::ui::SetControlId(box->button(QDialogButtonBox::Ok), 1);
    lt::ui::SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

void Named(QDialog* dialog, int id) {
    dialog->setObjectName(QStringLiteral("IDD%1").arg(id));
}

}  // namespace

CDatabaseTypeSelDlg::CDatabaseTypeSelDlg(QWidget* parent) : QDialog(parent) {
    Named(this, kDialogId);
    setWindowTitle(QStringLiteral("Database type"));
    auto* column = new QVBoxLayout(this);
    // The position in this array is the value of kind: 0 is Access, 1 is ODBC and 2 is SQL Server.
    // Reordering the entries would change what kind means to the caller, whereas the first number
    // of a pair is just the control id.
    const std::array<std::pair<int, const char*>, 3> kinds{
        {{1498, "Access file"}, {1499, "ODBC data source"}, {1567, "SQL Server"}}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        m_kinds[i] = Numbered(new QRadioButton(QString::fromLatin1(kinds[i].second), this), kinds[i].first);
        column->addWidget(m_kinds[i]);
    }
    column->addWidget(OkCancel(this));
    // Comes last, when the child controls already exist.
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

QRadioButton* CDatabaseTypeSelDlg::RadioButton(int id) const {
    for (QRadioButton* r : m_kinds)
        if (lt::ui::ControlId(r) == id) return r;
    return nullptr;
}

void CDatabaseTypeSelDlg::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored; reloading then would undo the user's choice. A kind outside 0 to 2 falls back
    // to the first button, so 7 checks Access.
    if (!event->spontaneous()) m_kinds[size_t(kind >= 0 && kind < 3 ? kind : 0)]->setChecked(true);
    QDialog::showEvent(event);
}

// The radio buttons share a parent and exclude one another, so at most one index is stored. With
// none checked, kind keeps its value.
void CDatabaseTypeSelDlg::accept() {
    for (size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->isChecked()) kind = int32_t(i);
    QDialog::accept();
}

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i) row->addWidget(new QLabel(QStringLiteral("."), this));
        m_fields[i] = new QLineEdit(this);
        // The validator and the length limit keep out letters and long input but still let a box
        // be empty, which is why Address checks the values again.
        m_fields[i]->setValidator(new QIntValidator(0, 255, m_fields[i]));
        m_fields[i]->setMaxLength(3);
        row->addWidget(m_fields[i]);
    }
}

// Writes to the argument only when the boxes all hold numbers from 0 to 255; an empty box fails
// toInt and gives false. Converting through int drops leading zeros, so a box reading 007
// contributes 7.
bool CIpAddressCtrl::Address(QString& address) const {
    QStringList parts;
    for (const QLineEdit* f : m_fields) {
        bool number = false;
        const int v = f->text().toInt(&number);
        if (!number || v < 0 || v > 255) return false;
        parts << QString::number(v);
    }
    address = parts.join(u'.');
    return true;
}

// Text that does not split into exactly four parts empties the boxes rather than filling some of
// them. A host name without dots gives one part and so clears the control.
void CIpAddressCtrl::SetAddress(const QString& address) {
    const QStringList parts = address.split(u'.');
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(parts.size() == 4 ? parts[qsizetype(i)].trimmed() : QString());
}

CRemoteDBParamDlg::CRemoteDBParamDlg(QWidget* parent) : QDialog(parent) {
    Named(this, kDialogId);
    setWindowTitle(QStringLiteral("SQL Server"));
    m_address = Numbered(new CIpAddressCtrl(this), 1066);
    m_database = Numbered(new QLineEdit(this), 1573);
    m_user = Numbered(new QLineEdit(this), 1569);
    m_password = Numbered(new QLineEdit(this), 1572);
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server address"), m_address);
    form->addRow(QStringLiteral("Database"), m_database);
    form->addRow(QStringLiteral("User name"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

// Serves the three line edits alone; the address control is no QLineEdit, so its id 1066 gives
// null like an unknown one.
QLineEdit* CRemoteDBParamDlg::Edit(int id) const {
    switch (id) {
        case 1573:
            return m_database;
        case 1569:
            return m_user;
        case 1572:
            return m_password;
        default:
            return nullptr;
    }
}

void CRemoteDBParamDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        m_address->SetAddress(address);
        m_database->setText(databaseName);
        m_user->setText(userName);
        m_password->setText(password);
    }
    QDialog::showEvent(event);
}

// Checks the address first and returns without calling QDialog::accept when it is incomplete, so
// the dialog stays open and the members keep their values. The address goes through a local
// because nothing may be stored until the check has passed.
void CRemoteDBParamDlg::accept() {
    QString typed;
    if (!m_address->Address(typed)) {
        lt::ui::ShellMessage m;
        m.text = QStringLiteral("Please specify the IP address again.");
        m.caption = QStringLiteral("Invalid IP address");
        m.icon = QMessageBox::Warning;
        lt::ui::ShowShellMessage(m);
        return;
    }
    address = typed;
    databaseName = m_database->text();
    userName = m_user->text();
    password = m_password->text();
    QDialog::accept();
}

CDBTableSelector::CDBTableSelector(QWidget* parent) : QDialog(parent) {
    Named(this, kDialogId);
    setWindowTitle(QStringLiteral("Choose the tables to show"));
    m_tree = Numbered(new QTreeWidget(this), 1648);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tree);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

// names is input here and output in accept and reject. The list is rebuilt with nothing checked
// whenever the program shows the dialog, so the caller has to refill names before running the same
// dialog again.
void CDBTableSelector::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        m_tree->clear();
        for (const QString& n : names) {
            // Passing the tree as parent appends the item and makes the tree its owner, so clear()
            // frees it.
            auto* item = new QTreeWidgetItem(m_tree, QStringList{n});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    QDialog::showEvent(event);
}

// Replaces the offered names with the checked ones, in list order: offering A, B, C and checking A
// and C leaves A, C.
void CDBTableSelector::accept() {
    names.clear();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) names << item->text(0);
    }
    QDialog::accept();
}

// names still holds the full offer at this point; without the clearing, a caller reading it after
// a cancel would take every table as chosen.
void CDBTableSelector::reject() {
    names.clear();
    QDialog::reject();
}

CSQLEditDlg::CSQLEditDlg(QWidget* parent) : QDialog(parent) {
    Named(this, kDialogId);
    setWindowTitle(QStringLiteral("SQL statement"));
    m_edit = Numbered(new QPlainTextEdit(this), 1502);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

// Loads statement before the dialog appears; a cancel leaves it as the caller gave it.
void CSQLEditDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) m_edit->setPlainText(statement);
    QDialog::showEvent(event);
}

void CSQLEditDlg::accept() {
    statement = m_edit->toPlainText();
    QDialog::accept();
}

CDatabaseTableNewDlg::CDatabaseTableNewDlg(QWidget* parent) : QDialog(parent) {
    Named(this, kDialogId);
    m_name = Numbered(new QLineEdit(this), 1500);
    m_statements = Numbered(new QComboBox(this), 1499);
    m_statements->setEditable(true);
    // Typing must not add entries: the list is the proposals (or the
    // written statement) alone.
    m_statements->setInsertPolicy(QComboBox::NoInsert);
    auto* write = Numbered(new QPushButton(QStringLiteral("Write SQL"), this), 1496);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Table name"), m_name);
    auto* statementRow = new QHBoxLayout;
    statementRow->addWidget(m_statements, 1);
    statementRow->addWidget(write);
    form->addRow(QStringLiteral("SQL statement"), statementRow);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // list in showEvent does not pass through here.
    connect(m_statements, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < proposals.size()) statement = proposals[i];
    });
    connect(write, &QPushButton::clicked, this, &CDatabaseTableNewDlg::WriteStatement);
}

void CDatabaseTableNewDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        m_statements->clear();
        m_statements->addItems(proposals);
        // A new table starts from a proposal: preselect if it is a valid index, otherwise the
        // first, so 5 with three proposals gives 0. value() yields an empty name when
        // proposalNames is shorter than proposals.
        if (newTable && !proposals.isEmpty()) {
            const int first = preselect >= 0 && preselect < proposals.size() ? preselect : 0;
            m_statements->setCurrentIndex(first);
            statement = proposals[first];
            name = proposalNames.value(first);
        } else {
            // Adding items to an empty combo box selects the first one, so the statement being
            // edited has to be written over it afterwards.
            m_statements->setEditText(statement);
        }
        m_name->setText(name);
        setWindowTitle(lt::ui::LoadLangString(newTable ? QStringLiteral("IDS_DATABASETABLENEWDLG_TITLE")
                                                       : QStringLiteral("IDS_DATABASETABLENEWDLG_TITLE2")));
    }
    QDialog::showEvent(event);
}

// Starts the editor with the text now in the combo box, including what was typed there. On OK the
// written statement becomes the list's only entry, while proposals itself is unchanged. A cancel
// changes nothing.
void CDatabaseTableNewDlg::WriteStatement() {
    CSQLEditDlg editor(this);
    editor.statement = m_statements->currentText();
    if (editor.exec() != QDialog::Accepted) return;
    statement = editor.statement;
    m_statements->clear();
    m_statements->addItem(statement);
    m_statements->setCurrentIndex(0);
}

void CDatabaseTableNewDlg::accept() {
    name = m_name->text();
    // currentText is the content of the edit line, so a typed statement is taken even though it is
    // no entry of the list.
    statement = m_statements->currentText();
    QDialog::accept();
}

}  // namespace lt::editor
