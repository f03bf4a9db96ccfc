#include "FrameSocket.h"

// net/if.h before the kernel headers, which then leave its definitions alone.
#include <net/if.h>

#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zk4 {

void CTxBatch::SFree::operator()(uint8_t* p) const {
    std::free(p);
}

bool CTxBatch::Allocate() {
    static_assert(kBatchFrames * kSlotBytes % 64 == 0);
    m_slots.reset(static_cast<uint8_t*>(std::aligned_alloc(64, kBatchFrames * kSlotBytes)));
    m_count = 0;
    if (!m_slots) return false;
    for (size_t i = 0; i < kBatchFrames; ++i) {
        m_messages[i] = {};
        m_messages[i].msg_hdr.msg_iov = &m_iov[i];
        m_messages[i].msg_hdr.msg_iovlen = 1;
    }
    return true;
}

void CTxBatch::Release() {
    m_slots.reset();
    m_count = 0;
}

uint8_t* CTxBatch::Slot(size_t n) {
    uint8_t* slot = m_slots.get() + m_count * kSlotBytes;
    m_iov[m_count] = {slot, n};
    ++m_count;
    return slot;
}

void CTxBatch::Refer(const uint8_t* frame, size_t n) {
    m_iov[m_count] = {const_cast<uint8_t*>(frame), n};
    ++m_count;
}

bool HasOwnQueueingDiscipline(int ifindex) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    const timeval wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    struct {
        nlmsghdr header;
        tcmsg tc;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(tcmsg));
    request.header.nlmsg_type = RTM_GETQDISC;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.tc.tcm_family = AF_UNSPEC;
    request.tc.tcm_ifindex = ifindex;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool own = false;
    if (sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) >= 0) {
        // The dump may cover every adapter: read it to its end.
        alignas(nlmsghdr) char reply[32768];
        for (bool done = false; !done;) {
            const ssize_t n = recv(fd, reply, sizeof reply, 0);
            if (n <= 0) break;
            int left = int(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                if (h->nlmsg_type != RTM_NEWQDISC || h->nlmsg_len < NLMSG_LENGTH(sizeof(tcmsg))) continue;
                const auto* tc = static_cast<const tcmsg*>(NLMSG_DATA(h));
                if (tc->tcm_ifindex == ifindex && tc->tcm_parent == TC_H_ROOT && tc->tcm_handle != 0)
                    own = true;
            }
        }
    }
    close(fd);
    return own;
}

bool CFrameSocket::Open(const std::string& device) {
    Close();
    const unsigned index = if_nametoindex(device.c_str());
    if (index == 0) return false;
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Protocol 0: bound for sending, nothing is ever delivered to it.
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = int(index);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    // Frames of the link's own still on their way hold its send buffer: under
    // load they may for a while, and a send waits for room as libpcap's
    // blocking one did, but never without end.
    const timeval roomWait{kRoomWaitMs / 1000, (kRoomWaitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &roomWait, sizeof roomWait);
    m_bypass = false;
    if (!HasOwnQueueingDiscipline(int(index))) {
        const int one = 1;
        m_bypass = setsockopt(fd, SOL_PACKET, PACKET_QDISC_BYPASS, &one, sizeof one) == 0;
    }
    m_fd = fd;
    return true;
}

void CFrameSocket::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_bypass = false;
}

int CFrameSocket::Send(mmsghdr* messages, size_t count, bool wait) {
    for (;;) {
        const int n = sendmmsg(m_fd, messages, unsigned(count), wait ? 0 : MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool IsBatchUnsupported(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

}  // namespace zk4
