#include "LoginDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

const char* const kKindNameKeys[] = {"IDD261_ADMIN", "IDD261_USER", "IDD261_USERLIMITED"};
const char* const kKindDescKeys[] = {"IDD375_ADMIN_DESC", "IDD375_USER_DESC", "IDD375_USERLIMITED_DESC"};

template <class W>
W* Control(QWidget* dialog, QGridLayout* grid, int id, int row, int col, W* w) {
    w->setParent(dialog);
    SetControlId(w, id);
    grid->addWidget(w, row, col);
    return w;
}

QPushButton* Button(QWidget* dialog, QGridLayout* grid, int id, const char* text, int row, int col) {
    return Control(dialog, grid, id, row, col, new QPushButton(QString::fromLatin1(text)));
}

void WipeEdit(QLineEdit* edit) {
    QString t = edit->text();
    WipeString(t);
    edit->clear();
}

}  // namespace

// ---------------------------------------------------------------------------

CLogin::CLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD262"));
    auto* grid = new QGridLayout(this);
    Control(this, grid, 1020, 0, 0, new QLabel(QStringLiteral("User")));
    m_users = Control(this, grid, 1011, 0, 1, new QComboBox);
    Control(this, grid, 1021, 1, 0, new QLabel(QStringLiteral("Password")));
    m_password = Control(this, grid, 1003, 1, 1, new QLineEdit);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(QStringLiteral("password"));
    QPushButton* ok = Button(this, grid, 1, "OK", 2, 0);
    QPushButton* cancel = Button(this, grid, 2, "Cancel", 2, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CLogin::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Translator().TranslateWindow(this, 262);

    UserFileContent content;
    if (LT_FAILED(ReadUserFile(content))) MessageByKey(QStringLiteral("IDS_USERINFO_LOST"));
    m_list = content.users;
    for (const user_info& u : m_list) m_users->addItem(u.Name());
    m_users->setCurrentIndex(0);
    if (CurrentUser* cur = GetCurrentUser(); cur && m_users->count() > 0) {
        // The combo box's own prefix search: from after entry 0, wrapping.
        const QString name = cur->info.Name();
        const int n = m_users->count();
        for (int k = 1; k <= n; ++k) {
            const int i = k % n;
            if (m_users->itemText(i).startsWith(name, Qt::CaseInsensitive)) {
                m_users->setCurrentIndex(i);
                break;
            }
        }
    }
    m_index = m_users->currentIndex();
    connect(m_users, &QComboBox::currentIndexChanged, this, [this](int i) { m_index = i; });
    m_password->setFocus();
}

CLogin::~CLogin() {
    for (user_info& u : m_list) u.Wipe();
    WipeEdit(m_password);
}

void CLogin::OnOK() {
    QString typed = m_password->text();
    // An empty list holds no user to log in, whatever the header asks.
    if (m_index < 0 || m_index >= m_list.size() || !m_list[m_index].PasswordMatches(typed)) {
        WipeString(typed);
        MessageByKey(QStringLiteral("IDS_KEY_WRONG"));
        return;
    }
    if (m_list[m_index].IsPlain()) UpgradePlainRecord(m_index, typed);
    WipeString(typed);
    WipeEdit(m_password);
    m_chosen = m_list[m_index];
    accept();
}

// ---------------------------------------------------------------------------

