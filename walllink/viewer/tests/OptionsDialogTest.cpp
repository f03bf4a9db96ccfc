// The options dialog on the offscreen platform: what each control does to
// the sets on OK, and nothing on Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWhatsThis>
#include <memory>

#include "OptionsDialog.h"
#include "OptionsPages.h"
#include "ViewerApp.h"
#include "ViewerLog.h"

using namespace walllink;

// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer drops a leak when a frame of its allocation stack matches the pattern after
    // "leak:", here by module name, so leaks from elsewhere are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

// The application is built on the first call and never deleted, so it outlives each test. argc and
// argv are static because QApplication keeps references to them for its whole life.
QApplication& App() {
    static int argc = 1;
    static char name[] = "viewer_dialog_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Looks a control up by its object name, which is the decimal text of its id: 1065 finds the child
// named "1065", at any depth. W may be a base class such as QWidget when only common properties
// matter. A miss is recorded with the id but does not stop the test, and the caller gets null.
template <class W>
W* Control(QWidget* dialog, int id) {
    W* w = dialog->findChild<W*>(QString::number(id));
    EXPECT_TRUE(w) << id;
    return w;
}

// Finds the row by the encoding number stored under Qt::UserRole, so the order of the list doesn't
// matter. If no item carries the number, the selection stays as it was.
void SelectEncoding(QWidget* dialog, int number) {
    auto* list = Control<QListWidget>(dialog, 1065);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == number) list->setCurrentRow(i);
}

class Dialog : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        // Has to precede InitVncViewer, so that a lookup of the XDG configuration directory from
        // then on lands in the temporary directory and not in the user's own.
        qputenv("XDG_CONFIG_HOME", dir.filePath("home").toLocal8Bit());
        InitVncViewer(nullptr);
    }
    void TearDown() override {
        // Released while the variable and the directory still exist; dir is only removed when the
        // fixture is destroyed, after TearDown.
        ReleaseVncViewer();
        qunsetenv("XDG_CONFIG_HOME");
    }
    QTemporaryDir dir;
};

TEST_F(Dialog, ScaleTextsAreClampedAndApplied) {
    VNCOptions session;
    OptionsDialog d(session, false);
    auto* scale = Control<QComboBox>(&d, 1069);
    EXPECT_EQ(scale->currentText(), "100");
    scale->setEditText("200");
    // The event goes straight to the line edit, so ending the edit needs no real keyboard focus.
    // The typed 200 must then read 150.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(scale->lineEdit(), &out);
    EXPECT_EQ(scale->currentText(), "150");

    struct Case {
        QString text;
        int num, den;
        bool scaling, fit;
    };
    // The rows run in order on one session and build on each other: 50 percent becomes 1/2, and
    // "auto" keeps the 1/1 and the scaling that "Auto" set just before. Placed after "100", the
    // last row would find scaling false.
    const Case cases[] = {
        {"50", 1, 2, true, false},
        {"100", 1, 1, false, false},
        {"Auto", 1, 1, true, true},
        {"auto", 1, 1, true, false},  // not "Auto": fit off, the rest as it was
    };
    for (const Case& c : cases) {
        scale->setEditText(c.text);
        // Applies the page without closing the dialog, so the same dialog serves all rows.
        d.Connection()->Apply();
        EXPECT_EQ(session.scaleNum, c.num) << c.text.toStdString();
        EXPECT_EQ(session.scaleDen, c.den) << c.text.toStdString();
        EXPECT_EQ(session.scaling, c.scaling) << c.text.toStdString();
        EXPECT_EQ(session.fitWindow, c.fit) << c.text.toStdString();
    }
}

