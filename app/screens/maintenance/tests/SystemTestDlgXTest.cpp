/*
 * Checks the keyboard and mouse reports against a live X server. Each test changes a server
 * setting through its own connection, syncs, and then lets a fresh dialog read it. The settings
 * belong to the server and not to the connection, which is why the dialog sees them.
 */
#include <QPlainTextEdit>
#include <QPushButton>

#include "SystemInfoFixture.h"

// Last: Xlib's macros would break the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace lt::maintenance::test {
namespace {

// The keyboard and mouse of an X server of the test's own, changed through a
// connection of the test's own.
class SystemInfoX : public SystemInfoOn<::testing::Test> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        // Set before the base SetUp, which falls back to "offscreen" when the variable is empty
        // and then creates the application.
        qputenv("QT_QPA_PLATFORM", "xcb");
        SystemInfoOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr);
    }
    void TearDown() override {
        // Still null when SetUp skipped or failed early.
        if (m_x) XCloseDisplay(m_x);
        SystemInfoOn<::testing::Test>::TearDown();
    }
    QString Report(int button) {
        CSystemTestDlg dlg({}, nullptr, Root());
        dlg.Button(button)->setEnabled(true);
        dlg.Button(button)->click();
        return dlg.Detail()->toPlainText();
    }
    Display* m_x = nullptr;
};

TEST_F(SystemInfoX, KeyboardReportReadsTheServersRepeatAndLayout) {
    ASSERT_TRUE(XkbSetAutoRepeatRate(m_x, XkbUseCoreKbd, 500, 30));
    // Waits until the server has handled the request; otherwise the dialog could read the old
    // values.
    XSync(m_x, False);
    const QString report = Report(1421);
    for (const char* line : {"Type: 4 -- IBM enhanced (101- or 102-key)\n", "Number of Function Keys: 12\n",
                             "Keyboard Repeat Speed: 30 seconds\n",
                             "Keyboard Repeat Delay Time: 500 seconds\n", "Keyboard Preference: true\n"})
        EXPECT_TRUE(report.contains(QLatin1String(line))) << line << "\n" << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("Keyboard Layout ID: \n")));
}

TEST_F(SystemInfoX, MouseReportFollowsThePointerMapping) {
    unsigned char map[256] = {};
    const int buttons = XGetPointerMapping(m_x, map, int(sizeof map));
    ASSERT_GE(buttons, 3);
    // Entries 0 and 2 are the left and right buttons.
    std::swap(map[0], map[2]);
    ASSERT_EQ(XSetPointerMapping(m_x, map, buttons), MappingSuccess);
    XSync(m_x, False);
    const QString report = Report(1422);
    // The mapping would outlast this test, so it is put back before the report is checked.
    std::swap(map[0], map[2]);
    XSetPointerMapping(m_x, map, buttons);
    XSync(m_x, False);
    for (const QString& line :
         {QStringLiteral("Is Installed: true\n"), QStringLiteral("Mouse Button functions swapped: true\n"),
          QStringLiteral("Number Of Mouse Buttons: %1\n").arg(buttons)})
        EXPECT_TRUE(report.contains(line)) << line.toStdString() << "\n" << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("The Current Double-click Delay Time: 0 milliseconds\n")));
}

}  // namespace
}  // namespace lt::maintenance::test