CUserDialog::CUserDialog(const user_info& record, bool existing, QWidget* parent)
    : QDialog(parent), m_record(record), m_existing(existing) {
    setObjectName(QStringLiteral("IDD375"));
    auto* grid = new QGridLayout(this);
    Control(this, grid, 1030, 0, 0, new QLabel(QStringLiteral("Name")));
    m_name = Control(this, grid, 1003, 0, 1, new QLineEdit(record.Name()));
    Control(this, grid, 1031, 1, 0, new QLabel(QStringLiteral("Password")));
    m_password = Control(this, grid, 1004, 1, 1, new QLineEdit);
    Control(this, grid, 1032, 2, 0, new QLabel(QStringLiteral("Confirm")));
    m_confirm = Control(this, grid, 1005, 2, 1, new QLineEdit);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);
    m_kind = Control(this, grid, 1011, 3, 1, new QComboBox);
    m_description = Control(this, grid, 1909, 4, 0, new QLabel);
    grid->addWidget(m_description, 4, 0, 1, 2);
    QPushButton* ok = Button(this, grid, 1, "OK", 5, 0);
    QPushButton* cancel = Button(this, grid, 2, "Cancel", 5, 1);
    connect(ok, &QPushButton::clicked, this, &CUserDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Translator().TranslateWindow(this, 375);

    for (const char* key : kKindNameKeys) m_kind->addItem(LoadLangString(QLatin1String(key)));
    const uint8_t kind = record.Kind() <= kUserLimited ? record.Kind() : uint8_t(kUserLimited);
    m_kind->setCurrentIndex(kind);
    m_description->setText(LoadLangString(QLatin1String(kKindDescKeys[kind])));
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i <= kUserLimited)
            m_description->setText(LoadLangString(QLatin1String(kKindDescKeys[i])));
    });
    if (record.Name() == u"Admin") {
        m_name->setEnabled(false);
        m_kind->setEnabled(false);
    }
    connect(m_name, &QLineEdit::textChanged, this, [this] { CutAt14(m_name); });
    connect(m_password, &QLineEdit::textChanged, this, [this] { CutAt14(m_password); });
}

CUserDialog::~CUserDialog() {
    WipeEdit(m_password);
    WipeEdit(m_confirm);
}

void CUserDialog::CutAt14(QLineEdit* edit) {
    if (edit->text().size() <= kMaxNameChars) return;
    MessageByKey(QStringLiteral("IDS_MAX14"));
    edit->setText(edit->text().left(kMaxNameChars));
}

void CUserDialog::OnOK() {
    QString pw = m_password->text();
    QString confirm = m_confirm->text();
    const bool same = pw == confirm;
    if (!same || m_name->text().isEmpty()) {
        WipeString(pw);
        WipeString(confirm);
        MessageByKey(QStringLiteral("Lumentide_UserSettings_PasswordError"));
        return;
    }
    user_info edited = m_record;
    edited.SetName(m_name->text());
    edited.SetKind(uint8_t(m_kind->currentIndex()));
    const bool keep = m_existing && pw.isEmpty() && confirm.isEmpty();
    const bool ok = keep || edited.SetPassword(pw);
    WipeString(pw);
    WipeString(confirm);
    if (!ok) {
        MessageByKey(QStringLiteral("Lumentide_UserSettings_PasswordError"));
        return;
    }
    m_record = edited;
    accept();
}

// ---------------------------------------------------------------------------

CLoginAdmin::CLoginAdmin(QWidget* parent, Editor editor) : QDialog(parent), m_editor(std::move(editor)) {
    setObjectName(QStringLiteral("IDD261"));
    if (!m_editor) {
        m_editor = [this](user_info& record, bool existing) {
            CUserDialog dlg(record, existing, this);
            if (dlg.exec() != QDialog::Accepted) return false;
            record = dlg.Record();
            return true;
        };
    }
    auto* grid = new QGridLayout(this);
    m_grid = Control(this, grid, 1109, 0, 0, new CGridCtrl);
    grid->addWidget(m_grid, 0, 0, 1, 3);
    QPushButton* add = Button(this, grid, 1374, "Add", 1, 0);
    m_delete = Button(this, grid, 1375, "Delete", 1, 1);
    QPushButton* modify = Button(this, grid, 1376, "Modify", 1, 2);
    m_login = Control(this, grid, 1908, 2, 0, new QCheckBox(QStringLiteral("Login")));
    connect(add, &QPushButton::clicked, this, &CLoginAdmin::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CLoginAdmin::OnDelete);
    connect(modify, &QPushButton::clicked, this, &CLoginAdmin::OnModify);
    connect(m_login, &QCheckBox::clicked, this, &CLoginAdmin::WriteFile);
    Translator().TranslateWindow(this, 261);

    m_grid->SetColumnCount(2);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetItemText(0, 0, LoadLangString(QStringLiteral("IDD261_USERNAME")));
    m_grid->SetItemText(0, 1, LoadLangString(QStringLiteral("IDD261_LIMITATION")));
    m_grid->SetRowHeight(0, 25);
    UserFileContent content;
    if (LT_FAILED(ReadUserFile(content))) MessageByKey(QStringLiteral("IDS_USERINFO_LOST"));
    m_login->setChecked(content.loginRequired);
    m_list = content.users;
    for (const user_info& u : m_list) {
        const int row = m_grid->InsertRow(u.Name());
        m_grid->SetItemText(row, 1, KindText(u.Kind()));
        m_grid->SetRowHeight(row, 25);
    }
    connect(m_grid, &CGridCtrl::SelectionChangedTo, this, &CLoginAdmin::OnSelection);
}

