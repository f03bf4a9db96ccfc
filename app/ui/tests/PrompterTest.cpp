// The prompter's forms through the real dialogs, each answered by the test
// as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "ltapp/ui/Messages.h"
#include "ltapp/ui/ShellPrompter.h"

namespace lt::ui::test {
namespace {

// Runs act on the next modal dialog of that class once it shows; a dialog
// still open after five seconds is rejected so a broken case fails instead
// of hanging.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> act) {
    // Call this before the call that opens the dialog, because that call blocks. The timer fires
    // inside the dialog's own event loop and deletes itself when done.
    auto* timer = new QTimer;
    // Shared, because the count has to live on in the connected lambda after this function has
    // returned.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, act] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may open a further dialog with its own event loop, in
            // which this timer would otherwise go on firing.
            timer->stop();
            timer->deleteLater();
            act(d);
        } else if (++*ticks > 500) {
            // Reached at the 501st tick of 10 ms without a match. A modal dialog of another class
            // counts as a tick without a match too.
            timer->stop();
            timer->deleteLater();
            if (auto* any = qobject_cast<QDialog*>(QApplication::activeModalWidget())) any->reject();
        }
    });
    timer->start(10);
}

void TypeAndAccept(QFileDialog* d, const QString& name) {
    // The object name of the line edit in Qt's own file dialog; a native dialog of the platform
    // would have no such child.
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    // accept is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own checks of the typed name still run.
    static_cast<QDialog*>(d)->accept();
}

class Prompter : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 0;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        // An empty sink restores the real message box, which these tests answer by its buttons.
        SetMessageSink({});
        ASSERT_TRUE(m_dir.isValid());
    }
    // Creates a file of one byte and returns its full path, the form in which the choices are
    // compared. The extra permissions are added to those the file already has.
    QString Make(const QString& name, QFile::Permissions extra = {}) {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        f.setPermissions(f.permissions() | extra);
        return f.fileName();
    }
    FileRequest Request(FileRequest::Mode mode) {
        FileRequest r;
        r.mode = mode;
        r.title = QStringLiteral("Pick");
        r.folder = m_dir.path();
        // Label and pattern alternate between the bars, and a double bar ends the list.
        r.filter = QStringLiteral("(*.rcvp)|*.rcvp|All Files (*.*)|*.*||");
        r.defaultExtension = QStringLiteral("rcvp");
        return r;
    }

    QTemporaryDir m_dir;
    ShellPrompter m_prompter;
};

TEST_F(Prompter, AskShowsCaptionIconAndButtonsAndAnswersTheOneChosen) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        // A real click closes the box with this button as its result, which Ask then has to turn
        // into kPromptNo.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(m_prompter.Ask("Card type", "Go on?", PromptIcon::kQuestion, kPromptYes | kPromptNo),
              kPromptNo);
    EXPECT_EQ(caption, "Card type");
    EXPECT_EQ(text, "Go on?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST_F(Prompter, ChooseFileOpensOneOrSeveral) {
    const QString a = Make("a.rcvp"), b = Make("b.rcvp");
    QString title;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        TypeAndAccept(d, "a.rcvp");
    });
    EXPECT_EQ(m_prompter.ChooseFile(Request(FileRequest::kOpen)), QStringList{a});
    EXPECT_EQ(title, "Pick");

    // Several names are typed as one text, each in quotes with a space between them.
    WhenShown<QFileDialog>([&](QFileDialog* d) { TypeAndAccept(d, "\"a.rcvp\" \"b.rcvp\""); });
    EXPECT_EQ(m_prompter.ChooseFile(Request(FileRequest::kOpenMany)), (QStringList{a, b}));

    WhenShown<QFileDialog>([&](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(m_prompter.ChooseFile(Request(FileRequest::kOpen)).isEmpty());
}

TEST_F(Prompter, ChooseFileOffersOnlyExecutablesWhenAsked) {
    const QString tool = Make("tool", QFile::ExeOwner);
    Make("notes.txt");
    FileRequest r = Request(FileRequest::kOpen);
    // The tool has neither the extension nor a name matching the first pattern of Request, so both
    // are cleared.
    r.filter.clear();
    r.defaultExtension.clear();
    r.executablesOnly = true;
    QDir::Filters listed;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // Read while the dialog is open, as it can no longer be asked once ChooseFile has
        // returned.
        listed = d->filter();
        TypeAndAccept(d, "tool");
    });
    EXPECT_EQ(m_prompter.ChooseFile(r), QStringList{tool});
    EXPECT_TRUE(listed & QDir::Executable);

    // Typed past the list, a file that cannot be run is still refused.
    WhenShown<QFileDialog>([&](QFileDialog* d) { TypeAndAccept(d, "notes.txt"); });
    EXPECT_TRUE(m_prompter.ChooseFile(r).isEmpty());
}

