#include "ltapp/remote/TideCommandExecutor.h"

#include <zlib.h>

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <vector>

#include "lt/endian.h"
#include "ltapp/output/FunCardBlock.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TideCommandHost.h"
#include "screensetup/IShowSource.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

namespace {

constexpr int32_t kShowModeCalibration = 6;
constexpr int32_t kAllPorts = 255;
constexpr uint32_t kAllParts = 255;
constexpr int32_t kParamImageBytes = 32768;

using Handler = HRESULT (*)(const CTdnCommand&, ITideCommandHost&);

template <class P>
const P* ParamOf(const CTdnCommand& c) {
    return dynamic_cast<const P*>(c.GetParam());
}

QString LumiCoefPath() {
    return GetModuleFolder() + QStringLiteral("lumi.3fCoef");
}

HRESULT Refuse(const CTdnCommand&, ITideCommandHost&) {
    return E_FAIL;
}

HRESULT PowerScreen(ITideCommandHost& host, bool on) {
    namespace fc = lt::output::funcard;
    host.ChangeFunCardBlock([on](uint8_t* block) {
        // Relay 7 first, then 6, 5 and 4, one delay step apart.
        for (int relay = fc::kRelayCount - 1, step = 0; relay >= fc::kScreenRelayFirst; --relay, ++step)
            lt::WriteBE16(block + fc::kRelays + 2 * relay, uint16_t((on ? fc::kRelayOn : 0) | step << 8));
        block[fc::kRelayMask] = 0xF0;
        block[fc::kWriteModes] = 0;
    });
    if (host.IsSenderRunning() != 0) return E_FAIL;
    host.ChangeFunCardBlock([](uint8_t* block) { block[fc::kCommandMark] = 1; });
    return LT_FAILED(host.ExecFunPower()) ? E_FAIL : S_OK;
}

HRESULT ShowScreen(ITideCommandHost& host, bool on) {
    HRESULT hr = S_OK;
    if (host.Config().IsUseSendCard()) {
        const uint8_t command[8] = {0x81, 0x11, 0x22, 0x33, 0x44, uint8_t(on ? 1 : 0), 0, 0};
        hr = host.SendSendingCmd(command, int32_t(sizeof command));
    }
    host.SetDisplayOff(!on);
    return hr;
}

HRESULT EnterCalibrationShow(ITideCommandHost& host, int32_t width, int32_t height) {
    IShowSource* source = host.CalibrationShowSource();
    if (!source) return E_FAIL;
    source->CreateFrame(width, height);
    host.LoadCoefFiles();
    return host.BeginCalibrationShow();
}

HRESULT ChangeScreenSize(const CTdnCommand& c, ITideCommandHost& host) {
    const auto* p = ParamOf<CTdnCmdChangeScrnSize>(c);
    if (!p) return E_PARAM;
    if (LT_FAILED(host.CheckScreenWndRect(p->scrnIndex, p->x, p->y, p->width, p->height))) return E_FAIL;
    const bool calibrating = host.ShowMode() == kShowModeCalibration;
    if (calibrating) {
        host.EndCalibrationShow();
        host.SaveCoefFiles();
    }
    const HRESULT hr = host.SetScreenWndRect(p->scrnIndex, p->x, p->y, p->width, p->height);
    if (calibrating) EnterCalibrationShow(host, p->width, p->height);
    return hr;
}

HRESULT SaveLumiCoefToScreen(const CTdnCommand&, ITideCommandHost& host) {
    if (host.ShowMode() != kShowModeCalibration) return S_OK;
    if (!QFileInfo(LumiCoefPath()).isFile()) return E_FILENOTEXIST;
    if (LT_FAILED(host.FillCalibrationScrnInfo())) return E_FAIL;
    host.WriteCoefToRcvCards();
    return S_OK;
}

HRESULT LoadSendLumiCoef(const CTdnCommand&, ITideCommandHost& host) {
    CHueTuneCoef* coef = nullptr;
    if (host.ShowMode() != kShowModeCalibration || LT_FAILED(host.GetCorrectCoef(&coef)) || !coef)
        return S_OK;
    const QByteArray path = LumiCoefPath().toLocal8Bit();
    CHueTuneCoef received;
    const HRESULT hr = received.LoadFromCompressed3FloatsLumiCoefFile(path.constData());
    if (LT_FAILED(hr)) return hr;
    if (received.GetWidth() != coef->GetWidth() || received.GetHeight() != coef->GetHeight()) return E_FAIL;
    return coef->LoadFromCompressed3FloatsLumiCoefFile(path.constData());
}

// A card's image read into image, checked by parsing it; the first failure.
HRESULT ReadCardParams(ITideCommandHost& host, std::vector<uint8_t>& image, CHWParamReceiver& parsed) {
    image.assign(kParamImageBytes, 0);
    int32_t length = kParamImageBytes;
    HRESULT hr = host.ReadHWParamToBuffer(0, kAllPorts, image.data(), &length);
    if (LT_FAILED(hr)) return hr;
    // Never past the buffer, whatever length the read reports.
    image.resize(size_t(std::clamp(length, 0, kParamImageBytes)));
    return parsed.LoadFromBuffer(image.data(), uint32_t(image.size()), kAllParts);
}

HRESULT ReadRcvParamToPc(const CTdnCommand&, ITideCommandHost& host) {
    std::vector<uint8_t> image;
    CHWParamReceiver parsed;
    const HRESULT hr = ReadCardParams(host, image, parsed);
    if (LT_FAILED(hr)) return hr;
    CHWParamReceiver& params = host.ReceiverParams();
    params.Lock();
    params = parsed;
    params.SetModified(1);
    params.Unlock();
    return S_OK;
}

HRESULT SetCalibration(ITideCommandHost& host, uint32_t on) {
    host.SetHwCalibrationSwitch(on, 0);
    CHWParamReceiver& params = host.ReceiverParams();
    params.Lock();
    params.SetModified(1);
    params.Unlock();
    return S_OK;
}

const QHash<QString, Handler>& Commands() {
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        auto add = [&t](const char* name, Handler h) { t.insert(QString::fromLatin1(name).toLower(), h); };
        add("TideCmd_CloseApp", [](const CTdnCommand&, ITideCommandHost& h) {
            h.Quit();
            return S_OK;
        });
        add("TideCmd_RestartApp", [](const CTdnCommand&, ITideCommandHost& h) {
            // A program restarted too soon would be restarted again by a
            // command still queued for it.
            if (h.MsSinceStart() / 1000 > 10) h.RestartApp();
            return S_OK;
        });
        add("TideCmd_RestartComputer",
            [](const CTdnCommand&, ITideCommandHost& h) { return h.ShutDownComputer(true); });
        add("TideCmd_ShutDownComputer",
            [](const CTdnCommand&, ITideCommandHost& h) { return h.ShutDownComputer(false); });
        for (const char* name :
             {"TideCmd_SleepComputer", "TideCmd_WakeUpComputer", "TideCmd_SetContrast", "TideCmd_ExcuteExe",
              "TideCmd_TerminateExe", "TideCmd_LockLEDScreen", "TideCmd_UnLockLEDScreen", "TideCmd_PlayPPT",
              "TideCmd_StopPlayPPT", "TideCmd_UpdateProgramFromFTP", "TideCmd_ExeDosCmd"})
            add(name, &Refuse);
        add("TideCmd_PowerOnLEDScreen",
            [](const CTdnCommand&, ITideCommandHost& h) { return PowerScreen(h, true); });
        add("TideCmd_PowerOffLEDScreen",
            [](const CTdnCommand&, ITideCommandHost& h) { return PowerScreen(h, false); });
        add("TideCmd_ShowOffLEDScreen",
            [](const CTdnCommand&, ITideCommandHost& h) { return ShowScreen(h, false); });
        add("TideCmd_ShowOnLEDScreen",
            [](const CTdnCommand&, ITideCommandHost& h) { return ShowScreen(h, true); });
        add("TideCmd_Play", [](const CTdnCommand&, ITideCommandHost& h) {
            h.Play();
            return S_OK;
        });
        add("TideCmd_PlayProgram", [](const CTdnCommand& c, ITideCommandHost& h) {
            const auto* p = ParamOf<CTdnCmdParamSingle<QString>>(c);
            if (!p) return E_PARAM;
            if (p->value.isEmpty() || !QFileInfo(p->value).isFile()) return E_FILENOTEXIST;
            h.SendMainMessage(0x4F7, reinterpret_cast<uintptr_t>(p->value.utf16()), 0);
            return S_OK;
        });
        add("TideCmd_Pause", [](const CTdnCommand&, ITideCommandHost& h) {
            h.Pause();
            return S_OK;
        });
        add("TideCmd_Stop", [](const CTdnCommand&, ITideCommandHost& h) {
            h.SendMainMessage(0x4F8, 0, 0);
            return S_OK;
        });
        add("TideCmd_SetBright", [](const CTdnCommand& c, ITideCommandHost& h) {
            const auto* p = ParamOf<CTdnCmdParamSingle<int32_t>>(c);
            if (!p || p->value < 0 || p->value > 100) return E_PARAM;
            return h.SetBrightness(float(p->value / 100.0));
        });
        add("TideCmd_SetColorTemp", [](const CTdnCommand& c, ITideCommandHost&) {
            return ParamOf<CTdnCmdParamSingle<int32_t>>(c) ? E_FAIL : E_PARAM;
        });
        add("TideCmd_ShowPlayWindow", [](const CTdnCommand&, ITideCommandHost& h) {
            h.ShowScreenWnds(true);
            return S_OK;
        });
        add("TideCmd_HidePlayWindow", [](const CTdnCommand&, ITideCommandHost& h) {
            h.ShowScreenWnds(false);
            return S_OK;
        });
        add("TideCmd_EnableHueTuneMode", [](const CTdnCommand&, ITideCommandHost& h) {
            const RECT screen = h.Config().GetScreenRect(0);
            return EnterCalibrationShow(h, screen.Width(), screen.Height());
        });
        add("TideCmd_DisableHueTuneMode", [](const CTdnCommand&, ITideCommandHost& h) {
            h.SaveCoefFiles();
            return h.EndCalibrationShow();
        });
        add("TideCmd_SetAreaColor", [](const CTdnCommand& c, ITideCommandHost& h) {
            const auto* p = ParamOf<CTdnCmdShowColor>(c);
            if (!p) return E_PARAM;
            IShowSource* source = h.CalibrationShowSource();
            if (!source) return E_FAIL;
            source->FillRect(p->color, p->x, p->y, p->width, p->height);
            return S_OK;
        });
        add("TideCmd_ShowLogo", [](const CTdnCommand& c, ITideCommandHost& h) {
            const auto* p = ParamOf<CTdnCmdShowLogo>(c);
            if (!p) return E_PARAM;
            IShowSource* source = h.CalibrationShowSource();
            if (!source) return E_FAIL;
            source->DrawPicture(p->x, p->y, p->width, p->height);
            return S_OK;
        });
        add("TideCmd_ChangeScrnSize", &ChangeScreenSize);
        add("TideCmd_UseRcvParam", [](const CTdnCommand&, ITideCommandHost& h) {
            h.Config().SetUseRcvParam(1);
            return S_OK;
        });
        add("TideCmd_UsePcParam", [](const CTdnCommand&, ITideCommandHost& h) {
            h.Config().SetUseRcvParam(0);
            return S_OK;
        });
        for (const char* name : {"TideCmd_UsePcCoef", "TideCmd_SendRcvRealTimeCoef"})
            add(name, [](const CTdnCommand&, ITideCommandHost& h) {
                CHueTuneCoef* coef = nullptr;
                if (h.ShowMode() == kShowModeCalibration && LT_SUCCEEDED(h.GetCorrectCoef(&coef)) && coef)
                    h.SendScreenCorrectCoef(*coef);
                return S_OK;
            });
        add("TideCmd_UseRcvCoef", [](const CTdnCommand&, ITideCommandHost& h) {
            h.LoadRcvCCCoef(kAllPorts);
            return S_OK;
        });
        add("TideCmd_EnableCalibration",
            [](const CTdnCommand&, ITideCommandHost& h) { return SetCalibration(h, 1); });
        add("TideCmd_DisableCalibration",
            [](const CTdnCommand&, ITideCommandHost& h) { return SetCalibration(h, 0); });
        add("TDN_Cmd_SaveLumiCoefToScreen", &SaveLumiCoefToScreen);
        add("LoadSendLumiCoef", &LoadSendLumiCoef);
        add("TideCmd_ReadRcvParamToPc", &ReadRcvParamToPc);
        return t;
    }();
    return table;
}

