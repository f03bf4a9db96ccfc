// The flat interface of the engine, its screens, queue and adapters. Every
// export catches what the engine could throw and answers with a status.
#include <cstdlib>
#include <cstring>
#include <new>

#include "ExportGuard.h"
#include "NetAdapters.h"
#include "Nic.h"
#include "SenderState.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using Lock = std::lock_guard<std::recursive_mutex>;

bool ValidStyle(int v) {
    return v >= 0 && v <= 3;
}

// What every picture export checks before it takes a buffer of the screen's
// pool (state lock held): S_OK with screen and buffer, or the status to return.
int32_t TakeBuffer(SSenderState& state, int number, int blockFlag, CScreen*& screen,
                   std::unique_ptr<CSendBuf>& buffer) {
    if (!state.communicator) return lt::E_NICNOTINIT;
    screen = state.FindScreen(number);
    if (!screen) return lt::E_INVALIDSCREEN;
    if (state.blockFlags.load() & blockFlag) return S_FALSE;
    if (!screen->m_pool) return lt::E_NOSCREENBUFPOOL;
    buffer = screen->m_pool->Take();
    return buffer ? S_OK : lt::E_OUTOFMEMORY;
}

int32_t SendPictureOf(int number, const void* pixels, int kind) {
    if (!pixels) return lt::E_PARAM;
    SSenderState& state = SenderState();
    std::unique_lock<std::recursive_mutex> guard(state.lock);
    CScreen* screen = nullptr;
    std::unique_ptr<CSendBuf> buffer;
    const int block = kind == SEND_KIND_PICTURE ? ZK4_BLOCK_PICTURES : ZK4_BLOCK_COEF;
    const int32_t hr = TakeBuffer(state, number, block, screen, buffer);
    if (hr != S_OK) return hr;
    bool frames = false, direct = false;
    {
        // The copy of one picture overlaps the send of the one before: the
        // send step takes the state lock between pictures, never this one.
        // The screen lives while its lock is held (its destructor takes it).
        std::lock_guard<std::mutex> fill(screen->m_fillLock);
        guard.unlock();
        frames = zk4::PrepareRowFrames(*buffer);
        // Frames of a picture taken unchanged are built straight from the
        // caller's pixels (they stay the caller's until this returns): a
        // copy of its own would be read once, by that build.
        direct = frames && screen->FillsUnchanged();
        if (direct)
            buffer->m_hollowMark = 0;
        else
            screen->FillBuffer(*buffer, static_cast<const uint32_t*>(pixels));
    }
    guard.lock();
    CSendBuf* queued = buffer.get();
    if (QueuePicture(state, std::move(buffer), kind) != S_OK || !frames) return S_OK;
    // Its row frames are built here, once it is queued: the send thread
    // starts on the first ones while the rest are written, so the picture
    // reaches the wire without waiting for all of them. Marked under the
    // state lock, before the send step can take it.
    zk4::BeginRowFrames(*queued, kind == SEND_KIND_PICTURE ? 0x55 : 0x56);
    guard.unlock();
    zk4::BuildRowFrames(*queued, direct ? static_cast<const uint8_t*>(pixels) : nullptr);
    return S_OK;
}

// Virtual type and connection style: the same checks, one field each.
int32_t SetScreenValue(int number, int value, int CScreen::*field) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    CScreen* screen = state.FindScreen(number);
    if (!screen) return lt::E_INVALIDSCREEN;
    if (!ValidStyle(value)) return lt::E_PARAM;
    std::lock_guard<std::mutex> fill(screen->m_fillLock);
    screen->*field = value;
    return S_OK;
}

}  // namespace

extern "C" {

int32_t Zk4SenderStart(int kind, void* target) {
    return Guarded([&] { return SenderStart(SenderState(), kind, target); });
}

int32_t Zk4SenderStop(void) {
    return Guarded([] { return SenderStop(SenderState()); });
}

int32_t Zk4IsSenderRunning(int kindMask) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    return state.communicator && (kindMask & state.kind) ? S_OK : E_FAIL;
}

int32_t Zk4SetCallBackFun(Zk4SenderEventCallback callback) {
    SenderState().SetCallback(callback);
    return S_OK;
}

int32_t Zk4SetBlockFlags(int flags) {
    return Guarded([&] { return SetBlockFlags(SenderState(), flags); });
}

int32_t Zk4GetBlockFlags(int* flags) {
    if (!flags) return lt::E_PARAM;
    *flags = SenderState().blockFlags.load();
    return S_OK;
}

int32_t Zk4ReleaseBuffer(void* buffer) {
    // Buffers handed to callers are allocated with malloc.
    std::free(buffer);
    return S_OK;
}

int32_t Zk4SetRectSignal(int, int, int, int) {
    return S_OK;
}

int32_t Zk4SetSendingCardTypeVersion(int type, int version, int third) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    state.sendingCardType = type;
    state.sendingCardVersion = version;
    state.sendingCardThird = third;
    return S_OK;
}