TEST_F(Dialog, CompressionAndJpegFollowEncodingAndColourDepth) {
    VNCOptions session;
    OptionsDialog d(session, true);
    auto* compress = Control<QCheckBox>(&d, 32778);
    auto* jpeg = Control<QCheckBox>(&d, 32779);
    // The threshold is 6: encodings 0, 2, 4 and 5 grey the compression box, while 6, 7 and 8
    // enable it. The loop leaves 8 selected for the JPEG checks below.
    for (int encoding : {0, 2, 4, 5, 6, 7, 8}) {
        SelectEncoding(&d, encoding);
        EXPECT_EQ(compress->isEnabled(), encoding >= 6) << encoding;
    }
    auto* eightBit = Control<QCheckBox>(&d, 1013);
    eightBit->setChecked(true);
    EXPECT_FALSE(jpeg->isEnabled());
    EXPECT_FALSE(Control<QWidget>(&d, 1034)->isEnabled());
    // Unticking must bring JPEG back, which shows that the colour depth had disabled it and not
    // the encoding.
    eightBit->setChecked(false);
    EXPECT_TRUE(jpeg->isEnabled());
    EXPECT_FALSE(Control<QWidget>(&d, 1059)->isEnabled());  // shared, while the session runs
    Control<QCheckBox>(&d, 1005)->setChecked(true);
    EXPECT_FALSE(Control<QWidget>(&d, 32785)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(&d, 1027)->isEnabled());
}

TEST_F(Dialog, NumbersStopAtTheirLimits) {
    VNCOptions session;
    OptionsDialog d(session, false);
    struct Case {
        int id, low, high;
    };
    // Each limit is approached from one short of it and stepped twice. For 1050 that is 63, 64,
    // then still 64; a box that wrapped round would show 0. Downwards, 1132 goes 2, 1, then still
    // 1.
    for (const Case& c : {Case{1050, 0, 64}, Case{1057, 0, 12}, Case{1132, 1, 65536}}) {
        auto* box = Control<QSpinBox>(&d, c.id);
        box->setValue(c.high - 1);
        box->stepUp();
        box->stepUp();
        EXPECT_EQ(box->value(), c.high) << c.id;
        box->setValue(c.low + 1);
        box->stepDown();
        box->stepDown();
        EXPECT_EQ(box->value(), c.low) << c.id;
    }
}

TEST_F(Dialog, AnOpenLogFileOutlivesUntickingIt) {
    VNCOptions session;
    const QString log = dir.filePath("viewer.log");
    {
        // The scope destroys this dialog before the next one opens on the same set. accept() works
        // without exec(), so no event loop is needed.
        OptionsDialog d(session, false);
        Control<QCheckBox>(&d, 1052)->setChecked(true);
        Control<QLineEdit>(&d, 1053)->setText(log);
        Control<QSpinBox>(&d, 1057)->setValue(5);
        d.accept();
    }
    EXPECT_TRUE(ViewerApp()->options.logToFile);
    EXPECT_EQ(ViewerApp()->options.logLevel, 5);
    {
        OptionsDialog d(session, false);
        Control<QCheckBox>(&d, 1052)->setChecked(false);
        EXPECT_FALSE(Control<QWidget>(&d, 1053)->isEnabled());
        d.accept();
    }
    EXPECT_FALSE(ViewerApp()->options.logToFile);
    VncLog().Print(1, "still written\n");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log holds UTF-16, so the byte count is halved to get code units: the 13 characters
    // looked for take 26 bytes.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(f.readAll().constData()), f.size() / 2)
                    .contains("still written"));
}

TEST_F(Dialog, CancelAppliesNothing) {
    VNCOptions session;
    const VNCOptions before = session;
    // The history limit lives in the viewer-wide options, not in the session's set, so Cancel has
    // to be checked in both places.
    const int limit = ViewerApp()->options.historyLimit;
    // Must be queued before ShowOptionsDialog, which blocks until the dialog closes. The zero
    // timer fires inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        Control<QCheckBox>(d, 1005)->setChecked(true);
        Control<QComboBox>(d, 1069)->setEditText("50");
        Control<QSpinBox>(d, 1050)->setValue(3);
        d->reject();
    });
    EXPECT_EQ(ShowOptionsDialog(session, false), 0);
    EXPECT_EQ(session.viewOnly, before.viewOnly);
    EXPECT_EQ(session.scaleNum, before.scaleNum);
    EXPECT_EQ(ViewerApp()->options.historyLimit, limit);

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        Control<QCheckBox>(d, 1005)->setChecked(true);
        d->accept();
    });
    EXPECT_EQ(ShowOptionsDialog(session, false), 1);
    EXPECT_TRUE(session.viewOnly);
}

