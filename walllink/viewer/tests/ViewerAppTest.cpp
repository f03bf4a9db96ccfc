/*
 * Checks the viewer's application object, its connection calls, options and log without a window
 * or a server. The viewer, the session maker and the host prompter are global to the process, so
 * the Viewer fixture clears all three after each test. CreateConnection needs InitVncViewer and a
 * maker first; the tests supply makers that return nothing, an idle session or one that throws,
 * and read the outcome from the result code, the registry and the recorded boxes. The option and
 * log tests work on plain objects, the log being read back from a temporary directory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <thread>

#include "VNCOptions.h"
#include "ViewerApp.h"
#include "ViewerLog.h"
#include "VncExceptions.h"
#include "lt/quuid.h"
#include "zk4common/HostPrompter.h"

using namespace walllink;

namespace {

// The host's side of the boxes: what reached it, and on which thread.
struct Prompter : IHostPrompter {
    struct Box {
        QString caption, text;
        PromptIcon icon;
        uint32_t buttons;
        std::thread::id thread;
    };
    // Takes the texts of ShowMessage and Ask alike, in order, while boxes holds only what came
    // through Ask.
    std::vector<QString> shown;
    std::vector<Box> boxes;
    void ShowMessage(const QString& text) override { shown.push_back(text); }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    // Answers at once, so a box never holds up a test.
    uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) override {
        shown.push_back(text);
        boxes.push_back({caption, text, icon, buttons, std::this_thread::get_id()});
        return kPromptOk;
    }
};

class Viewer : public testing::Test {
protected:
    void SetUp() override { SetHostPrompter(&prompter); }
    // The viewer goes first, while the prompter is still there for it. The prompter is taken out
    // last, before the member it points to is destroyed.
    void TearDown() override {
        ReleaseVncViewer();
        SetSessionMaker(nullptr);
        SetHostPrompter(nullptr);
    }
    Prompter prompter;
    int first = 0, second = 0;  // stand-ins for two transports, never called
    // Only the address matters, to tell one transport from the other. There is no object behind it
    // to call.
    IVNCNetClient* One() { return reinterpret_cast<IVNCNetClient*>(&first); }
    IVNCNetClient* Two() { return reinterpret_cast<IVNCNetClient*>(&second); }
};

// Constructing one takes a slot in the application's registry and destroying it gives the slot
// back, so a test fills the registry just by holding them.
struct Idle : CViewerSession {
    using CViewerSession::CViewerSession;
    void Run() override {}
};

TEST_F(Viewer, OneApplicationFromInitToRelease) {
    const GUID g = lt::NewRandomGuid();
    EXPECT_EQ(CreateConnection(g, 0), lt::E_NOIMPLEMENT);
    InitVncViewer(One());
    // While a viewer exists a second call changes nothing, and the first transport stays until the
    // release.
    InitVncViewer(Two());
    EXPECT_EQ(VncTransport(), One());
    EXPECT_EQ(DestroyConnection(g), lt::E_NOIMPLEMENT);
    EXPECT_EQ(CreateConnection(g, 0), lt::E_NOIMPLEMENT);  // no session kind yet
    ReleaseVncViewer();
    EXPECT_EQ(VncTransport(), nullptr);
    EXPECT_EQ(CreateConnection(g, 0), lt::E_NOIMPLEMENT);
    InitVncViewer(Two());
    EXPECT_EQ(VncTransport(), Two());
    // The new application starts with default options, log level 10 among them.
    EXPECT_EQ(ViewerApp()->options.logLevel, 10);
}

TEST_F(Viewer, PresetsChangeOnlyTheirFields) {
    InitVncViewer(One());
    std::vector<VNCOptions> seen;
    // Notes the options as the start finds them, then returns null, so no session is made and the
    // test can go on to the next preset.
    SetSessionMaker([&](std::shared_ptr<VNCviewerApp> app) {
        seen.push_back(app->options);
        return std::unique_ptr<CViewerSession>();
    });
    VNCOptions& o = ViewerApp()->options;
    const GUID g = lt::NewRandomGuid();
    const auto allButThree = [](const VNCOptions& s) {
        for (int i = 0; i < VNCOptions::kEncodings; ++i)
            if (s.useEncoding[size_t(i)] != (i != 3)) return false;
        return true;
    };

    CreateConnection(g, 0);
    CreateConnection(g, 2);
    // Preset 0 had turned this on, so preset 2 must turn it off and not merely leave it alone.
    EXPECT_FALSE(o.use8Bit);
    EXPECT_TRUE(o.useCompressLevel);
    EXPECT_EQ(o.compressLevel, 6);
    EXPECT_EQ(o.preferredEncoding, 5);

    // The reverse of what preset 3 sets, so the check fails if the preset leaves any entry as it
    // was.
    o.useEncoding.fill(false);
    o.useEncoding[3] = true;
    CreateConnection(g, 3);
    EXPECT_TRUE(allButThree(o));
    EXPECT_EQ(o.preferredEncoding, 5);

    o.compressLevel = 2;
    CreateConnection(g, 1);
    EXPECT_FALSE(o.useCompressLevel);
    // The preset switches the compression level off but leaves its value alone.
    EXPECT_EQ(o.compressLevel, 2);
    EXPECT_TRUE(o.enableJpeg);
    EXPECT_EQ(o.jpegQuality, 6);
    EXPECT_EQ(o.preferredEncoding, 7);
    ASSERT_EQ(seen.size(), 4u);  // each session saw the preset applied
    // Preset 0 is checked on the copy, since later presets have overwritten these fields in o.
    EXPECT_EQ(seen[0].preferredEncoding, 7);
    EXPECT_TRUE(seen[0].use8Bit);
}

TEST_F(Viewer, RegistryIsPackedAndRefusesThe129th) {
    InitVncViewer(One());
    const auto app = ViewerApp();
    std::vector<std::unique_ptr<Idle>> sessions;
    for (int i = 0; i < VNCviewerApp::kMaxSessions; ++i) sessions.push_back(std::make_unique<Idle>(app));
    EXPECT_TRUE(prompter.shown.empty());

    // A start past the last slot is refused with the box; the viewer runs on.
    SetSessionMaker([](std::shared_ptr<VNCviewerApp> a) { return std::make_unique<Idle>(std::move(a)); });
    EXPECT_EQ(CreateConnection(lt::NewRandomGuid(), 0), E_FAIL);
    ASSERT_EQ(prompter.shown.size(), 1u);
    // The refused start has not pushed out the session in the last slot.
    EXPECT_EQ(app->Session(VNCviewerApp::kMaxSessions - 1), sessions.back().get());

    sessions.resize(3);
    CViewerSession* s1 = sessions[1].get();
    CViewerSession* s2 = sessions[2].get();
    // The sessions behind the one removed move down a slot, so the used slots stay without gaps
    // and the first null marks the end.
    sessions.erase(sessions.begin());
    EXPECT_EQ(app->Session(0), s1);
    EXPECT_EQ(app->Session(1), s2);
    EXPECT_EQ(app->Session(2), nullptr);

    // A start that throws is shown and its session gone; one that runs stays.
    SetSessionMaker([](std::shared_ptr<VNCviewerApp> a) {
        struct Failing : CViewerSession {
            using CViewerSession::CViewerSession;
            void Run() override { throw ErrorException("no server"); }
        };
        return std::make_unique<Failing>(std::move(a));
    });
    EXPECT_EQ(CreateConnection(lt::NewRandomGuid(), 0), E_FAIL);
    EXPECT_EQ(prompter.shown.back(), "no server");
    EXPECT_EQ(app->Session(2), nullptr);
    // Here the maker itself throws, and a type the viewer does not define. It must still end in
    // E_FAIL and not leave CreateConnection.
    SetSessionMaker([](std::shared_ptr<VNCviewerApp>) -> std::unique_ptr<CViewerSession> {
        throw std::runtime_error("not ours");
    });
    EXPECT_EQ(CreateConnection(lt::NewRandomGuid(), 0), E_FAIL);
    // Counted only now, so the comparison below covers the QuietException alone: it fails the
    // start without a box.
    const size_t boxes = prompter.shown.size();
    SetSessionMaker([](std::shared_ptr<VNCviewerApp> a) {
        struct Quiet : CViewerSession {
            using CViewerSession::CViewerSession;
            void Run() override { throw QuietException("quiet"); }
        };
        return std::make_unique<Quiet>(std::move(a));
    });
    EXPECT_EQ(CreateConnection(lt::NewRandomGuid(), 0), E_FAIL);
    EXPECT_EQ(prompter.shown.size(), boxes);
}

TEST(VncOptions, AssignmentKeepsTheViewerWideFields) {
    VNCOptions a, b;
    a.skipFullScreenPrompt = true;
    a.historyLimit = 5;
    a.sessionRunning = true;
    a.viewOnly = true;
    a.scaleNum = 1;
    a.logFileName = "x.log";
    // Assignment passes over three fields, so b keeps its own defaults there, such as a history
    // limit of 32 and not 5.
    b = a;
    EXPECT_FALSE(b.skipFullScreenPrompt);
    EXPECT_EQ(b.historyLimit, 32);
    EXPECT_FALSE(b.sessionRunning);
    EXPECT_TRUE(b.viewOnly);
    EXPECT_EQ(b.scaleNum, 1);
    EXPECT_EQ(b.logFileName, "x.log");
}

QString ReadUtf16(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    QString s;
    // Joins two bytes at a time, the low one first: 0x61 0x00 gives 'a'. An odd byte at the end is
    // dropped.
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s += QChar(char16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8));
    return s;
}

TEST(VncLog, LinesAreCutEndedAndFiltered) {
    QTemporaryDir dir;
    ViewerLog log;
    log.SetLevel(4);
    const QString path = dir.filePath("v.log");
    log.OpenFile(path);
    log.Print(4, "%s\n", std::string(2000, 'a').c_str());
    // Level 4 lets through messages numbered 4 or lower, so this one is left out.
    log.Print(5, "dropped\n");
    log.Print(2, "kept %d\n", 7);
    log.Print(0, "no end");
    const QString text = ReadUtf16(path);
    const QStringList lines = text.split("\r\n");
    // Each line feed is written as CR LF. Only "kept 7" still has one, so the text splits in two.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(1022, 'a') + "kept 7");  // the cut took the line feed with it
    EXPECT_EQ(lines[1], "no end");

    // A file that cannot be opened is said on the debugger target, and the
    // file before it is closed.
    static QStringList debugged;
    QLoggingCategory::setFilterRules("lt.walllink.viewer.debug=true");
    // Qt takes a plain function pointer, so the lambda cannot capture anything and the list it
    // fills has to be static.
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { debugged.push_back(m); });
    const QString missing = dir.filePath("missing/v.log");
    log.OpenFile(missing);
    log.Print(0, "after\n");
    // Put back before the checks, so that later messages go their usual way again.
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules("");
    EXPECT_EQ(debugged, (QStringList{"Error opening log file " + missing, "after"}));
    // Unchanged, so "after" did not go to the earlier file.
    EXPECT_EQ(ReadUtf16(path), text);
}

}  // namespace
