// What the shell's in-process tests share: one application, a module
// folder of their own per test, and the messages the code under test showed.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::shell::test {
using namespace lt::ui;

// Never destroyed: what Qt keeps process-wide stays reachable for the leak
// checker.
inline void App() {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("data"));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        SetMessageSink([this](const ShellMessage& m) {
            shown << m.key;
            return answer;
        });
    }
    void TearDown() override {
        SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
    }
    QString Home(const QString& rel) const { return m_home.filePath(rel); }
    void WriteFile(const QString& rel, const QByteArray& bytes) {
        QFile f(Home(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ReadFile(const QString& rel) const {
        QFile f(Home(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    QStringList shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

}  // namespace lt::shell::test
