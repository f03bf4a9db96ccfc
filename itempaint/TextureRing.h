// The texture ring of the scrolling texts: a worker fills free textures and
// publishes them as ready; the render thread shows one at a time and hands
// it back once its frames are used up. The shown texture is never on the
// free list, so the worker never writes into it.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "ltplatform/sync/Sync.h"

// The worker's loop until stop is set: while producing, take a free record
// (under lock), fill it (outside the lock) and publish it as ready.
template <class Info, class Fill>
uint32_t RunTextureFiller(lt::CEvent* stop, const std::atomic<bool>& producing, std::mutex& lock,
                          std::deque<Info*>& free, std::deque<Info*>& ready, Fill fill) {
    while (!stop->IsSet()) {
        if (!producing) {
            stop->Wait(1);
            continue;
        }
        Info* info = nullptr;
        {
            std::lock_guard guard(lock);
            if (!free.empty()) {
                info = free.front();
                free.pop_front();
            }
        }
        if (!info) {
            stop->Wait(10);
            continue;
        }
        fill(info);
        std::lock_guard guard(lock);
        ready.push_back(info);
    }
    return 0;
}

// Under the caller's lock: without a shown record, or when it is used up,
// the first ready one becomes the shown one and the old one goes back free.
template <class Info>
void TakeNextReady(Info*& shown, bool usedUp, std::deque<Info*>& free, std::deque<Info*>& ready) {
    if ((!shown || usedUp) && !ready.empty()) {
        if (shown) free.push_back(shown);
        shown = ready.front();
        ready.pop_front();
    }
}
