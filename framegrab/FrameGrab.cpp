// The capture card client over the SDK library of the program folder.
#include "framegrab/FrameGrab.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "Yuy2.h"
#include "ltplatform/sa7134capture/Sa7134Capture.h"
#include "zk4common/ModuleFolder.h"

// One opened device, shared by its clients.
class C10MoonsVCDevice {
public:
    // Counts the clients holding this device, changed under g_lock. When it falls to 0 the capture
    // is stopped and the record leaves g_lib.open.
    int refs = 0;
    int index = 0;
    // Points into g_lib.infos, so it is good only while that vector is neither resized nor
    // cleared. Shutdown clears it, which the client destructor allows only once no device is open.
    DEVICE_INFO* info = nullptr;
    uint32_t bufferWidth = 0, bufferHeight = 0;
    std::vector<uint8_t> buffer;
    lt::framegrab::CYuy2Converter converter;
    std::vector<C10MoonsVCDeviceClient*> clients;  // in subscription order
    std::mutex lock;                               // the clients, the buffer and the converter
};

namespace {

// SDK counts and sizes are outside input.
constexpr int kMaxDevices = 256;

// An entry stays null when the library did not load or lacks the name, so calls go through Call or
// follow a null check.
struct SSdk {
    void* lib = nullptr;
#define LT_SDK_ENTRY(name) PFN_##name name = nullptr;
    LT_SDK_ENTRY(VCAInitSdk)
    LT_SDK_ENTRY(VCAGetDevNum)
    LT_SDK_ENTRY(VCAUnInitSdk)
    LT_SDK_ENTRY(VCAOpenDevice)
    LT_SDK_ENTRY(VCACloseDevice)
    LT_SDK_ENTRY(VCASetVidCapColorFormat)
    LT_SDK_ENTRY(VCARegVidCapCallBack)
    LT_SDK_ENTRY(VCARegVidMpegCallBack)
    LT_SDK_ENTRY(VCARegAudCapCallBack)
    LT_SDK_ENTRY(VCARegAudMpegCallBack)
    LT_SDK_ENTRY(VCAEnableVidMpegProcess)
    LT_SDK_ENTRY(VCAEnableAudMpegProcess)
    LT_SDK_ENTRY(VCASetVidFieldFrq)
    LT_SDK_ENTRY(VCASetAudioCardOutOn)
    LT_SDK_ENTRY(VCAStartVideoCapture)
    LT_SDK_ENTRY(VCAStopVideoCapture)
    LT_SDK_ENTRY(VCAGetVidFieldFrq)
    LT_SDK_ENTRY(VCAGetVidCapSize)
    LT_SDK_ENTRY(VCAGetVidDeviceColor)
    LT_SDK_ENTRY(VCASetVidDeviceColor)
    LT_SDK_ENTRY(VCASetVidCapFrameRate)
#undef LT_SDK_ENTRY
};

// The library lock: the SDK, its initialisation, the device records, the
// open devices and every call into the SDK. Renderers make and drop clients
// on the interface, item-updater and render threads.
std::mutex g_lock;

// Shared state behind g_lock. The open list owns the devices, while clients hold plain pointers
// kept good by refs.
struct SLibrary {
    bool sdkTried = false;
    SSdk sdk;
    bool initialised = false;
    int count = 0;
    std::vector<DEVICE_INFO> infos;
    std::vector<std::shared_ptr<C10MoonsVCDevice>> open;

