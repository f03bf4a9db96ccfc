// What the page suites share: the application on the shipped language file,
// finding a control by its number, the user's list choice, a main window
// that records what the pages send it and a message sink that answers OK.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QObject>
#include <vector>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/MessageBus.h"

namespace lt::editor::test {

inline void StartPageSuite() {
    static int argc = 1;
    static char name[] = "lt_editor_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
}

template <class W>
W* Control(QWidget* page, int id) {
    for (W* w : page->findChildren<W*>())
        if (lt::ui::ControlId(w) == id) return w;
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

// As the user picks an entry: activation follows the selection.
inline void Choose(QComboBox* list, int entry) {
    list->setCurrentIndex(entry);
    emit list->activated(entry);
}

// The main window while it lives: each 1255 (node, name) and each 1266.
class CMainWindowSpy {
public:
    struct Commit {
        uintptr_t node;
        QString name;
    };
    CMainWindowSpy() {
        MessageBus::SetMainWindow(&m_window);
        MessageBus::Listen(&m_window, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            if (m == kMsgNodeChanged) commits.push_back({w, NameOfParam(l)});
            if (m == kMsgProjectChanged) ++projectChanges;
            return 0;
        });
    }
    ~CMainWindowSpy() { MessageBus::SetMainWindow(nullptr); }
    CMainWindowSpy(const CMainWindowSpy&) = delete;
    CMainWindowSpy& operator=(const CMainWindowSpy&) = delete;

    std::vector<Commit> commits;
    int projectChanges = 0;

private:
    QObject m_window;
};

// Answers every message box OK while it lives and keeps the keys shown.
class CMessageKeys {
public:
    CMessageKeys() {
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            keys << m.key;
            return QMessageBox::Ok;
        });
    }
    ~CMessageKeys() { lt::ui::SetMessageSink({}); }
    CMessageKeys(const CMessageKeys&) = delete;
    CMessageKeys& operator=(const CMessageKeys&) = delete;

    QStringList keys;
};

}  // namespace lt::editor::test
