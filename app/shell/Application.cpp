#include "Application.h"
#include "ProgramObjects.h"

#include <dlfcn.h>

#include <cstdio>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <memory>

#include "LoginDialogs.h"
#include "MainDialog.h"
#include "OfficeToolCommands.h"
#include "OverlayEditorCommands.h"
#include "SingleInstance.h"
#include "StartupChecks.h"
#include "UserFile.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/output/EnviInfoDetector.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/screentools/PreviewConfig.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltapp/ui/ShellPrompter.h"
#include "showmodel/PrjNode.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/ProductName.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

CProductNameManager& ProductNames() {
    static CProductNameManager names;
    return names;
}

CHWParamReceiver& ReceiverParams() {
    static CHWParamReceiver params;
    return params;
}

lt::ComPtr<INotifyData>& CurrentNotice() {
    static lt::ComPtr<INotifyData> notice;
    return notice;
}

lt::ComPtr<IScoreData>& CurrentScore() {
    static lt::ComPtr<IScoreData> score;
    return score;
}
using namespace lt::ui;

namespace {

// Step 16: the chip-type names of the receiving-card parameters.
void InitChipNames() {
    const char* const keys[] = {"IDS_NORMALCLIP_NAME", "IDS_NORMALSERIAL_RGB", "IDS_NORMALSERIAL_R8G8B8",
                                "IDS_NORMALSERIAL_R16G16B16"};
    for (int row = 0; row < 4; ++row)
        CHWParamRcvGeneral::InitChipName(row, LoadLangString(QLatin1String(keys[row])));
}

using StartCrashDoctorFn = uint32_t (*)(const char16_t* logPath, int, int);
using StopCrashDoctorFn = void (*)(uint32_t context);

}  // namespace

int CLUMENTIDEApp::Run(const QStringList& arguments) {
    InitInstance(arguments);
    ExitInstance();
    return 0;
}

void CLUMENTIDEApp::StartCrashReporting() {
    // Only from beside the executable: $LUMENTIDE_HOME may be writable by
    // others than the one who installed the program.
    const QString lib = GetProgramFolder() + QStringLiteral("libCrashHandler.so");
    if (!QFileInfo(lib).isFile()) return;
    m_crashLibrary = dlopen(QFile::encodeName(lib).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_crashLibrary) return;
    auto start = reinterpret_cast<StartCrashDoctorFn>(dlsym(m_crashLibrary, "StartCrashDoctor"));
    if (!start) {
        dlclose(m_crashLibrary);
        m_crashLibrary = nullptr;
        return;
    }
    QDir().mkpath(m_folder + QStringLiteral("log"));
    const QDate d = QDate::currentDate();
    const QString log = m_folder + QStringLiteral("log/crash(%1-%2-%3).log")
                                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                                       .arg(d.day(), 2, 10, QLatin1Char('0'));
    m_crashContext = start(reinterpret_cast<const char16_t*>(log.utf16()), 0, 0);
}