    ~SLibrary();
};
// Defined after g_lock and so destroyed before it, which lets the destructor still take that lock.
SLibrary g_lib;

// Loaded at first use rather than at library load, so that a host (or a
// test) can name the program folder before the library looks into it.
void LoadSdk() {
    if (g_lib.sdkTried) return;
    // Set before the attempt, so a failed load is not repeated for the life of the process.
    g_lib.sdkTried = true;
    const QByteArray path = (GetModuleFolder() + QStringLiteral(LT_CAPTURE_SDK_FILE)).toLocal8Bit();
    SSdk& s = g_lib.sdk;
    // RTLD_NOW makes an unresolved function in the library fail here, not in the middle of a
    // capture.
    s.lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!s.lib) return;
#define LT_SDK_LOOKUP(name) s.name = reinterpret_cast<PFN_##name>(dlsym(s.lib, #name));
    LT_SDK_LOOKUP(VCAInitSdk)
    LT_SDK_LOOKUP(VCAGetDevNum)
    LT_SDK_LOOKUP(VCAUnInitSdk)
    LT_SDK_LOOKUP(VCAOpenDevice)
    LT_SDK_LOOKUP(VCACloseDevice)
    LT_SDK_LOOKUP(VCASetVidCapColorFormat)
    LT_SDK_LOOKUP(VCARegVidCapCallBack)
    LT_SDK_LOOKUP(VCARegVidMpegCallBack)
    LT_SDK_LOOKUP(VCARegAudCapCallBack)
    LT_SDK_LOOKUP(VCARegAudMpegCallBack)
    LT_SDK_LOOKUP(VCAEnableVidMpegProcess)
    LT_SDK_LOOKUP(VCAEnableAudMpegProcess)
    LT_SDK_LOOKUP(VCASetVidFieldFrq)
    LT_SDK_LOOKUP(VCASetAudioCardOutOn)
    LT_SDK_LOOKUP(VCAStartVideoCapture)
    LT_SDK_LOOKUP(VCAStopVideoCapture)
    LT_SDK_LOOKUP(VCAGetVidFieldFrq)
    LT_SDK_LOOKUP(VCAGetVidCapSize)
    LT_SDK_LOOKUP(VCAGetVidDeviceColor)
    LT_SDK_LOOKUP(VCASetVidDeviceColor)
    LT_SDK_LOOKUP(VCASetVidCapFrameRate)
#undef LT_SDK_LOOKUP
}

// Calls an entry point the SDK may lack.
template <class F, class... A>
int Call(F f, A... args) {
    // A missing entry gives 0, which callers read as failure or nothing: no VCAGetDevNum means no
    // devices, no VCAOpenDevice means an open that failed.
    return f ? f(args...) : 0;
}

void Initialise() {
    LoadSdk();
    SSdk& s = g_lib.sdk;
    if (g_lib.initialised || !s.lib || !s.VCAInitSdk) return;
    // A refusal leaves initialised false, so the next caller tries again.
    if (!s.VCAInitSdk()) return;
    g_lib.initialised = true;
    // A count of -1 becomes 0 and 1000 becomes 256, which bounds the allocation and the loop
    // below.
    g_lib.count = std::clamp(Call(s.VCAGetDevNum), 0, kMaxDevices);
    if (g_lib.count == 0) return;
    g_lib.infos.assign(size_t(g_lib.count), DEVICE_INFO{});
    for (int i = 0; i < g_lib.count; ++i) {
        DEVICE_INFO& d = g_lib.infos[size_t(i)];
        d.deviceIndex = uint32_t(i);
        // 2 marks an unknown standard. If the entry is missing or writes nothing, f stays 2 and
        // the record keeps just its index; 0 gives 25 frames a second and 1 gives 30.
        uint32_t f = 2;
        Call(s.VCAGetVidFieldFrq, i, &f);
        if (f >= 2) continue;
        d.fieldFrequency = f;
        d.standardKnown = 1;
        Call(s.VCAGetVidCapSize, i, &d.width, &d.height);
        Call(s.VCAGetVidDeviceColor, i, 0, &d.brightness);
        Call(s.VCAGetVidDeviceColor, i, 2, &d.saturation);
        Call(s.VCAGetVidDeviceColor, i, 1, &d.contrast);
        Call(s.VCAGetVidCapSize, i, &d.width, &d.height);
        d.frameRate = f == 0 ? 25 : 30;
        Call(s.VCASetVidCapFrameRate, i, d.frameRate, 0);
    }
}

void Shutdown() {
    if (!g_lib.initialised) return;
    Call(g_lib.sdk.VCAUnInitSdk);
    g_lib.infos.clear();
    // With the count at 0, Info returns null for every index until the next Initialise.
    g_lib.count = 0;
    g_lib.initialised = false;
}

// The order matters: VCAUnInitSdk lives in the library, so dlclose comes last.
SLibrary::~SLibrary() {
    std::lock_guard lock(g_lock);
    open.clear();
    Shutdown();
    if (sdk.lib) dlclose(sdk.lib);
}

std::shared_ptr<C10MoonsVCDevice> OpenDevice(int n) {
    for (const auto& d : g_lib.open)
        if (d->index == n) return d;
    return nullptr;
}

int MpegFrame(int, const uint8_t*, uint32_t) {
    return 0;
}

