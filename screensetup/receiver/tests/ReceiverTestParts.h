// What the receiving-card dialogs' tests and the wizard's share: the
// application, the test host on the shipped English texts with the library's
// entry started over it, the scripted prompter, a set's image, a key's text
// and a control by its number.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "Controls.h"
#include "ReceiverTexts.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "screensetup/IZk4ScreenSetup.h"

namespace lt::test {

inline QByteArray SetImage(CHWParamReceiver& set) {
    QByteArray image(set.GetFileLength(255), 0);
    set.SaveToBuffer(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), 255);
    return image;
}

class ReceiverTestParts {
protected:
    // name: the application's, a literal.
    static void MakeApplication(const char* name) {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(name), nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // The library's entry, started over the host; a fatal failure when it
    // does not start.
    void StartEntry(IZk4ScreenSetup** out = nullptr) {
        m_host.SetLanguageFile(QStringLiteral(LT_SOURCE_DIR "/app/shell/ship/Language/Multi_eng.ini"));
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        if (out) *out = entry;
    }
    // The text of a key, which must have one.
    static QString T(const char* key) {
        const QString text = lt::screensetup::Text(key);
        EXPECT_NE(text, "Not found") << key;
        return text;
    }
    template <class W = QWidget>
    static W* C(const QWidget* root, int id) {
        W* w = lt::screensetup::FindControl<W>(root, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    CScreenSetupHost m_host;
    CScriptedPrompter m_prompter;
};

}  // namespace lt::test