const uint8_t* Bytes(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}

HRESULT SendDataAnswer(const QByteArray& request, ITideCommandHost& host, HRESULT result,
                       const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> stream;
    uint32_t compressed = 0;
    if (LT_SUCCEEDED(result) && !raw.empty()) {
        // The room the daemon's peers have always allotted for the stream.
        uLongf room = uLongf(double(raw.size()) * 1.3 + 128);
        stream.resize(room);
        if (compress(stream.data(), &room, raw.data(), uLong(raw.size())) == Z_OK)
            compressed = uint32_t(room);
        else
            result = E_FAIL;
    }
    const std::vector<uint8_t> answer = lt::daemon::WriteDataAnswer(
        Bytes(request), int32_t(result), compressed, compressed ? uint32_t(raw.size()) : 0, stream.data());
    host.SendDaemonBlock(lt::daemon::kDataAnswer,
                         QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(answer.size())));
    return result;
}

}  // namespace

HRESULT ExecuteTideCommand(const CTdnCommand* command, ITideCommandHost& host) {
    if (!command) return E_FAIL;
    const auto it = Commands().constFind(command->GetType().toLower());
    return it == Commands().cend() ? E_FAIL : it.value()(*command, host);
}

HRESULT SendRcvParamFromPcToDaemon(const QByteArray& request, ITideCommandHost& host) {
    CHWParamReceiver& params = host.ReceiverParams();
    std::vector<uint8_t> image;
    HRESULT hr = E_FAIL;
    params.Lock();
    const int length = params.GetFileLength(kAllParts);
    if (length > 0 && length <= kParamImageBytes) {
        image.assign(size_t(length), 0);
        hr = params.SaveToBuffer(image.data(), uint32_t(length), kAllParts);
    }
    params.Unlock();
    if (LT_FAILED(hr)) image.clear();
    return SendDataAnswer(request, host, hr, image);
}

