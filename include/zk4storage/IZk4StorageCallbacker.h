// What the storage recorder asks of the main program: recording mode, the
// recorded screen with its window and program, the settings and the language
// file. No base and no reference count: the main program owns the object and
// the recorder keeps the pointer only for the length of a call.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"

class CScrnInfo;
class CZk4Config;
class QWidget;
class QWindow;
struct IProgram;

class IZk4StorageCallbacker {
public:
    // The main program's own output stops; 1 when it already records.
    virtual int32_t EnterRecordMode() = 0;
    // Normal output again; 1 when it was not recording.
    virtual int32_t LeaveRecordMode() = 0;
    // The recording dialog while it exists, null when it goes.
    virtual void SetRecordWnd(QWidget* dialog) = 0;
    virtual QWidget* GetRecordWnd() = 0;
    // The recorded screen's window, null when it has none; 0xE0830002 for a
    // null out pointer.
    virtual HRESULT GetScreenWnd(QWindow** window) = 0;
    // The recorded screen's program with a reference added, null when none.
    virtual HRESULT GetProgram(IProgram** program) = 0;
    // The recorded screen's record; it stays the main program's.
    virtual HRESULT GetScreenInfo(CScrnInfo** info) = 0;
    // Feeds the wall through the network adapter (1) or not, and restarts
    // the sending engine; the restart's status.
    virtual HRESULT SetUseNetCard(int32_t on) = 0;
    // Any thread (the recorder's render thread): a frame of one screen to the
    // cards, and into that screen's window unless it is the recorded one.
    virtual HRESULT ShowScreenFrame(int32_t screen, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                                    int32_t durationMs) = 0;
    // Nonzero when the recorded screen has receiving cards.
    virtual int32_t HasRcvCards() = 0;
    virtual CZk4Config* GetConfig() = 0;
    virtual QString GetLanguagePath() = 0;
    // Milliseconds.
    virtual float GetFrameInterval() = 0;
    // The port byte of every storage command.
    virtual uint8_t GetRecordFlag() = 0;

protected:
    virtual ~IZk4StorageCallbacker() = default;
};
