/*
 * Builds the setting in which the recording dialogs are tested. SetUp makes the application first,
 * then the card link, the language file, the engine and the one-card screen, and last the window
 * that the callback hands to the dialog. TearDown puts back the language and the wait scale, which
 * outlive a single test.
 */
#include "RecordingDialogTest.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

#include "LibraryState.h"
#include "StorageWaits.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Language.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::storage::test {

QApplication* XApplication(const char* appName) {
    // Runs once per process: the first caller's name stays, and a missing display is remembered as
    // null for later calls too.
    static QApplication* app = [appName]() -> QApplication* {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return nullptr;
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static QByteArray name(appName);
        static char* argv[] = {name.data(), nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

void RecordingDialogNet::SetUp() {
    if (!XApplication(m_appName)) GTEST_SKIP() << "no X display (DISPLAY unset)";
    CardLinkTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    SetWaitPercent(5);
    SpeedIndex() = 4;
    QFile lang(m_dir.filePath("lang.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[String]\n");
    // Each text is its own key, so tests can compare messages with keys.
    for (const char* key : m_keys) lang.write(QByteArray(key) + "=" + key + "\n");
    lang.close();
    Language().SetFile(lang.fileName());

    ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
    StartEngine();
    ASSERT_EQ(Zk4IsSenderRunning(1), 0);
    // 32 x 20 pixels fill one 2048-byte page a picture.
    m_screen.SetWidth(W);
    m_screen.SetHeight(H);
    m_card0 = new CRcvCardInfo;
    m_card0->SetIndex(0);
    m_card0->SetWidth(W);
    m_card0->SetHeight(H);
    m_card0->SetPageSize(2048);
    m_card0->SetSectionSize(131072);
    // The pointer is kept because SetCapacity resizes this card after the screen has it.
    m_screen.AddRcvCardInfo(m_card0);
    SetCapacity(m_pictures);
    m_storage.ReportEraseState(m_card, 1);

    m_window = std::make_unique<QWindow>();
    m_window->setSurfaceType(QSurface::OpenGLSurface);
    m_window->setFlags(Qt::FramelessWindowHint);
    m_window->setGeometry(0, 0, W, H);
    m_window->create();
    m_callback.screen = &m_screen;
    m_callback.screenWindow = m_window.get();
}

void RecordingDialogNet::TearDown() {
    Language().SetFile(QString());
    SetWaitPercent(100);
    CardLinkTest::TearDown();
}

void RecordingDialogNet::SetCapacity(uint32_t pictures) {
    // Grows the card a page at a time from 2048 bytes until the computed count matches. If 8 MiB
    // is reached first, the assertion below fails.
    for (uint32_t total = 2048; total < (8u << 20) && m_screen.CalMaxPicCount() != pictures; total += 2048)
        m_card0->SetTotalSize(total);
    ASSERT_EQ(m_screen.CalMaxPicCount(), pictures);
}

QString RecordingDialogNet::Last() const {
    const QStringList messages = m_prompter.Messages();
    return messages.isEmpty() ? QString() : messages.back();
}

bool RecordingDialogNet::WaitForMessage(const char* key, int ms) {
    return lt::test::WaitFor([&] { return Last() == key; }, ms);
}

}  // namespace lt::storage::test
