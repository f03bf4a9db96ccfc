// The report pipe of the sending card's USB device over libusb-1.0. Needs the
// device itself; nothing here runs in the test suite but the "no device" path.
#include <libusb.h>

#include "ltplatform/serial/UsbSerialPort.h"

namespace lt::serial {
namespace {

constexpr uint16_t kVendorId = 0x0483;
constexpr uint16_t kProductId = 0x5710;

// Holds one libusb context and at most one open handle. The context is made by the first
// successful initialisation and kept across Close and later opens; the handle and the claim last
// from one Open to the next Close. There is no lock in here, so calls have to be serialised by the
// owner, as CUSBSerialPort does with its own.
class CLibusbReportChannel final : public IUsbReportChannel {
public:
    ~CLibusbReportChannel() override {
        // The handle belongs to the context, so it has to be closed before libusb_exit.
        Close();
        if (m_context) libusb_exit(m_context);
    }

    bool Open() override {
        Close();
        if (!m_context && libusb_init(&m_context) != 0) {
            m_context = nullptr;
            return false;
        }
        m_handle = libusb_open_device_with_vid_pid(m_context, kVendorId, kProductId);
        if (!m_handle) return false;
        // With this set, libusb detaches a kernel driver when the interface is claimed and
        // reattaches it on release, so it has to come before the claim.
        libusb_set_auto_detach_kernel_driver(m_handle, 1);
        // The endpoints are looked up first because the claim needs m_interface. On failure
        // m_claimed is still false, so Close skips the release and just closes the handle.
        if (!FindEndpoints() || libusb_claim_interface(m_handle, m_interface) != 0) {
            Close();
            return false;
        }
        m_claimed = true;
        return true;
    }

    void Close() override {
        if (!m_handle) return;
        if (m_claimed) libusb_release_interface(m_handle, m_interface);
        m_claimed = false;
        libusb_close(m_handle);
        m_handle = nullptr;
    }

    bool IsOpen() const override { return m_handle != nullptr; }

    int WriteReport(const uint8_t* report, int length, int timeoutMs) override {
        // libusb takes one non-const pointer for both directions; an OUT transfer only reads from
        // it.
        return Transfer(m_outEndpoint, const_cast<uint8_t*>(report), length, timeoutMs);
    }

    int ReadReport(uint8_t* report, int capacity, int timeoutMs) override {
        return Transfer(m_inEndpoint, report, capacity, timeoutMs);
    }

    // libusb's synchronous transfers leave nothing pending once they return (a
    // timed-out transfer is cancelled inside the call), so aborting pending
    // input or output has nothing left to end.
    bool Request(uint32_t code) override {
        return m_handle && (code == kRequestAbortRead || code == kRequestAbortWrite);
    }

private:
    // Answers the bytes moved, or a failure code. A timeout counts as kTimedOut only when nothing
    // moved: one that strikes after 20 of 64 bytes answers 20.
    int Transfer(uint8_t endpoint, uint8_t* data, int length, int timeoutMs) {
        if (!m_handle) return kFailed;
        int done = 0;
        int r = m_interrupt
                    ? libusb_interrupt_transfer(m_handle, endpoint, data, length, &done, unsigned(timeoutMs))
                    : libusb_bulk_transfer(m_handle, endpoint, data, length, &done, unsigned(timeoutMs));
        if (r == 0) return done;
        if (r == LIBUSB_ERROR_TIMEOUT) return done > 0 ? done : kTimedOut;
        return kFailed;
    }

    // Takes the first interface whose first alternate setting has both an IN and an OUT endpoint
    // of bulk or interrupt type. The members are written only on a match, so a failed search
    // leaves them as they were.
    bool FindEndpoints() {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0) return false;
        bool found = false;
        for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
            const libusb_interface& itf = config->interface[i];
            if (itf.num_altsetting < 1) continue;
            const libusb_interface_descriptor& alt = itf.altsetting[0];
            int in = -1, out = -1;
            bool interrupt = false;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                int type = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
                if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT) continue;
                // The top bit of the address is the direction: 0x81 is IN, 0x01 is OUT. The first
                // endpoint of each direction wins.
                if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
                    if (in < 0) in = ep.bEndpointAddress;
                } else if (out < 0) {
                    out = ep.bEndpointAddress;
                }
                interrupt = interrupt || type == LIBUSB_TRANSFER_TYPE_INTERRUPT;
            }
            if (in >= 0 && out >= 0) {
                m_interface = alt.bInterfaceNumber;
                m_inEndpoint = uint8_t(in);
                m_outEndpoint = uint8_t(out);
                m_interrupt = interrupt;
                found = true;
            }
        }
        // What is needed has been copied out by now. The loops end through found instead of
        // returning, so the descriptor is freed on a match too.
        libusb_free_config_descriptor(config);
        return found;
    }

    libusb_context* m_context = nullptr;
    libusb_device_handle* m_handle = nullptr;
    int m_interface = 0;
    bool m_claimed = false;
    bool m_interrupt = false;
    uint8_t m_inEndpoint = 0;
    uint8_t m_outEndpoint = 0;
};

}  // namespace

std::unique_ptr<IUsbReportChannel> CreateLibusbReportChannel() {
    return std::make_unique<CLibusbReportChannel>();
}

}  // namespace lt::serial
