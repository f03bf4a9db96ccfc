// What the PC information suites share: one application, a language file
// with short texts for the dialog's keys, the messages shown, and a fixture
// tree standing for the machine's root folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ltapp/maintenance/SystemTestDlg.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::maintenance::test {

// Wraps a gtest base fixture so that a suite can run the dialog against files it writes itself.
// SetUp runs the base first, then makes sure an application exists, points LUMENTIDE_HOME at a
// temporary folder holding the language file, and collects messages in a list. Tests write their
// fake proc and sys files below a second temporary folder and hand its path to the dialog.
template <class Base>
class SystemInfoOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // The base may have skipped or failed. Returning here ends only this SetUp, so derived
        // ones check again.
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 0;
        // One application serves the whole process; QApplication keeps a reference to argc, hence
        // the static.
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid() && m_root.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        Put(m_home.path(), QStringLiteral("Language/Multi_eng.ini"),
            "[String]\n"
            "IDD272_OSVERSION=OS:\nIDD272_CPUINFO=CPU:\n"
            "IDD272_MEM1=Total\nIDD272_MEM2=Free\nIDD272_MEM3=Virtual\n"
            "IDD272_DISK1=Fixed:\nIDD272_DISK2=Removable:\nIDD272_DISK3=CD:\nIDD272_DISK5=drives\n"
            "IDD272_DISK6=Fixed\nIDD272_DISK7=CD\nIDD272_DISK8=Removable\n"
            "IDD272_DISK9=Capacity\nIDD272_DISK10=Used\nIDD272_DISK11=Free\n");
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        // Answering Ok at once keeps a message from waiting for a user.
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << (m.key.isEmpty() ? m.text : m.key);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
        Base::TearDown();
    }
    // Truncates, so a second Put to the same path replaces the content.
    static void Put(const QString& root, const QString& relative, const QByteArray& text) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text);
    }
    void Put(const QString& relative, const QByteArray& text) { Put(m_root.path(), relative, text); }
    QString Root() const { return m_root.path(); }

    QTemporaryDir m_home, m_root;
    QStringList shown;
};

}  // namespace lt::maintenance::test
