// What the main window does before its tools work on the receiving cards of
// one screen: the sending path checked, the port chosen, the cards'
// parameters read and the cards detected one by one into a screen record;
// the checks of a program before it is recorded; the search for the adapter
// that reaches the cards. One object, owned by the main window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "lt/hresult.h"

class CScrnInfo;
class CZk4Config;
struct IProgram;

namespace lt::shell {

class CMainDialog;

// Runs a blocking card operation on a worker while the interface thread
// keeps turning its events.
HRESULT RunAside(const std::function<HRESULT()>& work);

// Detects receiving card index on port and adds its record to screen; the
// detection status.
HRESULT DetectCardInto(CScrnInfo& screen, int32_t index, int32_t port);

class CCardOperations {
public:
    // How the user is asked; empty ones use the program's dialogs (the
    // access-code prompt, the port dialog for the sending card's model, the
    // screen choice).
    struct SAsk {
        std::function<bool(QString& entered)> code;
        std::function<bool(uint8_t model, int32_t& port)> port;
        std::function<int32_t(int32_t count)> screen;  // the chosen screen, 0 when cancelled
    };

    CCardOperations(CMainDialog& main, CZk4Config& config);

    void SetAsk(SAsk ask) { m_ask = std::move(ask); }
    bool AskCode(QString& entered);

    bool PrepareCalibration(CScrnInfo& screen, bool chroma);
    // The calibration callback's record filled with cards (remote commands).
    bool FillCalibrationScrnInfo();
    static bool IsProgramRecordable(IProgram* program);
    bool PrepareStorageRecording(CScrnInfo& screen, bool checkProgram);
    bool AskModuleSettingAccess(int32_t& port);
    HRESULT FindNetAdapter(int32_t* index, const QStringList& descriptions, const QStringList& names);

    // The common steps. False when the user declined.
    bool AskRcvParam();
    // Yes turns the adapter on and restarts the engine.
    bool AskNetAdapter(const char* key);
    // 0 on Ethernet, else the port dialog's choice; false when cancelled.
    bool ChoosePort(int32_t& port);
    // The engine's queue emptied, the engine stopped, its screens destroyed.
    static void StopSender();

private:
    CMainDialog& m_main;
    CZk4Config& m_config;
    SAsk m_ask;
};

}  // namespace lt::shell