HRESULT SendRcvParamFromRcvToDaemon(const QByteArray& request, ITideCommandHost& host) {
    std::vector<uint8_t> image;
    CHWParamReceiver parsed;
    const HRESULT hr = ReadCardParams(host, image, parsed);
    if (LT_FAILED(hr)) image.clear();
    return SendDataAnswer(request, host, hr, image);
}

HRESULT HandleDaemonCommandBlock(const QByteArray& block, ITideCommandHost& host) {
    const uint8_t* b = Bytes(block);
    // The text is read only inside the block, in whole characters; a negative
    // length announces more than any block holds.
    uint64_t bytes = 0;
    if (!lt::daemon::BlockBytes(lt::daemon::kCommand, b, uint32_t(block.size()), bytes) ||
        bytes > uint64_t(block.size()) || (bytes - lt::daemon::kCommandHead) % 2 != 0)
        return E_FAIL;
    const qsizetype n = qsizetype(bytes - lt::daemon::kCommandHead);
    const auto* text = reinterpret_cast<const char16_t*>(b + lt::daemon::kCommandHead);
    const qsizetype chars = std::find(text, text + n / 2, u'\0') - text;

    CTdnCommand command;
    const HRESULT parsed = command.LoadXmlString(QString::fromUtf16(text, chars));
    if (LT_FAILED(parsed)) return E_FAIL;

    const GUID sender = lt::daemon::BlockGuid(b);
    const bool fromFtp = sender == lt::daemon::kNoReplyController;
    const QString type = command.GetType();
    if (type == QLatin1String("TideCmd_Net_GetRcvParamFromPc"))
        return fromFtp ? parsed : SendRcvParamFromPcToDaemon(block, host);
    if (type == QLatin1String("TideCmd_Net_GetRcvParamFromRcv"))
        return fromFtp ? parsed : SendRcvParamFromRcvToDaemon(block, host);

    if (type == QLatin1String("TideCmd_EnableHueTuneMode") ||
        type == QLatin1String("TDN_Cmd_SaveLumiCoefToScreen"))
        host.OpenCalibrationMsgWindow(sender);
    else if (type == QLatin1String("TideCmd_DisableHueTuneMode"))
        host.CloseCalibrationMsgWindow();

    const HRESULT result = ExecuteTideCommand(&command, host);
    if (!fromFtp) {
        const std::vector<uint8_t> reply = lt::daemon::WriteStatusAnswer(b, int32_t(result));
        host.SendDaemonBlock(
            lt::daemon::kStatusAnswer,
            QByteArray(reinterpret_cast<const char*>(reply.data()), qsizetype(reply.size())));
    }
    return result;
}

}  // namespace lt::remote