void CLUMENTIDEApp::InitInstance(const QStringList& arguments) {
    // 3. The program folder first: every step below names files in it.
    m_folder = GetModuleFolder();
    // 1. Crash reporting.
    StartCrashReporting();
    // Zk4Common's slot and ItemPaint's own copy of the table sources both ask
    // the user through the program's prompter.
    static ShellPrompter prompter;
    SetHostPrompter(&prompter);
    SetItemPaintHostPrompter(&prompter);
    // The Tools menu's Word and Excel rows.
    RegisterOfficeToolCommands();
    // The Settings menu's notice and score-board rows.
    RegisterOverlayEditorCommands();
    // 27. Sensor items read the cards through the program's detector.
    IRSetEnviInfoFun(&lt::output::EnviInfoHostFunction);
    // 4. The preview layout; without the file there are no previews.
    lt::screentools::LoadPreviewConfig();
    // 5. The log folder.
    if (!m_folder.isEmpty()) QDir().mkpath(m_folder + QStringLiteral("log"));

    // 6-9. Settings and the single-instance test under the start mutex.
    StartMutex mutex;
    auto config = std::make_unique<CZk4Config>();
    config->Init(m_folder + QStringLiteral("LUMENTIDE.cfg"));
    CProductNameManager& productNames = ProductNames();
    productNames.LoadFromFile(FindShippedFile(QStringLiteral("data/ProductName.dat")));
    auto locks = std::make_unique<InstanceLocks>();
    const QString programPath = m_folder + QStringLiteral("LUMENTIDE.exe");
    if (config->IsRebooting()) {
        config->SetIsRebooting(0);
        locks->DeferAll(programPath);
    } else if (!locks->CheckSingleInstance(config->IsAllowMultiApp(), programPath)) {
        // Someone outside the group cannot reach the locks at all: the rights
        // message of step 15 tells them why.
        if (!IsRunAsAdmin())
            MessageByKey(QStringLiteral("IDS_RUNASADMIN"));
        else if (!locks->Refusal().isEmpty())
            fprintf(stderr, "%s\n", qPrintable(locks->Refusal()));
        return;
    }
    m_instanceAllowed = true;
    mutex.Release();

    // 10. "norecover" anywhere, also inside a longer word.
    MainDialogOptions options = ParseCommandLine(arguments);
    // 11. The automatic backup's recovery file and countdown.
    lt::screentools::InitAutoBackup(config->GetBackupInterval());
    // 12, 13.
    if (config->IsUseSendCard()) config->SetUseRcvParam(1);
    QDir().mkpath(m_folder + QStringLiteral("bwv_files"));

    // 14. The language.
    const QString language = SelectLanguage(QString(), config->GetLanguage(), QLocale::system().name());
    productNames.SetLang(language);

    // 15. Rights.
    if (!IsRunAsAdmin()) {
        MessageByKey(QStringLiteral("IDS_RUNASADMIN"));
        return;
    }
    // 16.
    InitChipNames();

    // 17. The start delay shortly after boot.
    if (config->IsWait30s() && UptimeMs() < 120000) RunStartDelay();

    // 19. The graphics probe: the main window runs it as its screen windows
    // open, once it is on screen.
    options.probeGraphics = true;

    // 20. The login gate.
    if (!CheckLoginAtStartup()) return;

    // 21. Temp.
    CleanTempFolder(m_folder);

    // 22. The receiving-card parameters of screen 0.
    if (config->GetScreenCount() > 0) {
        const QString file = config->GetScreenConfigFile(0);
        if (!file.isEmpty() && QFileInfo(file).isFile()) ReceiverParams().LoadFromFile(file, 255);
    }

    // 26. The daemon, from beside the program only; no shell.
    const QString daemon = GetProgramFolder() + QStringLiteral("TideMonitor");
    if (QFileInfo(daemon).isExecutable()) QProcess::startDetached(daemon, {});

    // 28. The application's name is the caption of its message boxes.
    QApplication::setApplicationDisplayName(LoadLangString(QStringLiteral("IDS_LUMENTIDE_NAME")));

    // The old instance of a self-restart lets its locks go when it ends.
    QTimer relock;
    QObject::connect(&relock, &QTimer::timeout, [&] {
        if (locks->TakePending() == 0) relock.stop();
    });
    relock.start(500);

    // 29. The main window, run modally.
    CMainDialog main(*config, options);
    if (!main.EndsAtOnce()) main.exec();
}

void CLUMENTIDEApp::ExitInstance() {
    // A start that another instance refused leaves that instance's files.
    if (m_instanceAllowed && !m_folder.isEmpty()) DeleteTempPictureFiles(m_folder + QStringLiteral("Temp"));
    if (m_crashLibrary) {
        if (auto stop = reinterpret_cast<StopCrashDoctorFn>(dlsym(m_crashLibrary, "StopCrashDoctor")))
            stop(m_crashContext);
    }
    DropCurrentUser();
    CurrentNotice() = nullptr;
    CurrentScore() = nullptr;
    IRSetEnviInfoFun(nullptr);
    lt::output::CEnviInfoDetector::Instance().Clear();
    SetItemPaintHostPrompter(nullptr);
    SetHostPrompter(nullptr);
}

}  // namespace lt::shell