// Runs in two steps: the device and its size are taken under g_lock, then the frame is converted
// and handed out under the device's own lock. The shared pointer keeps the device alive between
// the two, even if its last client leaves.
int VideoFrame(int device, const uint8_t* data, uint32_t bytes) {
    std::shared_ptr<C10MoonsVCDevice> dev;
    uint32_t width = 0, height = 0;
    {
        // A frame that meets a client coming or going is dropped rather than
        // waited for: the SDK stops this thread under the same lock.
        std::unique_lock lock(g_lock, std::try_to_lock);
        if (!lock.owns_lock() || device < 0 || device >= g_lib.count) return 0;
        dev = OpenDevice(device);
        if (!dev || !dev->info || dev->info->enabled != 1) return 0;
        width = dev->info->width;
        height = dev->info->height;
    }
    // Only whole frames of the device's size are converted.
    std::lock_guard lock(dev->lock);
    // Input has 2 bytes a pixel and output 4, so a 4 by 2 frame must be exactly 16 bytes and fills
    // 32. A short frame, or a size of 0, is dropped.
    if (!lt::framegrab::ConvertWholeFrame(data, bytes, width, height, dev->buffer, dev->converter)) return 0;
    dev->bufferWidth = width;
    dev->bufferHeight = height;
    // Clients share one buffer that the next frame overwrites, so the pixels hold only during the
    // call. The device lock is held here, so a subscriber must not create or destroy a client of
    // this device from its callback.
    for (C10MoonsVCDeviceClient* client : dev->clients)
        client->VidCapCallBack(int(width), int(height), dev->buffer.data(),
                               static_cast<unsigned long>(dev->buffer.size()));
    return 0;
}

void StartDevice(C10MoonsVCDevice* dev) {
    DEVICE_INFO* info = dev->info;
    // A nonzero openResult means already open; the client destructor sets it back to 0 so that the
    // device can be opened again.
    if (info->openResult != 0) return;
    const SSdk& s = g_lib.sdk;
    const int n = dev->index;
    info->openResult = uint32_t(Call(s.VCAOpenDevice, n, info->openParam));
    if (info->openResult == 0) return;
    Call(s.VCASetVidCapColorFormat, n, 1);
    // The callbacks are registered before capture starts, so the first frame already has a
    // handler.
    Call(s.VCARegVidCapCallBack, n, &VideoFrame);
    Call(s.VCARegVidMpegCallBack, n, &MpegFrame);
    Call(s.VCARegAudCapCallBack, n, VCAAudCapCallBack(nullptr));
    Call(s.VCARegAudMpegCallBack, n, VCAMpegCallBack(nullptr));
    Call(s.VCAEnableVidMpegProcess, n, 0, 0);
    Call(s.VCAEnableAudMpegProcess, n, 0, 0);
    Call(s.VCAEnableVidMpegProcess, n, 0, 0);
    // 0 and 1 pass through and any other value becomes 2, so 7 is sent as 2.
    const int frequency = info->signalStandard == 0 ? 0 : info->signalStandard == 1 ? 1 : 2;
    Call(s.VCASetVidFieldFrq, n, 0, frequency);
    Call(s.VCASetAudioCardOutOn, n);
    Call(s.VCAStartVideoCapture, n, 1, 0, "");
}

DEVICE_INFO* Info(int index) {
    if (index < 0 || index >= g_lib.count) return nullptr;
    return &g_lib.infos[size_t(index)];
}

// Changes the record alone; nothing is sent to the SDK.
void StoreDefaults(DEVICE_INFO* d) {
    if (!d) return;
    d->colorReserved1 = 0;
    d->saturation = 64;
    d->colorReserved2 = 0;
    d->contrast = 68;
    d->brightness = 80;
}

}  // namespace

C10MoonsVCDeviceClient::C10MoonsVCDeviceClient(IVidCapCallbacker* subscriber) : m_subscriber(subscriber) {
    if (!subscriber) return;
    // Asked before the lock is taken, since g_lock is not recursive and the subscriber may call
    // this class's static functions.
    m_deviceIndex = subscriber->GetDeviceIndex();
    std::lock_guard lock(g_lock);
    if (g_lib.open.empty()) Initialise();
    if (m_deviceIndex < 0 || m_deviceIndex >= g_lib.count) return;
    std::shared_ptr<C10MoonsVCDevice> dev = OpenDevice(m_deviceIndex);
    if (dev) {
        ++dev->refs;
    } else {
        dev = std::make_shared<C10MoonsVCDevice>();
        dev->index = m_deviceIndex;
        dev->info = Info(m_deviceIndex);
        StartDevice(dev.get());
        dev->refs = 1;
        g_lib.open.push_back(dev);
    }
    m_device = dev.get();
    // Lock order is g_lock, then the device lock. VideoFrame lets go of the first before taking
    // the second, so the two cannot deadlock. Frames may arrive as soon as this lock is released,
    // so the subscriber must be ready by then.
    std::lock_guard devLock(dev->lock);
    dev->clients.push_back(this);
}

