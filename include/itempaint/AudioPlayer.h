// The background-audio player facade the audio renderer drives, and the one
// factory that makes it: by default the player over the media graph; tests
// may put a fake there.
#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "itempaint_export.h"
#include "lt/hresult.h"

struct SAudioPlayParam {
    QString path;
    int32_t inOffset = 0;    // ms
    int32_t playLength = 0;  // ms
    float volume = 1.0f;     // 1.0 full
};

class ITEMPAINT_EXPORT CAudioPlayer {
public:
    virtual ~CAudioPlayer();
    // E_FAIL until the media players are enabled (after the first renderer
    // was made), else the player's status of opening the file.
    HRESULT Open(const SAudioPlayParam& param);
    virtual HRESULT Start() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetVolume(float volume) = 0;
    // Back to position 0.
    virtual HRESULT Restart() = 0;

protected:
    virtual HRESULT OpenFile(const SAudioPlayParam& param) = 0;
};

// Makes a player (owned by the caller, deleted with delete) or null.
using AudioPlayerFactory = CAudioPlayer* (*)();
// Sets the factory (null: none); returns the previous one. Without a factory
// CreateAudioItemPaint answers 0xE0830004.
ITEMPAINT_EXPORT AudioPlayerFactory SetAudioPlayerFactory(AudioPlayerFactory factory);
