// The small choosers the player dialogs run before they hand work to the
// clients centre: a command, a list of files, a folder, a project. Each is
// made on the caller's stack, run with exec() and read after it answers
// Accepted. Send (OK) is refused while there is nothing to send. Interface
// thread only; files and folders are chosen through the host's prompter.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "ltapp/remote/TdnCommand.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lt::remote {

// Dialog 383: one of the nine player commands from combo box 1988. The
// commands that restart or stop the player PC or the program ask first; No
// keeps the dialog open.
class CDlgNetCommand final : public QDialog {
public:
    static constexpr int kDialogId = 383;
    explicit CDlgNetCommand(QWidget* parent = nullptr);

    // After Accepted: the chosen name as its type, no parameter.
    CTdnCommand command;

    // The names offered, in the order the combo box lists them.
    static const QStringList& CommandNames();
    QComboBox* Commands() const { return m_commands; }
    void accept() override;

private:
    QComboBox* m_commands;
};

// Dialog 384: files added with 1374 into the sorted list 1992 (a file chosen
// twice is listed twice), removed with 1993 and 1994; the target folder in
// edit 1990.
class CNetSendFiles final : public QDialog {
public:
    static constexpr int kDialogId = 384;
    explicit CNetSendFiles(QWidget* parent = nullptr);

    QString target;
    // After Accepted: every line of the list, in list order.
    QStringList files;

    QListWidget* List() const { return m_list; }
    QLineEdit* Target() const { return m_target; }
    QPushButton* Send() const { return m_send; }
    void AddFiles();
    void accept() override;

private:
    void EnableSend();

    QLineEdit* m_target;
    QListWidget* m_list;
    QPushButton* m_send;
};

// Dialog 385: the source folder chosen with 1995 (shown read-only in 1992)
// and the target folder in edit 1990.
class CDlgNetSendDir final : public QDialog {
public:
    static constexpr int kDialogId = 385;
    explicit CDlgNetSendDir(QWidget* parent = nullptr);

    QString target;
    QString source;

    QLineEdit* Target() const { return m_target; }
    QLineEdit* Source() const { return m_source; }
    QPushButton* Send() const { return m_send; }
    void Browse();
    void accept() override;

private:
    QLineEdit* m_target;
    QLineEdit* m_source;
    QPushButton* m_send;
};

// Dialog 388: a project file chosen with 1995 (shown read-only in 1999) and
// whether the player plays it once received (2008). The target folder box
// is hidden, so the target stays as the caller set it.
class CDlgSendProject final : public QDialog {
public:
    static constexpr int kDialogId = 388;
    // The open dialog's filter, in the file dialog's "name|pattern||" form.
    static constexpr const char* kFilter = "Program file(*.tdn)|*.tdn||";
    explicit CDlgSendProject(QWidget* parent = nullptr);

    QString target;
    QString project;
    bool play = true;

    QLineEdit* Project() const { return m_project; }
    QCheckBox* Play() const { return m_play; }
    QPushButton* Send() const { return m_send; }
    void Browse();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_target;
    QLineEdit* m_project;
    QCheckBox* m_play;
    QPushButton* m_send;
};

}  // namespace lt::remote
