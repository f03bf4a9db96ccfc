/*
 * Gets receiving cards ready for calibration, storage recording and module settings: it asks the
 * user about what is missing, reads the cards' parameters and detects the cards one by one into a
 * CScrnInfo. Slow hardware calls run on a worker thread through RunAside. The Prepare methods
 * settle the settings first, then the port, then the parameters and last the cards. Their answer
 * tells whether the caller may go on, which does not mean that cards were found. A setting
 * switched on by a Yes stays on even if a later step is refused.
 */
#include "CardOperations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QThread>
#include <array>
#include <chrono>
#include <future>
#include <memory>

#include "HueTuneCallbacker.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "StorageCallbacker.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/Prompts.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/maintenance/SendingCardCaps.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Allotype.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using lt::maintenance::FormatKey;
using lt::maintenance::ProtocolPause;
using lt::ui::MessageByKey;

namespace {

QMessageBox::StandardButton Ask(const QString& key, const QString& text = {},
                                QMessageBox::Icon icon = QMessageBox::Question) {
    return lt::ui::ShowShellMessage(
        {key, text.isEmpty() ? lt::ui::LoadLangString(key) : text, icon, QMessageBox::Yes | QMessageBox::No});
}
bool AskYes(const QString& key, const QString& text = {}) {
    return Ask(key, text) == QMessageBox::Yes;
}
void Tell(const QString& key, const QString& text = {}, QMessageBox::Icon icon = QMessageBox::Information) {
    lt::ui::ShowShellMessage(
        {key, text.isEmpty() ? lt::ui::LoadLangString(key) : text, icon, QMessageBox::Ok});
}

// The progress dialog of a detection, shown only when asked for.
class CDetectProgress {
public:
    // m_dialog stays null when no dialog is wanted or none could be made; the other methods then
    // do nothing, so the detection loops need no test of their own.
    CDetectProgress(bool show, QWidget* parent) {
        if (show && LT_SUCCEEDED(CreateProcessDlg(&m_dialog, parent)) && m_dialog) {
            m_dialog->SetTitle(lt::ui::LoadLangString(QStringLiteral("VezodedOr4_MainDlg_DetectRecCard")));
            m_dialog->Begin();
        }
    }
    ~CDetectProgress() {
        if (!m_dialog) return;
        m_dialog->End(S_OK);
        DestroyProcessDlg(m_dialog);
    }
    // A loop can run past the expected count: card 5 with 4 expected gives 1.25, which is clamped
    // to 1.
    void Show(int number, float fraction) {
        if (!m_dialog) return;
        m_dialog->SetInfoText(FormatKey(QStringLiteral("VezodedOr4_MainDlg_DetectingCard"), {number}));
        m_dialog->Progress(std::clamp(fraction, 0.0f, 1.0f), 1);
    }
    bool Shown() const { return m_dialog != nullptr; }

private:
    IProgressDlg* m_dialog = nullptr;
};

QString ParamFile(int screen) {
    return GetModuleFolder() + QStringLiteral("Temp/RcvParam%1.rcv").arg(screen);
}

// Reads card's stored parameters into the screen's file and loads them.
HRESULT ReadParams(int screen, int card, int port, CHWParamReceiver& into) {
    // The screen number picks the file, so reading several screens in turn leaves one file for
    // each. The receiver is loaded only after the engine's read went well; if that read fails, it
    // is left as it was.
    const QString path = ParamFile(screen);
    QDir().mkpath(GetModuleFolder() + QStringLiteral("Temp"));
    // The engine decodes the path as the locale's 8-bit text.
    const QByteArray encoded = QFile::encodeName(path);
    HRESULT hr = RunAside([&] { return Zk4ReadHWParamToFile(encoded.constData(), card, port); });
    if (LT_FAILED(hr)) return hr;
    return into.LoadFromFile(path, 255);
}

// An open window's current geometry wins over the stored rectangle, whose size is the difference
// of its edges: left 10 and right 74 make a width of 64.
QRect ScreenRect(CMainDialog& main, CZk4Config& config, int index) {
    if (output::CScreenWnd* w = main.ScreenWnd(index)) return w->geometry();
    const RECT r = config.GetScreenRect(index);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void SetRect(CScrnInfo& screen, const QRect& r) {
    screen.SetX(r.x());
    screen.SetY(r.y());
    screen.SetWidth(r.width());
    screen.SetHeight(r.height());
}

}  // namespace

// Off the main thread, or without an application, the work runs in place. On the main thread it
// goes to a worker while events are handled here in turns of about 5 ms. The work must therefore
// not touch widgets, and callers must expect other handlers to run before this returns. Lambdas
// may capture locals by reference, because the function does not return before the work is done.
HRESULT RunAside(const std::function<HRESULT()>& work) {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return work();
    std::future<HRESULT> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done.get();
}

// Adds a card only when the engine answered and the answer could be decoded, so a failure leaves
// the screen's list unchanged and the caller can simply try again.
HRESULT DetectCardInto(CScrnInfo& screen, int32_t index, int32_t port) {
    std::array<uint8_t, 2048> answer{};
    const HRESULT hr = RunAside([&] { return Zk4Ctrl_DetectRcvCardEx2(index, answer.data(), port); });
    // A success code other than S_OK becomes E_FAIL, so that no caller takes it for a detected
    // card.
    if (hr != S_OK) return LT_FAILED(hr) ? hr : E_FAIL;
    auto card = std::make_unique<CRcvCardInfo>();
    if (LT_FAILED(card->InitRcvBuf08(answer.data(), CRcvCardInfo::kAnswerBytes, &ProductNames())))
        return E_FAIL;
    card->SetIndex(index);
    screen.AddRcvCardInfo(card.release());
    return S_OK;
}

CCardOperations::CCardOperations(CMainDialog& main, CZk4Config& config) : m_main(main), m_config(config) {}

// A function in m_ask.code answers in place of the dialog. Cancelling the dialog leaves the text
// as it was.
bool CCardOperations::AskCode(QString& entered) {
    if (m_ask.code) return m_ask.code(entered);
    lt::maintenance::CKeyInput prompt(m_config, &m_main);
    if (prompt.exec() != QDialog::Accepted) return false;
    entered = prompt.TakeText();
    return true;
}

void CCardOperations::StopSender() {
    Zk4ClearSendCache();
    Zk4SenderStop();
    Zk4DestroyAllScreen();
}

bool CCardOperations::AskRcvParam() {
    if (m_config.IsUseRcvParam()) return true;
    if (!AskYes(QStringLiteral("VEZODEDOR4_MainDlg_IsUseRcvParam"))) return false;
    m_config.SetUseRcvParam(1);
    return true;
}

bool CCardOperations::AskNetAdapter(const char* key) {
    if (m_config.IsUseSendCard() || m_config.IsUseNetCard()) return true;
    if (!AskYes(QString::fromLatin1(key))) return false;
    m_config.SetUseNetCard(1);
    if (m_main.Playback()) m_main.Playback()->RestartSender();
    return true;
}

// A choice by card model comes up only while a sender runs on the serial link; otherwise port 0 is
// used without asking. False means that the choice was refused.
bool CCardOperations::ChoosePort(int32_t& port) {
    port = 0;
    if (Zk4IsSenderRunning(ZK4_LINK_SERIAL) != S_OK) return true;
    const uint8_t model = lt::output::SendingCardState().type;
    if (m_ask.port) return m_ask.port(model, port);
    lt::maintenance::CNetPortSelectDlg dialog(&m_main);
    dialog.SetType(model);
    if (dialog.exec() != QDialog::Accepted) return false;
    port = dialog.Port();
    return true;
}

bool CCardOperations::PrepareCalibration(CScrnInfo& screen, bool chroma) {
    if (!AskRcvParam()) return false;
    screen.SetIndex(0);
    SetRect(screen, ScreenRect(m_main, m_config, 0));
    if (m_config.IsUseSendCard()) {
        // With no sending card known, this question decides alone: Yes ends the method with true,
        // when only the index and the rectangle have been set.
        if (lt::output::SendingCardState().port == 0)
            return Ask(QStringLiteral("Lumentide_Main2_No_SendCard")) != QMessageBox::No;
    } else if (!AskNetAdapter("VEZODEDOR4_MainDlg_IsUseNetCard")) {
        return false;
    }
    if (Zk4IsSenderRunning(255) != S_OK && !AskYes(QStringLiteral("VezodedOr4_MainDlg_NetPortNotOpen")))
        return false;
    int32_t port = 0;
    if (!ChoosePort(port)) return false;
    screen.SetPortIndex(uint8_t(port));
    CScrnInfo* storage = nullptr;
    if (m_main.StorageCallbacker() && m_main.StorageCallbacker()->GetScreenInfo(&storage) == S_OK && storage)
        storage->ClearAllCardInfo();

    CHWParamReceiver params;
    // Yes ends with true here as well, before any card is detected.
    if (LT_FAILED(ReadParams(0, 0, port, params)))
        return AskYes(QStringLiteral("VezodedOr4_MainDlg_DetectCardErro"));
    const CHWParamRcvGeneral* general = params.GetParamGeneral();
    if (chroma ? !general->IsEnableChromaCorrect() : !general->IsEnableHueTune()) {
        if (!AskYes(chroma ? QStringLiteral("VezodedOr4_MainDlg_NotEnableChroma")
                           : QStringLiteral("VezodedOr4_MainDlg_RecCardParaSet")))
            return false;
    }
    screen.SetHwParamReceiver(params);
    // The expected count comes from the program-wide parameters, not from those just read from
    // card 0.
    const int layoutCount = ReceiverParams().GetRcvLayOut()->GetValidCount();
    screen.ClearAllCardInfo();
    {
        CDetectProgress progress(layoutCount >= 3, &m_main);
        // Cards count as numbered without gaps from 0, so the first silent one ends the chain,
        // after a single try. With 4 expected and card 3 silent, found is 3 and the question below
        // names 4 and 3.
        for (int i = 0; i < 2048; ++i) {
            progress.Show(i, layoutCount > 0 ? float(i) / float(layoutCount) : 0.0f);
            if (DetectCardInto(screen, i, port) != S_OK) break;
        }
    }
    screen.SetScrnMaxInLineDir(params.GetMaxInLineDir());

    const int found = screen.GetRcvCardCount();
    if (found == 0) {
        screen.ClearAllCardInfo();
        Tell(QStringLiteral("Lumentide_Main2_No_RcvCard"), {}, QMessageBox::Warning);
    } else if (found != layoutCount &&
               !AskYes(
                   QStringLiteral("VezodedOr4_MainDlg_DetectingCardErro"),
                   FormatKey(QStringLiteral("VezodedOr4_MainDlg_DetectingCardErro"), {layoutCount, found}))) {
        screen.ClearAllCardInfo();
        return false;
    }
    if (!screen.IsAllJx6Rcv()) {
        Tell(QStringLiteral("IDS_NOT_SUPPORT_A_NON_JX6"));
        return false;
    }
    // Chroma calibration is refused unless all cards support it. The other kind merely tells of a
    // mixture of Kv2 and other cards and still goes on.
    if (chroma) {
        if (!screen.IsAllSupportChromaCalibration()) {
            Tell(QStringLiteral("IDS_EARLY_PERIOD_JX6"));
            return false;
        }
    } else if (screen.IsHasKv2Rcv() && !screen.IsAllKv2Rcv()) {
        Tell(QStringLiteral("IDS_Lumentide_MainDialog2_Mixture_Kv2AndJx6"));
    }
    return true;
}

// Fills the list by detection when the receiving-card parameters are in use, otherwise from the
// loaded layout without asking the hardware. False means that there is no callbacker or that the
// list stayed empty.
bool CCardOperations::FillCalibrationScrnInfo() {
    CHueTuneCallbacker* callbacker = m_main.HueTuneCallbacker();
    if (!callbacker) return false;
    CScrnInfo& screen = callbacker->ScreenInfo();
    if (m_config.IsUseRcvParam()) {
        screen.ClearAllCardInfo();
        CDetectProgress progress(true, &m_main);
        float fraction = 0;
        for (int i = 0; i < 2048; ++i) {
            progress.Show(i + 1, fraction);
            bool answered = false;
            // A card gets four tries with 300 ms between them, so the silent card that ends the
            // chain costs 900 ms of pauses. The total is not known here, so the bar moves by 0.1
            // per retry and not per card.
            for (int attempt = 0; attempt < 4 && !answered; ++attempt) {
                if (attempt > 0) {
                    ProtocolPause(300);
                    fraction += 0.1f;
                    progress.Show(i + 1, fraction);
                }
                answered = DetectCardInto(screen, i, 255) == S_OK;
            }
            if (!answered) break;
        }
    } else {
        screen.ClearAllCardInfo();
        screen.SetX(0);
        screen.SetY(0);
        const QRect r = ScreenRect(m_main, m_config, 0);
        screen.SetWidth(r.width());
        screen.SetHeight(r.height());
        const CRcvLayout* layout = ReceiverParams().GetRcvLayOut();
        const int count = layout->GetValidCount();
        for (int i = 0; i < count; ++i) {
            // Translates the card index into a region number. An index without a region is
            // skipped, and the cards that are added keep their own index.
            const int n = layout->FindByCardIndex(i);
            const SRcvRegionData* region = n >= 0 ? layout->GetRcvRegion(n) : nullptr;
            if (!region) continue;
            auto card = std::make_unique<CRcvCardInfo>();
            card->SetIndex(i);
            card->SetX(uint16_t(region->x));
            card->SetY(uint16_t(region->y));
            card->SetWidth(uint16_t(region->width));
            card->SetHeight(uint16_t(region->height));
            screen.AddRcvCardInfo(card.release());
        }
    }
    return screen.GetRcvCardCount() > 0;
}

bool CCardOperations::IsProgramRecordable(IProgram* program) {
    if (!program) return true;
    static const struct {
        int32_t kind;
        const char* key;
    } kRefused[] = {
        {8, "VEZODEDOR4_MainDlg_IsIncludeTV"},        {25, "VEZODEDOR4_MainDlg_IsInclude10MoonsVCSeries"},
        {7, "VEZODEDOR4_MainDlg_IsIncludeFlash"},     {9, "VEZODEDOR4_MainDlg_IsIncludeClock"},
        {14, "VEZODEDOR4_MainDlg_IsIncludeWeather"},  {15, "VEZODEDOR4_MainDlg_IsIncludeCalcTime"},
        {17, "VEZODEDOR4_MainDlg_IsIncludeDatabase"}, {65, "VezodedOr4_MainDlg_IncludeExe"},
    };
    // The first match in table order is the one reported: a program with kinds 25 and 7 gets the
    // message for 25 alone.
    for (const auto& r : kRefused) {
        if (!program->HasItemKind(r.kind)) continue;
        Tell(QString::fromLatin1(r.key));
        return false;
    }
    return true;
}

bool CCardOperations::PrepareStorageRecording(CScrnInfo& screen, bool checkProgram) {
    const auto& sending = lt::output::SendingCardState();
    if (m_config.IsUseSendCard()) {
        if (sending.type != 3 && !AskYes(QStringLiteral("VezodedOr4_MainDlg_SendCardNow"))) return false;
    } else if (!AskRcvParam() || !AskNetAdapter("VEZODEDOR4_MainDlg_IsUseNetCard")) {
        return false;
    }
    int32_t port = 0;
    if (!ChoosePort(port)) return false;
    screen.SetPortIndex(uint8_t(port));
    const int32_t count = m_main.ScreenWndCount();
    int32_t n = 0;
    if (count >= 2) {
        if (m_ask.screen) {
            n = m_ask.screen(count);
        } else {
            QStringList items;
            for (int32_t i = 0; i < count; ++i) items << QString::number(i + 1);
            bool ok = false;
            const QString chosen = QInputDialog::getItem(&m_main, QString(), QString(), items, 0, false, &ok);
            // The list shows 1 to count and the position gives the zero-based screen, so "2" means
            // screen 1. Cancelling picks screen 0.
            n = ok ? items.indexOf(chosen) : 0;
        }
        n = std::clamp(n, 0, count - 1);
    }
    // A program that cannot be fetched does not stop the recording; only one that was fetched and
    // holds a refused kind does.
    if (checkProgram && m_main.Project()) {
        lt::ComPtr<IProgram> program;
        if (LT_SUCCEEDED(m_main.Project()->GetProgram(program.Put(), n)) && program &&
            !IsProgramRecordable(program.Get()))
            return false;
    }
    screen.SetTotalScrnCount(count);
    screen.SetIndex(n);
    const QRect rect = ScreenRect(m_main, m_config, n);
    SetRect(screen, rect);
    // Reset first, so that a flag from an earlier recording does not stay when hollowing is off or
    // the screen has no region.
    screen.SetIsNeedHollow(0);
    CAllotypeData* allotype = m_main.Playback() ? m_main.Playback()->AllotypeData() : nullptr;
    CAllotypeRegion* region = allotype ? allotype->GetRegion(n) : nullptr;
    if (m_config.IsEnableHollow(n) && region) {
        region->CalSenderRegion(0, rect.width(), rect.height(), screen.GetSenderRegion());
        screen.SetIsNeedHollow(1);
    }
    screen.ClearAllCardInfo();
    // Handed over now without cards, because several ways out below return early; the callbacker
    // then holds this screen and no old cards. The second call at the end brings the detected
    // ones.
    if (m_main.StorageCallbacker()) m_main.StorageCallbacker()->SetScreenInfo(screen);
    if (Zk4IsSenderRunning(255) != S_OK) {
        Tell(QStringLiteral("VEZODEDOR4_MainDlg_NetSendNotOpen"), {}, QMessageBox::Warning);
        return true;
    }

    CHWParamReceiver params;
    int first = 0;
    // Cards are numbered on from screen to screen, so a screen's first card is the sum of the
    // counts before it, and a count is known only once that screen's parameters are read. With
    // counts 4 and 6 and n = 2, the reads use cards 0, 4 and 10. After the loop params holds
    // screen n.
    for (int s = 0; s <= n; ++s) {
        if (LT_FAILED(ReadParams(s, first, port, params))) return true;
        if (s < n) first += params.GetRcvLayOut()->GetValidCount();
    }
    screen.SetHwParamReceiver(params);
    const int c = params.GetRcvLayOut()->GetValidCount();
    int withoutStorage = -1;
    {
        CDetectProgress progress(c >= 3, &m_main);
        for (int k = 1; k <= c; ++k) {
            progress.Show(k, float(k - 1) / float(c));
            // k counts within the screen and index along the whole chain: with first = 10, k = 1
            // is card 10.
            const int index = first + k - 1;
            bool answered = false;
            for (int attempt = 0; attempt < 4 && !answered; ++attempt) {
                if (attempt > 0) ProtocolPause(1000);
                answered = DetectCardInto(screen, index, port) == S_OK;
            }
            if (!answered) break;
            // The card just detected was appended, so it is the last in the list.
            CRcvCardInfo* card = screen.GetRcvCardInfo(screen.GetRcvCardCount() - 1);
            if (!card->IsHasNandFlash()) {
                withoutStorage = index;
                break;
            }
        }
    }
    screen.SetScrnMaxInLineDir(params.GetMaxInLineDir());
    // One card without flash empties the whole list. The message counts from 1, so index 10 is
    // shown as 11. The method still returns true, with no cards in the screen.
    if (withoutStorage >= 0) {
        Tell(QStringLiteral("VezodedOr4_MainDlg_NotWz9"),
             FormatKey(QStringLiteral("VezodedOr4_MainDlg_NotWz9"), {withoutStorage + 1}));
        screen.ClearAllCardInfo();
    } else if (screen.GetRcvCardCount() == 0) {
        screen.ClearAllCardInfo();
        Tell(QStringLiteral("VezodedOr4_MainDlg_NoDetectingCard"), {}, QMessageBox::Warning);
    } else if (screen.GetRcvCardCount() < c &&
               !AskYes(QStringLiteral("VezodedOr4_MainDlg_DetectingCardErro"),
                       FormatKey(QStringLiteral("VezodedOr4_MainDlg_DetectingCardErro"),
                                 {c, screen.GetRcvCardCount()}))) {
        screen.ClearAllCardInfo();
        return false;
    }
    if (m_main.StorageCallbacker()) m_main.StorageCallbacker()->SetScreenInfo(screen);
    return true;
}

bool CCardOperations::AskModuleSettingAccess(int32_t& port) {
    // The code is checked first, so a wrong one leaves the settings that the later questions may
    // change untouched.
    QString entered;
    if (!AskCode(entered)) return false;
    if (!lt::maintenance::AccessCodes::Verify(m_config, CZk4Config::AccessCode::HardwarePassword, entered)) {
        Tell(QStringLiteral("IDS_KEYERROR"));
        return false;
    }
    if (!AskRcvParam()) return false;
    if (m_config.IsUseSendCard()) {
        if (lt::output::SendingCardState().port == 0 &&
            Ask(QStringLiteral("Lumentide_Main2_No_SendCard_Moudle")) == QMessageBox::No)
            return false;
    } else if (!AskNetAdapter("VEZODEDOR4_MainDlg_IsUseNetCard")) {
        return false;
    }
    return ChoosePort(port);
}

// Tries the adapters in turn by storing each in the settings, restarting the sender and asking
// card 0 for an answer. On S_OK the adapter found stays selected; otherwise index is not written
// and the status of the last attempt is returned. The two lists are parallel, and a difference in
// length or an empty list fails before anything is changed.
HRESULT CCardOperations::FindNetAdapter(int32_t* index, const QStringList& descriptions,
                                        const QStringList& names) {
    if (descriptions.size() != names.size() || names.isEmpty()) return E_FAIL;
    const int32_t before = m_config.GetNicNum();
    const QString beforeName = m_config.GetNicName(), beforeDesp = m_config.GetNicDesp();
    HRESULT status = E_FAIL;
    for (int i = 0; i < names.size(); ++i) {
        StopSender();
        m_config.SetNicNum(i);
        m_config.SetNicName(names[i]);
        m_config.SetNicDesp(descriptions[i]);
        if (m_main.Playback()) m_main.Playback()->RestartSender();
        // Gives the restarted sender a second before card 0 is asked. The pause runs on the
        // worker, so the window keeps responding.
        RunAside([] {
            ProtocolPause(1000);
            return S_OK;
        });
        std::array<uint8_t, 2048> answer{};
        status = RunAside([&] { return Zk4Ctrl_DetectRcvCardEx2(0, answer.data(), 255); });
        if (status == S_OK) {
            if (index) *index = i;
            return status;
        }
    }
    StopSender();
    if (before >= 0) {
        // With three adapters and before = 1 the name becomes names[1]; with before = 5 the name
        // saved at the top is put back.
        m_config.SetNicNum(before);
        // The lists name the adapter stored before when it is among them.
        m_config.SetNicName(before < names.size() ? names[before] : beforeName);
        m_config.SetNicDesp(before < descriptions.size() ? descriptions[before] : beforeDesp);
    }
    if (m_main.Playback()) m_main.Playback()->RestartSender();
    return status;
}

}  // namespace lt::shell
