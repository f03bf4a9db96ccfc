// The help menu's dialogs: the About box, the tip of the day and the
// troubleshooting wizard. Each runs modally on the UI thread and takes its
// texts from the language file.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <utility>

class CZk4Config;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace lt::shell {

// Dialog 100: name and version (1022), build number (1864), a second line
// (1023) and the program icon from "Language/LUMENTIDE.ico".
class CAbout : public QDialog {
    Q_OBJECT
public:
    explicit CAbout(QWidget* parent = nullptr);
};

// Dialog 268: one tip at a time, tips 0 to 22 in turn; the setting
// "DayStudyNum" always names the tip that comes next, "IsDayStudy" (box
// 1009) whether tips show at start. Both are saved as they change.
class CDayStudy : public QDialog {
    Q_OBJECT
public:
    CDayStudy(CZk4Config& config, QWidget* parent = nullptr);
    // The tip the stored number names goes into 1023; the number moves on.
    void ShowTip();
    QString TipText() const;
    QCheckBox* ShowAtStart() const { return m_showAtStart; }
    QPushButton* NextTip() const { return m_next; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CZk4Config& m_config;
    QCheckBox* m_showAtStart;
    QLabel* m_tip;
    QPushButton* m_next;
    QPixmap m_picture;  // bitmap 270
};

// Dialog 301: eight questions as radio buttons; the chosen one's index in
// control order (1029 to 1033, 1035, 1036, 1034) is the page's value.
class CAnswer1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQuestionIds[8] = {1029, 1030, 1031, 1032, 1033, 1035, 1036, 1034};
    explicit CAnswer1(QWidget* parent = nullptr);
    int Chosen() const;

private:
    QButtonGroup* m_questions;
};

// Dialog 302: the answer text (1565).
class CAnswer2 : public QWidget {
    Q_OBJECT
public:
    explicit CAnswer2(QWidget* parent = nullptr);
    void SetAnswer(const QString& text);
    QString Answer() const;

private:
    QLabel* m_answer;
};

// Dialog 1564: the question page, then the answer to the chosen question.
// Back 1565, Next 1566, Finish 1567 (OK), Cancel 1568.
class CWizard : public QDialog {
    Q_OBJECT
public:
    explicit CWizard(QWidget* parent = nullptr);
    void ShowPage(int page);
    int CurrentPage() const { return m_current; }
    QWidget* Page(int page) const;
    QPushButton* Button(int id) const;

private:
    void OnNext();
    void OnBack();

    QList<std::pair<int, QWidget*>> m_pages;  // children of the wizard
    CAnswer1* m_questions;
    CAnswer2* m_answer;
    int m_current = 0;
};

}  // namespace lt::shell
