// The screen manager and its adapter page against the recording host and
// the scripted prompter, with a language file whose texts are their keys
// (formats keep their conversions).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QStringList>

#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4controls/Localize.h"

namespace lt::test {

inline void MakeManagerApplication() {
    static int argc = 1;
    static char name[] = "screensetup_manager_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The control with the number among root's children (direct ones only when asked).
template <class W = QWidget>
W* Control(const QWidget* root, int id, bool directOnly = false) {
    const auto options = directOnly ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively;
    for (W* w : root->findChildren<W*>(QString(), options))
        if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

inline QStringList Lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class ManagerParts {
protected:
    void InitEntry() {
        const QString language = m_host.Folder() + QStringLiteral("/lang.ini");
        QFile f(language);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "[String]\n";
        for (const char* key :
             {"IDS_OPENNIC_FIRST", "IDS_NetLine_Bad", "IDS_NetLine_OK", "IDS_DETECTED_NETCARD",
              "IDS_NETCARD_CONNECT_RCV", "IDS_NONETCARD_CONNECT_RCV", "IDS_VezodedOr4_HWSet_DetecteE",
              "IDS_SCREENSETUP_MODIGYTITEL", "IDS_SCREENSETUP_MODIFYPRGRATE", "IDS_PARAMSRC_NOTIFY",
              "SCREENSETUP_COMMEN_OPENPARA_ERROR", "IDS_ScreenSetup_CScreenSetupDlg_MultiScrn", "IDD167_FPS0",
              "IDS_SCREENSETUP_ITEM1", "IDS_SCREENSETUP_ITEM2", "IDS_SCREENSETUP_ITEM3",
              "IDS_SCREENSETUP_ITEM4"})
            text += QByteArray(key) + "=" + key + "\n";
        text +=
            "ScreenSetup_NetModeDlg_Frame=%d fps\n"
            "IDS_VezodedOr4_HWSet_DetecteOne=card %d:\n"
            "IDS_VezodedOr4_HWSet_DetecteNum=%d cards\n"
            "IDS_VezodedOr4_HWSet_PackTime_Info2=%d h %d m %d s %s\n"
            "IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD=old card %s\n";
        f.write(text);
        f.close();
        m_host.SetLanguageFile(language);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        // Neither page may look for a sending card unless a test asks.
        m_host.Config().SetIsUseSendCard(0);
    }

    CScreenSetupHost m_host;
    CScriptedPrompter m_prompter;
};

}  // namespace lt::test