C10MoonsVCDeviceClient::~C10MoonsVCDeviceClient() {
    if (!m_device) return;
    std::lock_guard lock(g_lock);
    {
        // Waits for a frame being delivered; afterwards no callback reaches this client. The block
        // ends before the device can be destroyed, as its mutex must not be held then.
        std::lock_guard devLock(m_device->lock);
        std::erase(m_device->clients, this);
    }
    if (--m_device->refs > 0) return;
    if (DEVICE_INFO* info = m_device->info) {
        Call(g_lib.sdk.VCAStopVideoCapture, m_device->index);
        Call(g_lib.sdk.VCACloseDevice, m_device->index);
        info->openResult = 0;
    }
    std::erase_if(g_lib.open, [&](const auto& d) { return d.get() == m_device; });
    m_device = nullptr;
    // The next use reads the records from the SDK afresh, so values stored in them do not outlast
    // the last open device.
    if (g_lib.open.empty()) Shutdown();
}

long C10MoonsVCDeviceClient::VidCapCallBack(int width, int height, uint8_t* pixels, unsigned long bytes) {
    return m_subscriber ? m_subscriber->OnVideoFrame(width, height, pixels, bytes) : 0;
}

int C10MoonsVCDeviceClient::GetDeviceCount() {
    std::lock_guard lock(g_lock);
    Initialise();
    return g_lib.count;
}

DEVICE_INFO* C10MoonsVCDeviceClient::GetDeviceInfo(int index) {
    std::lock_guard lock(g_lock);
    Initialise();
    return Info(index);
}

DEVICE_INFO* C10MoonsVCDeviceClient::GetDeviceInfo() {
    return m_device ? m_device->info : nullptr;
}

int C10MoonsVCDeviceClient::UpdateVidDeviceColor(int kind, unsigned long value) {
    if (!m_device || !m_device->info) return 0;
    std::lock_guard lock(g_lock);
    DEVICE_INFO* d = m_device->info;
    // The numbers match those Initialise reads with. Another kind changes nothing, yet the result
    // is still 1.
    uint32_t* field = kind == 0   ? &d->brightness
                      : kind == 1 ? &d->contrast
                      : kind == 2 ? &d->saturation
                                  : nullptr;
    if (field) {
        *field = uint32_t(value);
        Call(g_lib.sdk.VCASetVidDeviceColor, m_device->index, kind, uint32_t(value));
    }
    return 1;
}

int C10MoonsVCDeviceClient::UpdateVidCapFrameRate(unsigned long value) {
    if (!m_device || !m_device->info) return 0;
    std::lock_guard lock(g_lock);
    m_device->info->frameRate = uint32_t(value);
    Call(g_lib.sdk.VCASetVidCapFrameRate, m_device->index, uint32_t(value), 0);
    return 1;
}

void C10MoonsVCDeviceClient::ResetDefault() {
    std::lock_guard lock(g_lock);
    StoreDefaults(m_device ? m_device->info : nullptr);
}

void C10MoonsVCDeviceClient::ResetDefault(int index) {
    std::lock_guard lock(g_lock);
    StoreDefaults(Info(index));
}

// Works without an open device and writes only the record, unlike the two update methods, which
// also call the SDK.
int C10MoonsVCDeviceClient::SetDeviceValue(int index, int field, unsigned long value) {
    std::lock_guard lock(g_lock);
    Initialise();
    DEVICE_INFO* d = Info(index);
    if (!d) return 0;
    // The order sets the field numbers: 0 to 2 are the colour kinds and 3 is the frame rate.
    // Values are cut to 32 bits, so 4294967297 is stored as 1.
    uint32_t* const fields[4] = {&d->brightness, &d->contrast, &d->saturation, &d->frameRate};
    if (field < 0 || field >= 4) return 0;
    *fields[field] = uint32_t(value);
    return 1;
}
