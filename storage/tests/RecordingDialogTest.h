// What the tests of the recording dialogs fed by a render engine share: an
// application on the X server, the language of the texts the dialog shows
// (each its own key), a screen of one 32 x 20 card over the veth pair whose
// storage holds as many pictures as the test asks, an OpenGL screen window,
// the main program and the prompter.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "TestCallbacker.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/RcvCardsInfo.h"

namespace lt::storage::test {

constexpr int W = 32, H = 20;

// Widgets and an OpenGL host window need a real X server: null without one.
QApplication* XApplication(const char* appName);

template <class T>
T* Control(QWidget* dialog, int id) {
    for (T* c : dialog->findChildren<T*>())
        if (c->property("controlId").toInt() == id) return c;
    return nullptr;
}

class RecordingDialogNet : public lt::test::CardLinkTest {
protected:
    // appName: the application's name; keys: the texts the dialog may show;
    // pictures: what the card's storage holds.
    RecordingDialogNet(const char* appName, std::vector<const char*> keys, uint32_t pictures)
        : m_appName(appName), m_keys(std::move(keys)), m_pictures(pictures) {}
    void SetUp() override;
    void TearDown() override;
    // The smallest storage that holds this many pictures.
    void SetCapacity(uint32_t pictures);
    // The last text the dialog showed.
    QString Last() const;
    bool WaitForMessage(const char* key, int ms = 60000);

    QTemporaryDir m_dir;
    CScrnInfo m_screen;
    CRcvCardInfo* m_card0 = nullptr;
    std::unique_ptr<QWindow> m_window;
    CTestCallbacker m_callback;
    lt::test::CScriptedPrompter m_prompter;
    lt::test::CFakeCardStorage m_storage{m_card};

private:
    const char* m_appName;
    std::vector<const char*> m_keys;
    uint32_t m_pictures;
};

}  // namespace lt::storage::test
