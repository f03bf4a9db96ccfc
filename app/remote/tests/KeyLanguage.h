// The widget application of the dialog suites and a program folder whose
// language file shows each key given as itself, so a test reads which text
// a control or a box took.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "ltapp/ui/LangText.h"

namespace lt::remote::test {

inline void App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

// Makes home the program folder (LUMENTIDE_HOME) with that language file.
inline void UseKeyLanguage(const QString& home, const QStringList& keys) {
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home));
    QDir(home).mkpath(QStringLiteral("Language"));
    QFile lang(home + QStringLiteral("/Language/Multi_eng.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[String]\n");
    for (const QString& key : keys) lang.write((key + '=' + key + '\n').toUtf8());
    lang.close();
    ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
}

}  // namespace lt::remote::test
