// The clients centre's transfer tasks: files, folder trees, programs and
// calibration data sent to a logged-on player, each task kept with its player
// and its progress, and a program played once its files are there.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "CenterPlayers.h"
#include "showmodel/PrjExports.h"

namespace walllink {

// Creates and loads the project and packs it into Temp/<named>.tdn of the
// program folder, listing the files the player needs; without the lock, as
// it may take long.
HRESULT PackProject(const QString& project, const GUID& named, std::vector<SPackFileInfo>& pack);

class CCenterTasks {
public:
    explicit CCenterTasks(CCenterPlayers& players) : m_players(players) {}

    HRESULT SendCalibrationData(const GUID* player, const GUID* task, const QString& path);
    HRESULT SendFiles(const GUID* player, const GUID* task, const QStringList& files, const QString& target);
    HRESULT SendDirectory(const GUID* player, const GUID* task, const QString& source, const QString& target);
    HRESULT SendProgram(const GUID* player, const GUID* task, const QString& project, const QString& target,
                        int32_t play);
    HRESULT GetTasks(const GUID* player, std::vector<STranTask*>& list);
    HRESULT PauseTask(const GUID* player, const GUID* task);
    HRESULT ResumeTask(const GUID* player, const GUID* task);
    HRESULT CancelTask(const GUID* player, const GUID* task);
    HRESULT GetTask(const GUID* player, const GUID* task, STranTask* out);

    // Under the players' lock: a logon resumes the player's running tasks,
    // and a task's progress record (task GUID, u32 finished, float fraction)
    // updates it.
    void ResumeAfterLogon(CPlayer& p);
    HRESULT OnProgress(CPlayer& p, const uint8_t* record);

private:
    template <class Start>
    HRESULT StartTask(const GUID* player, STranTask t, Start start);
    template <class Step>
    HRESULT TaskStep(const GUID* player, const GUID* task, Step step, int newState);

    CCenterPlayers& m_players;
};

}  // namespace walllink