TEST_F(Prompter, ChooseFileSavesOverAFileOnlyAfterTheQuestion) {
    const QString old = Make("old.rcvp");
    QString question;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // The question opens from within accept, so its answer is prepared before TypeAndAccept,
        // which does not return until the box is closed.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        // Typed without extension: the default one makes it old.rcvp, which exists, and so the
        // question has to come.
        TypeAndAccept(d, "old");
    });
    EXPECT_EQ(m_prompter.ChooseFile(Request(FileRequest::kSave)), QStringList{old});
    EXPECT_TRUE(question.contains("old.rcvp")) << question.toStdString();

    // No to the question leaves the dialog open; then Cancel.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        WhenShown<QMessageBox>([d](QMessageBox* box) {
            box->button(QMessageBox::No)->click();
            // The click happens while the dialog's accept is still running, so the cancel waits
            // for a later turn of the event loop. With d as context it is dropped if the dialog is
            // gone by then.
            QTimer::singleShot(0, d, [d] { d->reject(); });
        });
        TypeAndAccept(d, "old.rcvp");
    });
    EXPECT_TRUE(m_prompter.ChooseFile(Request(FileRequest::kSave)).isEmpty());
}

TEST_F(Prompter, ChooseFolderAnswersTheFolder) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("media"));
    // A relative name, resolved against the start folder; the answer is expected as a full path.
    WhenShown<QFileDialog>([&](QFileDialog* d) { TypeAndAccept(d, "media"); });
    EXPECT_EQ(m_prompter.ChooseFolder("Folder", m_dir.path()), m_dir.filePath("media"));
    WhenShown<QFileDialog>([&](QFileDialog* d) { d->reject(); });
    // A null and an empty QString compare equal, so this asks only for an empty answer.
    EXPECT_EQ(m_prompter.ChooseFolder("Folder", m_dir.path()), QString());
}

TEST_F(Prompter, ChooseColorAnswersTheColourOrFalse) {
    QColor start;
    WhenShown<QColorDialog>([&](QColorDialog* d) {
        start = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    // Three different channel values, so red and blue swapped on the way in or out would show.
    COLORREF colour = LtRgb(200, 100, 50);
    EXPECT_TRUE(m_prompter.ChooseColor("Colour", colour));
    EXPECT_EQ(start, QColor(200, 100, 50));
    EXPECT_EQ(colour, LtRgb(10, 20, 30));

    WhenShown<QColorDialog>([&](QColorDialog* d) { d->reject(); });
    EXPECT_FALSE(m_prompter.ChooseColor("Colour", colour));
    // A cancelled dialog leaves the caller's colour as it was, here the one from the first choice.
    EXPECT_EQ(colour, LtRgb(10, 20, 30));
}

TEST_F(Prompter, ChooseOneAnswersTheListedNameChosen) {
    // Starts as true, so the false expected below can only come from the dialog.
    bool editable = true;
    WhenShown<QInputDialog>([&](QInputDialog* d) {
        editable = d->isComboBoxEditable();
        d->setTextValue("beta");
        d->accept();
    });
    QString chosen;
    EXPECT_TRUE(m_prompter.ChooseOne("Data source", {"alpha", "beta"}, chosen));
    EXPECT_EQ(chosen, "beta");
    EXPECT_FALSE(editable);
    // Nothing is prepared to close a dialog here, so an empty list has to answer false without
    // opening one.
    EXPECT_FALSE(m_prompter.ChooseOne("Data source", {}, chosen));
}

// Needs no fixture and no application, since no dialog is opened.
TEST(PrompterDefaults, APrompterOfTheFirstTwoFormsAnswersCancelled) {
    struct TwoForms final : IHostPrompter {
        void ShowMessage(const QString&) override {}
        bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    } two;
    // Called through the interface, as a library would. The methods that TwoForms leaves out are
    // then the interface's own defaults.
    IHostPrompter& p = two;
    EXPECT_EQ(p.Ask("c", "t", PromptIcon::kWarning, kPromptOk | kPromptCancel), uint32_t(kPromptNone));
    EXPECT_TRUE(p.ChooseFile(FileRequest{}).isEmpty());
    EXPECT_TRUE(p.ChooseFolder("t", "/").isEmpty());
    // An arbitrary value that the default must leave untouched.
    COLORREF colour = 5;
    EXPECT_FALSE(p.ChooseColor("t", colour));
    EXPECT_EQ(colour, 5u);
}

}  // namespace
}  // namespace lt::ui::test
