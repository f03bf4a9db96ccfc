// The small dialogs around the database editor: the kind of database, the
// SQL Server's address and login, the tables of a new set, one table's name
// and statement, and a multi-line statement editor. The caller sets the
// members, runs the dialog modally and reads them back after OK.
// Interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;

namespace lt::editor {

// Dialog 279: Access file (1498), ODBC data source (1499) or SQL Server (1567).
class CDatabaseTypeSelDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 279;
    explicit CDatabaseTypeSelDlg(QWidget* parent = nullptr);

    int32_t kind = 0;

    QRadioButton* RadioButton(int id) const;
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QRadioButton*, 3> m_kinds;
};

// Control 1066: four fields of 0 to 255.
class CIpAddressCtrl final : public QWidget {
    Q_OBJECT
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);
    QLineEdit* Field(int i) const { return m_fields[size_t(i)]; }
    // The four numbers joined by "."; false when a field is empty.
    bool Address(QString& address) const;
    void SetAddress(const QString& address);

private:
    std::array<QLineEdit*, 4> m_fields;
};

// Dialog 306: the SQL Server's address (1066), database (1573), login (1569)
// and password (1572). The port is always 1433.
class CRemoteDBParamDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 306;
    explicit CRemoteDBParamDlg(QWidget* parent = nullptr);

    QString address, databaseName, userName, password;

    CIpAddressCtrl* AddressCtrl() const { return m_address; }
    QLineEdit* Edit(int id) const;
    // Refused, with a message, while a field of the address is empty.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CIpAddressCtrl* m_address;
    QLineEdit *m_database, *m_user, *m_password;
};

// Dialog 319: the tables to show, checked in tree 1648. OK leaves the
// checked names in tree order; Cancel leaves none.
class CDBTableSelector final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 319;
    explicit CDBTableSelector(QWidget* parent = nullptr);

    QStringList names;

    QTreeWidget* Tree() const { return m_tree; }
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* m_tree;
};

// Dialog 282: one statement in a multi-line edit (1502).
class CSQLEditDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 282;
    explicit CSQLEditDlg(QWidget* parent = nullptr);

    QString statement;

    QPlainTextEdit* Editor() const { return m_edit; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_edit;
};

// Dialog 281: a table's name (1500) and statement (the edit text of the
// drop-down 1499 of proposals); button 1496 writes the statement in the
// statement editor.
class CDatabaseTableNewDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 281;
    explicit CDatabaseTableNewDlg(QWidget* parent = nullptr);

    QString name, statement;
    QStringList proposals, proposalNames;
    int32_t preselect = -1;
    int32_t newTable = 1;

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* Statements() const { return m_statements; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WriteStatement();
    QLineEdit* m_name;
    QComboBox* m_statements;
};

}  // namespace lt::editor
