/*
 * Drives the Tide command executor and the daemon block handler against a recording host in place
 * of the main program. A document is loaded into a CTdnCommand and executed, or packed as UTF-16
 * into a block and handed to HandleDaemonCommandBlock, which runs it and sends an answer through
 * the host. The host writes its calls down in order, so a test compares both the status and the
 * sequence of steps. State such as the show mode, the function-card block and the receiver
 * parameters lives in the host and carries over between commands on the same host, which is why
 * most cases begin with a fresh one or clear its records.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <vector>

#include "huetune/HueTune.h"
#include "lt/endian.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TideCommandExecutor.h"
#include "ltapp/remote/TideCommandHost.h"
#include "screensetup/IShowSource.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"

namespace {

using lt::E_FILENOTEXIST;
using lt::E_PARAM;
using lt::remote::ExecuteTideCommand;
using lt::remote::HandleDaemonCommandBlock;

// The main program as the executor sees it: every call is written down, the
// state it changes is kept, the answers are the test's to choose.
class CRecordingHost final : public ITideCommandHost {
public:
    // The single 64 by 32 screen gives the calibration picture its first size. The card block is
    // zeroed by hand because a std::array member without an initializer starts with undefined
    // bytes.
    CRecordingHost() {
        config.SetScreenCount(1);
        config.SetScreenRect(0, RECT{0, 0, 64, 32});
        funCard.fill(0);
    }

    uint32_t MsSinceStart() override { return msSinceStart; }
    void Quit() override { calls << "quit"; }
    void RestartApp() override { calls << "restartapp"; }
    HRESULT ShutDownComputer(bool reboot) override {
        calls << (reboot ? "reboot" : "poweroff");
        return shutDownResult;
    }
    CZk4Config& Config() override { return config; }
    void Play() override { calls << "play"; }
    void Pause() override { calls << "pause"; }
    intptr_t SendMainMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
        QString call = QStringLiteral("message %1").arg(message);
        // 0x4F7 is 1271, the message that opens a project. Its wParam is a pointer to
        // zero-terminated UTF-16 text, so the path is copied into the record during the call.
        if (message == 0x4F7) call += ' ' + QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam));
        calls << call;
        return 0;
    }
    void ShowScreenWnds(bool show) override { calls << QStringLiteral("screens %1").arg(show); }
    HRESULT CheckScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h) override {
        calls << QStringLiteral("check %1 %2 %3 %4 %5").arg(index).arg(x).arg(y).arg(w).arg(h);
        return checkResult;
    }
    HRESULT SetScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h) override {
        calls << QStringLiteral("setrect %1 %2 %3 %4 %5").arg(index).arg(x).arg(y).arg(w).arg(h);
        return setRectResult;
    }
    HRESULT SetBrightness(float value) override {
        brightness = value;
        calls << QStringLiteral("brightness %1").arg(double(value));
        return 0;
    }
    int32_t ShowMode() override { return showMode; }
    IShowSource* CalibrationShowSource() override {
        IShowSource* source = nullptr;
        // The real calibration source is used, so the tests can look at actual pixels. Null stands
        // for a missing library, either because the test asked for it or because the source could
        // not be had.
        return withShowSource && GetHueTuneShowSource(&source) == 0 ? source : nullptr;
    }
    HRESULT BeginCalibrationShow() override {
        calls << "begincal";
        // Mode 6 is how the executor recognises a running calibration show. Beginning and ending
        // it here lets later commands on the same host see the change.
        showMode = 6;
        return 0;
    }
    HRESULT EndCalibrationShow() override {
        calls << "endcal";
        showMode = 0;
        return 0;
    }
    void LoadCoefFiles() override { calls << "loadcoef"; }
    void SaveCoefFiles() override { calls << "savecoef"; }
    HRESULT GetCorrectCoef(CHueTuneCoef** out) override {
        *out = &coef;
        // The caller gets the address of the host's own object, which is valid as long as the host
        // and must not be deleted.
        return 0;
    }
    HRESULT SendScreenCorrectCoef(CHueTuneCoef&) override {
        calls << "sendcoef";
        return 0;
    }
    HRESULT FillCalibrationScrnInfo() override {
        calls << "fillscrn";
        return fillResult;
    }
    HRESULT WriteCoefToRcvCards() override {
        calls << "writecoef";
        return 0;
    }
    void OpenCalibrationMsgWindow(const GUID& controller) override {
        calls << "msgwindow " + QString::fromStdString(lt::GuidToString(controller));
    }
    void CloseCalibrationMsgWindow() override { calls << "msgwindow closed"; }
    CHWParamReceiver& ReceiverParams() override { return params; }
    void SetHwCalibrationSwitch(uint32_t on, uint32_t after) override { calibrationSwitch = {on, after}; }
    HRESULT ReadHWParamToBuffer(int32_t card, int32_t port, uint8_t* buffer, int32_t* length) override {
        // The length is both input and output: on entry it is the room in the buffer, and it is
        // recorded here before it is overwritten.
        calls << QStringLiteral("readparams %1 %2 %3").arg(card).arg(port).arg(*length);
        // A failed read leaves the buffer and the length as the caller passed them.
        if (LT_FAILED(cardReadResult)) return cardReadResult;
        // No more than the offered room is copied. The length reported afterwards can still be set
        // to a larger number, to play a card that claims more than it delivered.
        const int32_t n = std::min<int32_t>(*length, int32_t(cardImage.size()));
        std::copy_n(cardImage.begin(), n, buffer);
        *length = reportedLength >= 0 ? reportedLength : n;
        return 0;
    }
    HRESULT LoadRcvCCCoef(int32_t port) override {
        calls << QStringLiteral("loadrcvcoef %1").arg(port);
        return 0;
    }
    HRESULT SendSendingCmd(const uint8_t* command, int32_t length) override {
        calls << "sendingcmd " + QByteArray(reinterpret_cast<const char*>(command), length).toHex();
        return sendingCmdResult;
    }
    void SetDisplayOff(bool off) override { calls << QStringLiteral("displayoff %1").arg(off); }
    // The answer is a status, not a flag: 0 means the sender runs and 1 means it does not.
    int32_t IsSenderRunning() override { return senderRunning ? 0 : 1; }
    // The change works directly on the host's 1024 bytes, so a test can read the result from
    // funCard afterwards.
    void ChangeFunCardBlock(const std::function<void(uint8_t*)>& change) override { change(funCard.data()); }
    HRESULT ExecFunPower() override {
        calls << "funpower";
        return funPowerResult;
    }
    bool SendDaemonBlock(uint32_t kind, const QByteArray& block) override {
        sent.push_back({kind, block});
        return true;
    }

    QStringList calls;
    CZk4Config config;
    CHWParamReceiver params;
    CHueTuneCoef coef;
    std::array<uint8_t, 1024> funCard;
    // 7 is a value neither calibration command sets, so a switch that was never touched cannot
    // pass for on or off.
    std::pair<uint32_t, uint32_t> calibrationSwitch{7, 7};
    std::vector<uint8_t> cardImage;
    struct SSent {
        uint32_t kind;
        QByteArray block;
    };
    std::vector<SSent> sent;
    // One minute is well past the waiting time for a restart of the program; the test of that
    // limit sets its own values.
    uint32_t msSinceStart = 60000;
    int32_t showMode = 0;
    float brightness = -1;
    bool withShowSource = true;
    bool senderRunning = true;
    // A negative value means that the number of bytes really copied is reported.
    int32_t reportedLength = -1;
    HRESULT shutDownResult = 0, checkResult = 0, setRectResult = 0, fillResult = 0, cardReadResult = 0,
            sendingCmdResult = 0, funPowerResult = 0;
};

QString Doc(const QString& type, const QString& params = {}) {
    return "<TdnCommand><Type>" + type + "</Type>" + params + "</TdnCommand>";
}

// Loading is expected to succeed but not asserted, because the ASSERT macros of gtest cannot be
// used in a function that returns a value. The status returned is the executor's alone.
HRESULT Execute(CRecordingHost& host, const QString& document) {
    CTdnCommand command;
    EXPECT_TRUE(LT_SUCCEEDED(command.LoadXmlString(document))) << document.toStdString();
    return ExecuteTideCommand(&command, host);
}

struct SCase {
    const char* name;
    QString document;
    bool useSendCard;
    HRESULT result;
    QStringList calls;
};

// The executor ignores case in names, while the document reader makes a parameter only for the
// exact spelling. So "tidecmd_setbright" with 40 finds its action but has no parameter and ends in
// E_PARAM, whereas "TideCmd_SetBright" with 40 sets 40 / 100 = 0.4.
TEST(TideCommandExecutor, CommandsByName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough for the project case, since the executor passes the path on to the
    // main program. What matters is that the path names an existing file: a folder or a missing
    // name gives E_FILENOTEXIST.
    const QString project = dir.filePath("show.lxp");
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath("gone.lxp");
    // The two card commands differ in their sixth byte alone, 00 for off and 01 for on.
    const QString off = "sendingcmd 8111223344000000", on = "sendingcmd 8111223344010000";
    // A refused command has to leave an empty call list as well as an error, so no action may
    // start before the parameter is checked. The two coefficient commands at the end succeed
    // without doing anything, because no calibration show is running on a fresh host.
    const SCase cases[] = {
        {"play in lower case", Doc("tidecmd_play"), false, 0, {"play"}},
        {"pause", Doc("TideCmd_Pause"), false, 0, {"pause"}},
        {"stop in capitals", Doc("TIDECMD_STOP"), false, 0, {"message 1272"}},
        {"close", Doc("TideCmd_CloseApp"), false, 0, {"quit"}},
        {"unknown name", Doc("Foo"), false, E_FAIL, {}},
        {"not supported", Doc("TideCmd_SleepComputer"), false, E_FAIL, {}},
        {"not supported either", Doc("TideCmd_ExeDosCmd"), false, E_FAIL, {}},
        {"logon has no action",
         Doc("TideCmd_Logon", "<Params><User>a</User><Psw>b</Psw></Params>"),
         false,
         E_FAIL,
         {}},
        {"parameter queries only come as blocks", Doc("TideCmd_Net_GetRcvParamFromPc"), false, E_FAIL, {}},
        {"brightness 40", Doc("TideCmd_SetBright", "<Params>40</Params>"), false, 0, {"brightness 0.4"}},
        {"brightness 0", Doc("TideCmd_SetBright", "<Params>0</Params>"), false, 0, {"brightness 0"}},
        {"brightness 101", Doc("TideCmd_SetBright", "<Params>101</Params>"), false, E_PARAM, {}},
        {"brightness -1", Doc("TideCmd_SetBright", "<Params>-1</Params>"), false, E_PARAM, {}},
        {"brightness without its parameter",
         Doc("tidecmd_setbright", "<Params>40</Params>"),
         false,
         E_PARAM,
         {}},
        {"colour temperature", Doc("TideCmd_SetColorTemp", "<Params>6500</Params>"), false, E_FAIL, {}},
        {"colour temperature without parameter", Doc("tidecmd_setcolortemp"), false, E_PARAM, {}},
        {"project",
         Doc("TideCmd_PlayProgram", "<Params>" + project + "</Params>"),
         false,
         0,
         {"message 1271 " + project}},
        {"empty project path", Doc("TideCmd_PlayProgram", "<Params></Params>"), false, E_FILENOTEXIST, {}},
        {"missing project",
         Doc("TideCmd_PlayProgram", "<Params>" + missing + "</Params>"),
         false,
         E_FILENOTEXIST,
         {}},
        {"a folder is no project",
         Doc("TideCmd_PlayProgram", "<Params>" + dir.path() + "</Params>"),
         false,
         E_FILENOTEXIST,
         {}},
        {"project without its parameter",
         Doc("tidecmd_playprogram", "<Params>" + project + "</Params>"),
         false,
         E_PARAM,
         {}},
        {"area colour without parameter", Doc("tidecmd_setareacolor"), false, E_PARAM, {}},
        {"logo without parameter", Doc("tidecmd_showlogo"), false, E_PARAM, {}},
        {"window size without parameter", Doc("tidecmd_changescrnsize"), false, E_PARAM, {}},
        {"show off with a sending card", Doc("TideCmd_ShowOffLEDScreen"), true, 0, {off, "displayoff 1"}},
        {"show on with a sending card", Doc("TideCmd_ShowOnLEDScreen"), true, 0, {on, "displayoff 0"}},
        {"show off without one", Doc("TideCmd_ShowOffLEDScreen"), false, 0, {"displayoff 1"}},
        {"show the play windows", Doc("TideCmd_ShowPlayWindow"), false, 0, {"screens 1"}},
        {"hide them", Doc("TideCmd_HidePlayWindow"), false, 0, {"screens 0"}},
        {"restart the computer", Doc("TideCmd_RestartComputer"), false, 0, {"reboot"}},
        {"shut it down", Doc("TideCmd_ShutDownComputer"), false, 0, {"poweroff"}},
        {"cards' own coefficients", Doc("TideCmd_UseRcvCoef"), false, 0, {"loadrcvcoef 255"}},
        {"PC coefficients outside the calibration show", Doc("TideCmd_UsePcCoef"), false, 0, {}},
        {"lumi coefficients outside the calibration show", Doc("TDN_Cmd_SaveLumiCoefToScreen"), false, 0, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the calls and settings of one command out of the next.
        CRecordingHost host;
        host.config.SetIsUseSendCard(c.useSendCard);
        EXPECT_EQ(Execute(host, c.document), c.result);
        EXPECT_EQ(host.calls, c.calls);
    }
    CRecordingHost host;
    EXPECT_EQ(ExecuteTideCommand(nullptr, host), E_FAIL);
}

TEST(TideCommandExecutor, FailuresOfTheMainProgramReachTheResult) {
    CRecordingHost host;
    // Both computer commands share this status, so restarting and shutting down are each shown to
    // pass the failure on.
    host.shutDownResult = E_FAIL;
    EXPECT_EQ(Execute(host, Doc("TideCmd_RestartComputer")), E_FAIL);
    EXPECT_EQ(Execute(host, Doc("TideCmd_ShutDownComputer")), E_FAIL);

    // The display-off switch is set whether or not the card took the command.
    host.calls.clear();
    host.config.SetIsUseSendCard(1);
    host.sendingCmdResult = E_FAIL;
    EXPECT_EQ(Execute(host, Doc("TideCmd_ShowOffLEDScreen")), E_FAIL);
    // The last call is checked, which also shows that the switch comes after the attempt to send
    // to the card.
    EXPECT_EQ(host.calls.last(), "displayoff 1");
}

TEST(TideCommandExecutor, RestartAppWaitsTenWholeSeconds) {
    // The time is counted in whole seconds and must be more than ten: 10999 ms is still 10 and
    // does nothing, 11000 ms is 11 and restarts. A command that comes too early is still answered
    // with S_OK.
    for (const auto& [ms, restarts] : {std::pair{5000u, false}, {10999u, false}, {11000u, true}}) {
        CRecordingHost host;
        host.msSinceStart = ms;
        EXPECT_EQ(Execute(host, Doc("TideCmd_RestartApp")), S_OK);
        EXPECT_EQ(host.calls.contains("restartapp"), restarts) << ms;
    }
}

TEST(TideCommandExecutor, ScreenPowerFillsTheRelays) {
    CRecordingHost host;
    host.funCard[0] = 0x5A;  // the brightness table is not touched
    // With the sender stopped the command fails and nothing is sent, yet the relay entries are
    // filled in the block all the same.
    host.senderRunning = false;
    EXPECT_EQ(Execute(host, Doc("TideCmd_PowerOnLEDScreen")), E_FAIL);
    // Relays 4 to 7 at 520 to 527, relay 7 first.
    const std::vector<uint8_t> onEntries(host.funCard.begin() + 520, host.funCard.begin() + 528);
    // Each relay takes two bytes, with the top bit for on and the number counted from relay 4:
    // relay 7 is 0x80 + 3 = 0x83 and relay 4 is 0x80. Switched off, the same relays read 0x03 down
    // to 0x00.
    EXPECT_EQ(onEntries, (std::vector<uint8_t>{0x83, 0x00, 0x82, 0x00, 0x81, 0x00, 0x80, 0x00}));
    // 0xF0 has bits 4 to 7 set, one for each of the four relays.
    EXPECT_EQ(host.funCard[765], 0xF0);
    EXPECT_EQ(host.funCard[766], 0);
    EXPECT_EQ(host.funCard[537], 0);
    EXPECT_EQ(host.funCard[0], 0x5A);
    EXPECT_FALSE(host.calls.contains("funpower"));

    host.senderRunning = true;
    // The byte is spoiled on purpose, so the zero found after the command shows that it was
    // written and not just left alone.
    host.funCard[766] = 0xFF;
    EXPECT_EQ(Execute(host, Doc("TideCmd_PowerOffLEDScreen")), S_OK);
    const std::vector<uint8_t> offEntries(host.funCard.begin() + 520, host.funCard.begin() + 528);
    EXPECT_EQ(offEntries, (std::vector<uint8_t>{0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(host.funCard[766], 0);
    // This byte was still 0 after the run that was refused for the stopped sender; it is 1 after
    // the one that got as far as sending.
    EXPECT_EQ(host.funCard[537], 1);
    EXPECT_EQ(host.calls, QStringList{"funpower"});

    // The host's own code does not come through: -5 is turned into E_FAIL.
    host.funPowerResult = -5;
    EXPECT_EQ(Execute(host, Doc("TideCmd_PowerOnLEDScreen")), E_FAIL);
}

TEST(TideCommandExecutor, CalibrationSwitchAndParameterSource) {
    CRecordingHost host;
    EXPECT_EQ(Execute(host, Doc("TideCmd_EnableCalibration")), S_OK);
    EXPECT_EQ(host.calibrationSwitch, (std::pair<uint32_t, uint32_t>{1, 0}));
    EXPECT_EQ(host.params.IsModified(), 1);
    // The mark is taken back so that the second command has to set it again by itself.
    host.params.SetModified(0);
    EXPECT_EQ(Execute(host, Doc("TideCmd_DisableCalibration")), S_OK);
    EXPECT_EQ(host.calibrationSwitch, (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(host.params.IsModified(), 1);

    EXPECT_EQ(Execute(host, Doc("TideCmd_UseRcvParam")), S_OK);
    EXPECT_TRUE(host.config.IsUseRcvParam());
    EXPECT_EQ(Execute(host, Doc("TideCmd_UsePcParam")), S_OK);
    EXPECT_FALSE(host.config.IsUseRcvParam());
}

// The colour of the frame's pixel at (x, y), 0xAARRGGBB.
uint32_t PixelAt(IShowSource* source, int32_t x, int32_t y) {
    // A failed lock leaves this null and the function then returns 0, so a test that expects black
    // should first see another colour from the same source.
    const uint8_t* pixels = nullptr;
    uint32_t colour = 0;
    if (source->LockFrame(&pixels) == 0 && pixels) {
        // A pixel takes four bytes in the order blue, green, red, alpha, and rows follow each
        // other without padding. In a picture 64 wide, (5, 3) starts at 4 * (3 * 64 + 5) = 788.
        const uint8_t* p = pixels + 4 * (size_t(y) * size_t(source->GetWidth()) + size_t(x));
        colour = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    source->UnlockFrame();
    return colour;
}

TEST(TideCommandExecutor, CalibrationShowAndItsPicture) {
    CRecordingHost host;
    // The source is fetched once and used throughout, so the picture has to change its size within
    // the same object.
    IShowSource* source = host.CalibrationShowSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Execute(host, Doc("TideCmd_EnableHueTuneMode")), S_OK);
    // The coefficients are loaded before the show begins.
    EXPECT_EQ(host.calls, (QStringList{"loadcoef", "begincal"}));
    EXPECT_EQ(source->GetWidth(), 64);
    EXPECT_EQ(source->GetHeight(), 32);

    // The area covers x 4 to 11 and y 2 to 7. The pixel at (5, 3) is inside it and turns green;
    // (20, 20) is outside and stays black. The alpha byte is masked off in both checks.
    const QString area =
        "<Params><x>4</x><y>2</y><width>8</width><height>6</height>"
        "<color>0xFF00FF00</color></Params>";
    EXPECT_EQ(Execute(host, Doc("TideCmd_SetAreaColor", area)), S_OK);
    EXPECT_EQ(PixelAt(source, 5, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(PixelAt(source, 20, 20) & 0xFFFFFF, 0u);

    // A new window size inside the show: out, moved, and in again at the new size.
    host.calls.clear();
    const QString size =
        "<Params><x>10</x><y>20</y><width>48</width><height>24</height>"
        "<scrnIndex>0</scrnIndex></Params>";
    EXPECT_EQ(Execute(host, Doc("TideCmd_ChangeScrnSize", size)), S_OK);
    // The new rectangle is checked before the show is left, so a refusal costs nothing. The
    // coefficients are saved before the window moves and loaded again before the show restarts at
    // the new size.
    EXPECT_EQ(host.calls, (QStringList{"check 0 10 20 48 24", "endcal", "savecoef", "setrect 0 10 20 48 24",
                                       "loadcoef", "begincal"}));
    EXPECT_EQ(source->GetWidth(), 48);
    EXPECT_EQ(source->GetHeight(), 24);

    host.calls.clear();
    EXPECT_EQ(Execute(host, Doc("TideCmd_UsePcCoef")), S_OK);
    EXPECT_EQ(Execute(host, Doc("TideCmd_SendRcvRealTimeCoef")), S_OK);
    // Inside the show either command sends the coefficients once. Outside it, "TideCmd_UsePcCoef"
    // does nothing, as the table of commands above shows.
    EXPECT_EQ(host.calls, (QStringList{"sendcoef", "sendcoef"}));

    host.calls.clear();
    EXPECT_EQ(Execute(host, Doc("TideCmd_DisableHueTuneMode")), S_OK);
    // Leaving the show for good saves first and ends afterwards, the reverse of the order during a
    // size change.
    EXPECT_EQ(host.calls, (QStringList{"savecoef", "endcal"}));

    // A refused size leaves everything as it was; the status of the move is the result.
    host.calls.clear();
    host.checkResult = E_FAIL;
    EXPECT_EQ(Execute(host, Doc("TideCmd_ChangeScrnSize", size)), E_FAIL);
    EXPECT_EQ(host.calls, QStringList{"check 0 10 20 48 24"});
    // 1 is a success status because it is not negative, so the check passes and the failure of the
    // move itself becomes the result.
    host.checkResult = 1;
    host.setRectResult = E_PARAM;
    EXPECT_EQ(Execute(host, Doc("TideCmd_ChangeScrnSize", size)), E_PARAM);

    // Without the calibration library there is no picture to draw.
    host.withShowSource = false;
    EXPECT_EQ(Execute(host, Doc("TideCmd_EnableHueTuneMode")), E_FAIL);
    EXPECT_EQ(Execute(host, Doc("TideCmd_SetAreaColor", area)), E_FAIL);
}

TEST(TideCommandExecutor, LumiCoefficientsToTheCards) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The executor looks for the coefficient file under this folder, so the test decides whether
    // it exists.
    qputenv("LUMENTIDE_HOME", home.path().toLocal8Bit());
    CRecordingHost host;
    // The mode is set directly, without starting a show. In any other mode the command would
    // return success before looking for the file.
    host.showMode = 6;
    // The missing file is noticed first, before the host is asked for anything.
    EXPECT_EQ(Execute(host, Doc("TDN_Cmd_SaveLumiCoefToScreen")), E_FILENOTEXIST);
    EXPECT_TRUE(host.calls.isEmpty());
    {
        // One byte is enough for the command that writes to the cards, as it needs the file to be
        // there. The command at the end of the test reads the content and turns the same file
        // down.
        QFile f(home.filePath("lumi.3fCoef"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    host.fillResult = E_FAIL;
    EXPECT_EQ(Execute(host, Doc("TDN_Cmd_SaveLumiCoefToScreen")), E_FAIL);
    // A failure to fill in the screen data stops the run, so nothing is written to the cards.
    EXPECT_EQ(host.calls, QStringList{"fillscrn"});
    host.calls.clear();
    host.fillResult = 0;
    EXPECT_EQ(Execute(host, Doc("TDN_Cmd_SaveLumiCoefToScreen")), S_OK);
    EXPECT_EQ(host.calls, (QStringList{"fillscrn", "writecoef"}));

    // A file that is no coefficient file is refused by its load.
    EXPECT_TRUE(LT_FAILED(Execute(host, Doc("LoadSendLumiCoef"))));
    // The folder disappears with this test, so the variable must not stay behind for the next one.
    qunsetenv("LUMENTIDE_HOME");
}

// Writes a parameter set into the byte image that a card would return. The buffer is sized by the
// set itself, and the same 255 has to be given for the length and for the saving so that the two
// agree.
std::vector<uint8_t> ImageOf(CHWParamReceiver& params) {
    std::vector<uint8_t> image(size_t(params.GetFileLength(255)));
    EXPECT_EQ(params.SaveToBuffer(image.data(), uint32_t(image.size()), 255), S_OK);
    return image;
}

TEST(TideCommandExecutor, ReadCardParametersIntoThePc) {
    CRecordingHost host;
    CHWParamReceiver card;
    // 1234 is a marker. It only proves something because a fresh set holds another value, which
    // the failing host confirms further down.
    card.GetParamGeneral()->SetDutyRatioHighStart(1234);
    host.cardImage = ImageOf(card);

    EXPECT_EQ(Execute(host, Doc("TideCmd_ReadRcvParamToPc")), S_OK);
    // The executor asks card 0, port 255, and offers a buffer of 32768 bytes.
    EXPECT_EQ(host.calls, QStringList{"readparams 0 255 32768"});
    EXPECT_EQ(host.params.GetParamGeneral()->GetDutyRatioHighStart(), 1234);
    EXPECT_EQ(host.params.IsModified(), 1);

    // A failed read or an image that does not parse leaves the set alone.
    CRecordingHost failing;
    failing.cardReadResult = E_ABORT;
    EXPECT_EQ(Execute(failing, Doc("TideCmd_ReadRcvParamToPc")), E_ABORT);
    failing.cardReadResult = 0;
    // Forty equal bytes stand for an answer that arrives but is no parameter image, so the parsing
    // fails and not the read.
    failing.cardImage.assign(40, 0xEE);
    EXPECT_TRUE(LT_FAILED(Execute(failing, Doc("TideCmd_ReadRcvParamToPc"))));
    EXPECT_EQ(failing.params.IsModified(), 0);
    EXPECT_NE(failing.params.GetParamGeneral()->GetDutyRatioHighStart(), 1234);

    // A length past the buffer is cut to it, never read beyond.
    failing.cardImage = host.cardImage;
    // The host now claims 1048576 bytes although 32768 were offered, while the data it copies is
    // the good image.
    failing.reportedLength = 1 << 20;
    Execute(failing, Doc("TideCmd_ReadRcvParamToPc"));
}

// ---- blocks from the daemon ----

constexpr GUID kController = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
// The two ids have no byte in common, so an answer that swapped or mixed them would fail the
// comparisons.
constexpr GUID kCommandId = {0xA1A2A3A4, 0xB1B2, 0xC1C2, {9, 10, 11, 12, 13, 14, 15, 16}};

// Packs a document as the daemon would. The text is UTF-16, so its length is twice the number of
// characters; -1 keeps that length, and any other value overwrites the length field at byte 34 to
// make a block that lies about its size.
QByteArray Block(const QString& document, const GUID& sender = kController, int32_t announced = -1) {
    const QByteArray text(reinterpret_cast<const char*>(document.utf16()), document.size() * 2);
    std::vector<uint8_t> b = lt::daemon::WriteCommand(
        sender, kCommandId, reinterpret_cast<const uint8_t*>(text.constData()), uint32_t(text.size()));
    if (announced != -1) lt::WriteLE32(b.data() + 34, uint32_t(announced));
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

const uint8_t* Bytes(const QByteArray& b) {
    // The pointer borrows the array's memory and is good only while that array lives unchanged.
    return reinterpret_cast<const uint8_t*>(b.constData());
}

TEST(TideCommandBlock, RepliesWithTheRequestsGuids) {
    CRecordingHost host;
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("TideCmd_Stop")), host), S_OK);
    ASSERT_EQ(host.sent.size(), 1u);
    // This refers to the stored block, so it may not be used after the list is cleared below.
    const QByteArray& reply = host.sent[0].block;
    EXPECT_EQ(host.sent[0].kind, 3u);
    // An answer is 2 bytes of zero, two GUIDs of 16 bytes and a 4-byte status: 2 + 16 + 16 + 4 =
    // 38. The GUIDs are the request's, which lets the sender match the answer to its command.
    ASSERT_EQ(reply.size(), 38);
    EXPECT_EQ(lt::ReadLE16(Bytes(reply)), 0);
    EXPECT_EQ(lt::GuidFromBytes(Bytes(reply) + 2), kController);
    EXPECT_EQ(lt::GuidFromBytes(Bytes(reply) + 18), kCommandId);
    EXPECT_EQ(int32_t(lt::ReadLE32(Bytes(reply) + 34)), 0);
    EXPECT_EQ(host.calls, QStringList{"message 1272"});

    // A refused command is answered with its status; a trailing zero is no harm.
    host.sent.clear();
    // The added zero character makes the text two bytes longer, and the length field counts it.
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("Foo") + QChar(0)), host), E_FAIL);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(int32_t(lt::ReadLE32(Bytes(host.sent[0].block) + 34)), E_FAIL);

    // The FTP sender wants no reply, but the command runs.
    host.sent.clear();
    host.calls.clear();
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("TideCmd_Play"), lt::daemon::kNoReplyController), host),
              S_OK);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.calls, QStringList{"play"});
}

TEST(TideCommandBlock, BadBlocksAreNeitherRunNorAnswered) {
    const QString stop = Doc("TideCmd_Stop");
    const int32_t bytes = int32_t(stop.size() * 2);
    // The lengths are wrong in different ways. Two bytes too many is one character past the end;
    // 0x7FFFFFF0 plus the 38 bytes of the head would overflow a signed 32-bit sum; one byte less
    // cuts a character in half. The last two blocks are sound, but their documents cannot be
    // loaded.
    const struct {
        const char* name;
        QByteArray block;
    } cases[] = {
        {"shorter than its head", Block(stop).left(37)},
        {"a length past the block", Block(stop, kController, bytes + 2)},
        {"a length far past the block", Block(stop, kController, 0x7FFFFFF0)},
        {"a negative length", Block(stop, kController, -2)},
        {"half a character", Block(stop, kController, bytes - 1)},
        {"no document", Block("<TdnCommand><Type>TideCmd_Stop</Type>")},
        {"no type", Block("<TdnCommand></TdnCommand>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingHost host;
        EXPECT_EQ(HandleDaemonCommandBlock(c.block, host), E_FAIL);
        EXPECT_TRUE(host.sent.empty());
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

TEST(TideCommandBlock, CalibrationShowRemembersItsController) {
    CRecordingHost host;
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("TideCmd_EnableHueTuneMode")), host), S_OK);
    // The handler opens the window with the sender's id before it runs the command, so it comes
    // ahead of the calls the executor makes.
    EXPECT_EQ(host.calls.first(), "msgwindow " + QString::fromStdString(lt::GuidToString(kController)));
    host.calls.clear();
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("TideCmd_DisableHueTuneMode")), host), S_OK);
    EXPECT_EQ(host.calls.first(), "msgwindow closed");
    // Matched exactly here, unlike the executor's names.
    host.calls.clear();
    HandleDaemonCommandBlock(Block(Doc("tidecmd_enablehuetunemode")), host);
    // The executor still accepts the lower-case name and starts the show, so there is a first call
    // to look at, but no window was opened for it.
    EXPECT_FALSE(host.calls.first().startsWith("msgwindow"));
}

// The raw bytes of a kind-14 answer's stream.
std::vector<uint8_t> Uncompressed(const QByteArray& answer) {
    const uint8_t* a = Bytes(answer);
    // The answer's head is 46 bytes: the 38 of a plain reply, then the compressed length at 38 and
    // the original length at 42. The stream starts right behind it and has to fill the rest of the
    // block exactly.
    const uint32_t count = lt::ReadLE32(a + 38), original = lt::ReadLE32(a + 42);
    EXPECT_EQ(qsizetype(46 + count), answer.size());
    std::vector<uint8_t> raw(original);
    // uncompress takes the room in the buffer here and puts back the number of bytes written,
    // which has to equal the announced original length.
    uLongf n = original;
    EXPECT_EQ(uncompress(raw.data(), &n, a + 46, count), Z_OK);
    EXPECT_EQ(n, original);
    return raw;
}

TEST(TideCommandBlock, ParameterQueriesAnswerWithTheImage) {
    CRecordingHost host;
    host.params.GetParamGeneral()->SetDutyRatioHighStart(777);
    CHWParamReceiver card;
    // The card gets another value than the PC set above, so an answer taken from the wrong source
    // would not match.
    card.GetParamGeneral()->SetDutyRatioHighStart(4321);
    host.cardImage = ImageOf(card);

    // Both queries run through the same checks, each paired with the image it must return: one
    // from the PC's parameters, one from the card.
    for (const auto& [type, image] : {std::pair{"TideCmd_Net_GetRcvParamFromPc", ImageOf(host.params)},
                                      std::pair{"TideCmd_Net_GetRcvParamFromRcv", host.cardImage}}) {
        SCOPED_TRACE(type);
        host.sent.clear();
        EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc(type)), host), S_OK);
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(host.sent[0].kind, 14u);
        const QByteArray& answer = host.sent[0].block;
        ASSERT_GE(answer.size(), 46);
        EXPECT_EQ(lt::GuidFromBytes(Bytes(answer) + 2), kController);
        EXPECT_EQ(lt::GuidFromBytes(Bytes(answer) + 18), kCommandId);
        EXPECT_EQ(int32_t(lt::ReadLE32(Bytes(answer) + 34)), 0);
        EXPECT_EQ(Uncompressed(answer), image);

        // Nothing at all for the FTP sender.
        host.sent.clear();
        EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc(type), lt::daemon::kNoReplyController), host), S_OK);
        // The query still ends with S_OK, but for this sender neither a status nor an image goes
        // out.
        EXPECT_TRUE(host.sent.empty());
    }

    // A card that does not answer: its status, and no data.
    host.sent.clear();
    host.cardReadResult = E_ABORT;
    EXPECT_EQ(HandleDaemonCommandBlock(Block(Doc("TideCmd_Net_GetRcvParamFromRcv")), host), E_ABORT);
    ASSERT_EQ(host.sent.size(), 1u);
    const QByteArray& answer = host.sent[0].block;
    // The answer keeps its full head of 46 bytes with both lengths at zero and no stream behind
    // it, so a reader should look at the status before trying to unpack anything.
    ASSERT_EQ(answer.size(), 46);
    EXPECT_EQ(int32_t(lt::ReadLE32(Bytes(answer) + 34)), E_ABORT);
    EXPECT_EQ(lt::ReadLE32(Bytes(answer) + 38), 0u);
    EXPECT_EQ(lt::ReadLE32(Bytes(answer) + 42), 0u);
}

}  // namespace