int32_t Zk4CreateScreen(int number, int width, int height, int reserved, int virtualType,
                        int connectionStyle) {
    if (number < 1 || number > 256) return lt::E_INVALIDNUMBER;
    if (!ValidStyle(connectionStyle) || !ValidStyle(virtualType)) return lt::E_PARAM;
    if (reserved != 0) return lt::E_NOIMPLEMENT;
    if (unsigned(width) > unsigned(CScreen::kMaxSide) || unsigned(height) > unsigned(CScreen::kMaxSide))
        return lt::E_PARAM;
    // Both sides may be legal while the picture would be terabytes.
    if (uint64_t(width) * uint64_t(height) > CScreen::kMaxPixels) return lt::E_PARAM;
    return Guarded([&] {
        SSenderState& state = SenderState();
        Lock guard(state.lock);
        if (state.FindScreen(number)) return lt::E_SCREENEXISTS;
        state.screens.push_back(
            std::make_unique<CScreen>(number, width, height, virtualType, connectionStyle));
        return S_OK;
    });
}

int32_t Zk4DestroyScreen(int number) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    for (auto it = state.screens.begin(); it != state.screens.end(); ++it) {
        if ((*it)->m_number == number) {
            state.screens.erase(it);
            return S_OK;
        }
    }
    return lt::E_INVALIDSCREEN;
}

int32_t Zk4DestroyAllScreen(void) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    state.screens.clear();
    return S_OK;
}

int32_t Zk4GetScreenCount(int* count) {
    if (!count) return lt::E_PARAM;
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    *count = int(state.screens.size());
    return S_OK;
}

int32_t Zk4GetScreenInfo(int number, int* width, int* height, int* reserved) {
    if (!width || !height || !reserved) return lt::E_PARAM;
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    CScreen* screen = state.FindScreen(number);
    if (!screen) return lt::E_INVALIDSCREEN;
    *width = screen->m_width;
    *height = screen->m_height;
    *reserved = screen->m_reserved;
    return S_OK;
}

int32_t Zk4GetScreenNumber(int index, int* number) {
    if (!number) return lt::E_PARAM;
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    if (unsigned(index) >= state.screens.size()) return lt::E_INVALIDINDEX;
    *number = state.screens[size_t(index)]->m_number;
    return S_OK;
}

int32_t Zk4SetScreenVirtualType(int number, int type) {
    return SetScreenValue(number, type, &CScreen::m_virtualType);
}

int32_t Zk4SetScreenConnectionStyle(int number, int style) {
    return SetScreenValue(number, style, &CScreen::m_connectionStyle);
}

int32_t Zk4SetScreenHollow(int number, int flag, const void* lines) {
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        Lock guard(state.lock);
        CScreen* screen = state.FindScreen(number);
        if (!screen) return lt::E_INVALIDSCREEN;
        // Copied now: the caller's object may change or go once this returns.
        std::vector<SLine> copy;
        if (lines) copy = static_cast<const CAllotypeSenderRegion*>(lines)->Lines();
        std::lock_guard<std::mutex> fill(screen->m_fillLock);
        screen->m_hollowLines.swap(copy);
        screen->m_hollowFlag = flag;
        return S_OK;
    });
}

int32_t Zk4SendScreenPicture(int number, const void* pixels) {
    return Guarded([&] { return SendPictureOf(number, pixels, SEND_KIND_PICTURE); });
}

int32_t Zk4SendScreenCorrectCoef(int number, const void* pixels) {
    return Guarded([&] { return SendPictureOf(number, pixels, SEND_KIND_COEF); });
}

int32_t Zk4SendScreenBlackPicture(int number) {
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        Lock guard(state.lock);
        CScreen* screen = nullptr;
        std::unique_ptr<CSendBuf> buffer;
        const int32_t hr = TakeBuffer(state, number, ZK4_BLOCK_PICTURES, screen, buffer);
        if (hr != S_OK) return hr;
        std::memset(buffer->m_pixels.get(), 0, size_t(screen->m_width) * size_t(screen->m_height) * 4);
        QueuePicture(state, std::move(buffer), SEND_KIND_PICTURE);
        return S_OK;
    });
}

int32_t Zk4SendControlPack(const void* packet, int length, int port) {
    if (!packet || length <= 0) return lt::E_PARAM;
    return Guarded([&] {
        return QueueControl(SenderState(),
                            std::make_unique<CSendControl>(packet, size_t(length), uint8_t(port)));
    });
}

int32_t Zk4SendRTCSetting(const void* packet, int length, int port) {
    if (!packet || length <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (LT_FAILED(section.Status())) return section.Status();
        CSendControl entry(packet, size_t(length), uint8_t(port));
        return section.Link()->SendControl(entry, 1);
    });
}

int32_t Zk4SendDelayPacket(int byteCount, int queued) {
    if (byteCount <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        Lock guard(state.lock);
        if (!state.communicator) return lt::E_NICNOTINIT;
        if (queued) {
            // Without a send thread (stopping) nothing would take it, and a
            // stop drains the queue: nothing may join it then.
            if (!state.sendThread) return lt::E_SENDTHREADNOTSTART;
            state.queue.Put(std::make_unique<CDelayPacket>(uint32_t(byteCount)));
            return S_OK;
        }
        return state.communicator->SendDelayPacket(CDelayPacket(uint32_t(byteCount)));
    });
}

int32_t Zk4ClearSendCache(void) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    state.queue.Remove(-1);
    return S_OK;
}

int32_t Zk4GetNetAdapterCount(int* count) {
    return Guarded([&] { return RebuildAdapterList(count); });
}

int32_t Zk4GetNetAdapterInfo(int index, char* name, int, char* description, int) {
    return Guarded([&] { return GetAdapterInfo(index, name, description); });
}

}  // extern "C"
