// Captured sound played back: one audio input (QMediaDevices order) into the
// default output, on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lt/hresult.h"

namespace lt::media {

// The audio inputs' descriptions; empty without a Qt application object.
std::vector<std::string> AudioInputNames();

class AudioLoop {
public:
    AudioLoop();
    ~AudioLoop();
    AudioLoop(const AudioLoop&) = delete;
    AudioLoop& operator=(const AudioLoop&) = delete;
    // E_INVALIDARG for an input that does not exist; E_FAIL when the input
    // or the output cannot be opened.
    HRESULT Start(int32_t input);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace lt::media
