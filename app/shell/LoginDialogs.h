// The login dialog, the user management and the user editor, and the
// start-up gate. All run modally on the UI thread.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "UserFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CGridCtrl;

namespace lt::shell {

// Dialog 262: a user and a password.
class CLogin : public QDialog {
    Q_OBJECT
public:
    explicit CLogin(QWidget* parent = nullptr);
    ~CLogin() override;
    // The chosen record after OK.
    const user_info& Chosen() const { return m_chosen; }
    QComboBox* Users() const { return m_users; }
    QLineEdit* Password() const { return m_password; }

public slots:
    void OnOK();

private:
    QComboBox* m_users;
    QLineEdit* m_password;
    QList<user_info> m_list;
    int m_index = 0;
    user_info m_chosen;
};

// Dialog 375: one user's name, password and kind.
class CUserDialog : public QDialog {
    Q_OBJECT
public:
    CUserDialog(const user_info& record, bool existing, QWidget* parent = nullptr);
    ~CUserDialog() override;
    const user_info& Record() const { return m_record; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QComboBox* KindCombo() const { return m_kind; }
    QLabel* Description() const { return m_description; }

public slots:
    void OnOK();

private:
    void CutAt14(QLineEdit* edit);
    user_info m_record;
    bool m_existing;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QComboBox* m_kind;
    QLabel* m_description;
};

// Dialog 261: the user list and the login switch; reads and writes the file.
class CLoginAdmin : public QDialog {
    Q_OBJECT
public:
    // How Add and Modify edit a record; the default runs CUserDialog.
    using Editor = std::function<bool(user_info& record, bool existing)>;
    explicit CLoginAdmin(QWidget* parent = nullptr, Editor editor = {});
    CGridCtrl* Grid() const { return m_grid; }
    QCheckBox* LoginBox() const { return m_login; }
    QPushButton* DeleteButton() const { return m_delete; }
    const QList<user_info>& Users() const { return m_list; }

public slots:
    void OnAdd();
    void OnModify();
    void OnDelete();
    void WriteFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnSelection(int row);
    QString KindText(uint8_t kind) const;
    CGridCtrl* m_grid;
    QCheckBox* m_login;
    QPushButton* m_delete;
    QList<user_info> m_list;
    Editor m_editor;
};

// Start-up gate: true lets start-up go on.
bool CheckLoginAtStartup();

}  // namespace lt::shell