// Every control of both pages has its help; labels give their control's, and
// a help request over a control pops the text up.
TEST_F(Dialog, ContextHelpOfEachControl) {
    VNCOptions session;
    OptionsDialog d(session, false);
    for (const auto& [label, control] : {std::pair{1106, 1050}, std::pair{1108, 1057}, std::pair{1109, 1132},
                                         std::pair{1078, 1035}, std::pair{1079, 1034}}) {
        EXPECT_FALSE(Control<QWidget>(&d, control)->whatsThis().isEmpty()) << control;
        EXPECT_EQ(Control<QLabel>(&d, label)->whatsThis(), Control<QWidget>(&d, control)->whatsThis())
            << label;
    }
    for (int id : {1065, 32777, 32785, 1002, 1029, 1013, 1059, 1005, 1028, 1027, 32778, 32779, 1069,
                   1036, 1037,  1033,  1070, 1121, 1071, 1072, 1048, 1049, 1051, 1052,  1053,  1139})
        EXPECT_FALSE(Control<QWidget>(&d, id)->whatsThis().isEmpty()) << id;
    EXPECT_EQ(ControlHelp(1102), ControlHelp(1065));
    EXPECT_EQ(ControlHelp(1103), ControlHelp(1069));
    // An id without help gives an empty text.
    EXPECT_TRUE(ControlHelp(1010).isEmpty());

    d.show();
    auto* box = Control<QWidget>(&d, 1052);
    // The request carries the same point twice, in the widget's coordinates and in global ones.
    QHelpEvent request(QEvent::WhatsThis, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &request);
    // Qt's help popup is a private top-level class, so it can only be recognised by its class
    // name.
    auto popups = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && QLatin1String(w->metaObject()->className()) == "QWhatsThat";
        return n;
    };
    EXPECT_EQ(popups(), 1);
    // Takes the popup down so that it doesn't linger into later tests.
    QWhatsThis::hideText();
}

// Destroying a set ends the dialog open on it, which then applies nothing.
TEST_F(Dialog, DestroyingTheSetEndsItsDialog) {
    // Held by pointer so that the set can be destroyed while its dialog is still running.
    auto session = std::make_unique<VNCOptions>();
    {
        OptionsDialog d(*session, false);
        EXPECT_EQ(session->optionsDialog.data(), &d);
        const VNCOptions copy = *session;
        EXPECT_EQ(copy.optionsDialog.data(), nullptr) << "a copy has no dialog";
    }
    EXPECT_EQ(session->optionsDialog.data(), nullptr);

    bool outlived = false;
    QTimer::singleShot(0, [&] { session.reset(); });
    QTimer::singleShot(3000, [&] {
        if (auto* d = QApplication::activeModalWidget()) outlived = true, d->close();
    });
    VNCOptions& set = *session;
    // The set dies during this call, so the result has to come back without touching it again. It
    // is 0, the same as for Cancel.
    EXPECT_EQ(ShowOptionsDialog(set, false), 0);
    EXPECT_FALSE(outlived);
}

// OK sets the chosen local cursor on the session window of the set.
TEST_F(Dialog, TheLocalCursorReachesTheSessionWindow) {
    QWidget window;
    VNCOptions session;
    // The window is declared before the set, so it outlives the set's pointer to it.
    session.sessionWindow = &window;
    for (const auto& [id, shape] : {std::pair{1071, Qt::BlankCursor}, std::pair{1072, Qt::ArrowCursor},
                                    std::pair{1070, Qt::BitmapCursor}, std::pair{1121, Qt::BitmapCursor}}) {
        OptionsDialog d(session, true);
        Control<QRadioButton>(&d, id)->setChecked(true);
        d.accept();
        EXPECT_EQ(window.cursor().shape(), shape) << id;
    }
    // Both dot cursors report Qt::BitmapCursor, so the shape check above can't tell them apart;
    // their images are compared instead.
    EXPECT_NE(LocalCursorShape(1).pixmap().toImage(), LocalCursorShape(3).pixmap().toImage())
        << "dot and small dot differ";
}

}  // namespace
