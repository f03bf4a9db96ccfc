// The writer's pages, queued per card and written by a thread of its own
// that serves the cards in turn and spaces the traffic out with filler.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Messages.h"
#include "StorageImage.h"
#include "ltplatform/sync/Sync.h"
#include "zk4common/UserThread.h"

class QObject;

namespace lt::storage {

// A page whose writes have failed for this long is given up, and with it the
// card's later pages (a send path that keeps failing: adapter or link gone).
constexpr int64_t kPageGiveUpMs = 3000;

struct SendStorageData {
    uint8_t port = 0;
    int32_t card = 0;
    int32_t page = 0;
    uint32_t length = 0;
    uint8_t data[kMaxPageBytes] = {};
};

struct CSendStorageDataCache {
    explicit CSendStorageDataCache(int32_t index) : card(index) {}

    HRESULT lastStatus = S_OK;
    const int32_t card;
    // Sender thread alone (read without a lock by the end checks).
    std::atomic<SendStorageData*> current{nullptr};
    int64_t firstFailTick = 0;
    int64_t lastWriteTick = 0;
    std::atomic<bool> givenUp{false};
    std::mutex lock;
    std::deque<std::unique_ptr<SendStorageData>> waiting;
};

class CStorageSendQueue;

class CThrdStorageSender final : public CUserThread {
public:
    explicit CThrdStorageSender(CStorageSendQueue* queue) : m_queue(queue) {}
    ~CThrdStorageSender() override { End(); }
    uint32_t ThreadProc() override;

private:
    CStorageSendQueue* m_queue;
};

class CStorageSendQueue final : public IStoragePageSink {
public:
    CStorageSendQueue() = default;
    ~CStorageSendQueue();

    // One cache per card index in the card order; the thread starts idle.
    HRESULT Start(const std::vector<int32_t>& cards, QObject* window);
    // Waits until no page is left (written or given up), then ends the thread.
    void Stop();

    // 0xE0830001 for a card the queue does not know (the page is dropped).
    HRESULT QueuePage(uint8_t port, int32_t card, int32_t page, const uint8_t* data,
                      uint32_t length) override;
    void SetFinished(bool finished);
    bool HasPages();

    // Milliseconds the producer sleeps with n pages waiting for one card.
    static uint32_t BackPressureMs(size_t waiting);

private:
    friend class CThrdStorageSender;
    void Pass();
    void ServeCard(CSendStorageDataCache& cache);
    static void SendFiller(int speed);

    std::vector<std::unique_ptr<CSendStorageDataCache>> m_caches;
    std::mutex m_section;
    CEvent m_pagesWaiting{true, false};
    std::unique_ptr<CThrdStorageSender> m_thread;
    std::atomic<bool> m_finished{false};
    QObject* m_window = nullptr;
};

}  // namespace lt::storage