QString CLoginAdmin::KindText(uint8_t kind) const {
    return kind <= kUserLimited ? LoadLangString(QLatin1String(kKindNameKeys[kind])) : QString();
}

void CLoginAdmin::OnSelection(int row) {
    const bool admin = row >= 1 && row - 1 < m_list.size() && m_list[row - 1].Name() == u"Admin";
    m_delete->setEnabled(!admin);
}

void CLoginAdmin::OnAdd() {
    user_info record;
    if (!m_editor(record, false)) return;
    for (const user_info& u : m_list)
        if (u.Name().compare(record.Name(), Qt::CaseInsensitive) == 0) {
            MessageByKey(QStringLiteral("Lumentide_LoginAdmin_UserExist"));
            return;
        }
    const int row = m_grid->InsertRow(record.Name());
    m_grid->SetRowHeight(row, 25);
    m_grid->SetItemText(row, 1, KindText(record.Kind()));
    m_list.append(record);
}

void CLoginAdmin::OnModify() {
    const int r = m_grid->GetSelectedCellRange().GetMinRow();
    if (r <= 0 || r - 1 >= m_list.size()) {
        MessageByKey(QStringLiteral("IDS_SELECT_USER_FIRST"));
        return;
    }
    user_info record = m_list[r - 1];
    if (!m_editor(record, true)) return;
    m_list[r - 1] = record;
    m_grid->SetItemText(r, 0, record.Name());
    m_grid->SetItemText(r, 1, KindText(record.Kind()));
}

void CLoginAdmin::OnDelete() {
    const int r = m_grid->GetSelectedCellRange().GetMinRow();
    if (r == 1) {
        MessageByKey(QStringLiteral("IDS_CANNOT_DELETE_DEFAULT"));
        return;
    }
    if (r < 1 || r - 1 >= m_list.size()) return;
    // The button is off for "Admin", but a click may come by keyboard.
    if (m_list[r - 1].Name() == u"Admin") return;
    m_list.removeAt(r - 1);
    m_grid->DeleteRow(r);
}

void CLoginAdmin::WriteFile() {
    UserFileContent content;
    content.loginRequired = m_login->isChecked();
    content.users = m_list;
    if (m_list.isEmpty()) MessageByKey(QStringLiteral("IDS_USERINFO_NONE"));
    if (LT_FAILED(WriteUserFile(content))) MessageByKey(QStringLiteral("IDS_USERINFO_LOST"));
}

void CLoginAdmin::closeEvent(QCloseEvent* event) {
    WriteFile();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------

bool CheckLoginAtStartup() {
    DropCurrentUser();
    UserFileContent content;
    if (LT_FAILED(ReadUserFile(content))) {
        MessageByKey(QStringLiteral("IDS_USERINFO_LOST"));
        return false;
    }
    for (user_info& u : content.users) u.Wipe();
    if (!content.loginRequired) return true;
    SetLoginActive(true);
    CLogin login;
    if (login.exec() != QDialog::Accepted) return false;
    SetCurrentUser(MakeLoginUser(login.Chosen()));
    return true;
}

}  // namespace lt::shell
