// Parameter handles of the flat interface: the engine's own receiving-card
// parameter sets and sending-card blocks, handed out as opaque pointers.
#include <QString>
#include <memory>
#include <new>

#include "ExportGuard.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;

CHWParamReceiver* Rcv(void* handle) {
    return static_cast<CHWParamReceiver*>(handle);
}
CHWParamSendingCard* SC(void* handle) {
    return static_cast<CHWParamSendingCard*>(handle);
}

}  // namespace

extern "C" {

int32_t Zk4RcvParam_Create(void** handle) {
    if (!handle) return lt::E_PARAM;
    return Guarded([&] {
        *handle = new CHWParamReceiver();
        return S_OK;
    });
}

int32_t Zk4RcvParam_Load(const char16_t* path, void** handle) {
    if (!path || !handle) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        auto set = std::make_unique<CHWParamReceiver>();
        HRESULT hr = set->LoadFromFile(QString::fromUtf16(path));
        if (LT_FAILED(hr)) return hr;
        *handle = set.release();
        return S_OK;
    });
}

int32_t Zk4RcvParam_Clone(void* handle, void** copy) {
    if (!handle || !copy) return lt::E_PARAM;
    return Guarded([&] {
        CHWParamReceiver* source = Rcv(handle);
        CZk4LockGuard guard(source);
        *copy = new CHWParamReceiver(*source);
        return S_OK;
    });
}

int32_t Zk4RcvParam_SaveToBuffer(void* handle, void* buffer, int length) {
    if (!handle || !buffer || length <= 0) return lt::E_PARAM;
    return Guarded(
        [&] { return Rcv(handle)->SaveToBuffer(static_cast<uint8_t*>(buffer), uint32_t(length)); });
}

int32_t Zk4RcvParam_LoadFromBuffer(void* handle, const void* buffer, int length) {
    if (!handle || !buffer || length <= 0) return lt::E_PARAM;
    return Guarded(
        [&] { return Rcv(handle)->LoadFromBuffer(static_cast<const uint8_t*>(buffer), uint32_t(length)); });
}

int32_t Zk4RcvParam_GetSaveNeedBufLen(void* handle, int* length) {
    if (!handle || !length) return lt::E_PARAM;
    return Guarded([&] {
        CZk4LockGuard guard(Rcv(handle));
        *length = Rcv(handle)->GetFileLength();
        return S_OK;
    });
}

int32_t Zk4RcvParam_GetCardCount(void* handle, int* count) {
    if (!handle || !count) return lt::E_PARAM;
    return Guarded([&] {
        CZk4LockGuard guard(Rcv(handle));
        *count = Rcv(handle)->GetRcvLayOut()->GetValidCount();
        return S_OK;
    });
}

int32_t Zk4RcvParam_Release(void* handle) {
    if (!handle) return S_FALSE;
    delete Rcv(handle);
    return S_OK;
}

int32_t Zk4SCParam_Create(void** handle) {
    if (!handle) return lt::E_PARAM;
    return Guarded([&] {
        *handle = new CHWParamSendingCard();
        return S_OK;
    });
}

int32_t Zk4SCParam_Clone(void* handle, void** copy) {
    if (!handle || !copy) return lt::E_PARAM;
    return Guarded([&] {
        *copy = new CHWParamSendingCard(*SC(handle));
        return S_OK;
    });
}

int32_t Zk4SCParam_SaveToBuffer(void* handle, void* buffer, int length) {
    if (!handle || !buffer || length <= 0) return lt::E_PARAM;
    return Guarded([&] { return SC(handle)->SaveToBuffer(static_cast<uint8_t*>(buffer), length); });
}

int32_t Zk4SCParam_LoadFromBuffer(void* handle, const void* buffer, int length) {
    if (!handle || !buffer || length <= 0) return lt::E_PARAM;
    return Guarded([&] { return SC(handle)->LoadFromBuffer(static_cast<const uint8_t*>(buffer), length); });
}

int32_t Zk4SCParam_GetSaveNeedBufLen(void* handle, int* length) {
    if (!handle || !length) return lt::E_PARAM;
    *length = SC(handle)->GetNeedSaveBufLen();
    return S_OK;
}

int32_t Zk4SCParam_Release(void* handle) {
    if (!handle) return S_FALSE;
    delete SC(handle);
    return S_OK;
}

}  // extern "C"
