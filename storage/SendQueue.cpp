#include "SendQueue.h"

#include <algorithm>

#include "LibraryState.h"
#include "StorageWaits.h"
#include "ltplatform/clock/Clock.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::storage {

namespace {

constexpr HRESULT kUnknownCard = HRESULT(0xE0830001);
// Pages a card may have waiting before the producer is slowed down.
constexpr size_t kFreeBacklog = 40;
// The sleep doubles every 16 pages; its exponent stops at 10 (1,024 ms) so
// the shift cannot overflow however far a stalled card falls behind.
constexpr size_t kBacklogStep = 16;
constexpr uint32_t kMaxBackPressureShift = 10;

}  // namespace

uint32_t CThrdStorageSender::ThreadProc() {
    for (;;) {
        const int which = lt::WaitAny({StopEvent(), &m_queue->m_pagesWaiting}, lt::kInfinite);
        if (which != 1) return 0;
        m_queue->Pass();
    }
}

CStorageSendQueue::~CStorageSendQueue() {
    Stop();
}

HRESULT CStorageSendQueue::Start(const std::vector<int32_t>& cards, QObject* window) {
    if (!m_pagesWaiting.IsValid()) return E_FAIL;
    m_window = window;
    m_pagesWaiting.Reset();
    m_finished = false;
    for (int32_t card : cards) m_caches.push_back(std::make_unique<CSendStorageDataCache>(card));
    m_thread = std::make_unique<CThrdStorageSender>(this);
    return LT_FAILED(m_thread->Begin(0)) ? E_FAIL : S_OK;
}

void CStorageSendQueue::Stop() {
    if (!m_thread) return;
    // What was queued is still written; a card whose writes keep failing
    // gives its pages up after a while, so this ends.
    while (HasPages()) Wait(1);
    m_thread->End();
    m_thread.reset();
    for (auto& c : m_caches) delete c->current.exchange(nullptr);
    m_caches.clear();
}

uint32_t CStorageSendQueue::BackPressureMs(size_t waiting) {
    if (waiting <= kFreeBacklog) return 0;
    const size_t shift = std::min<size_t>((waiting - kFreeBacklog) / kBacklogStep, kMaxBackPressureShift);
    return 1u << shift;
}

HRESULT CStorageSendQueue::QueuePage(uint8_t port, int32_t card, int32_t page, const uint8_t* data,
                                     uint32_t length) {
    auto it = std::find_if(m_caches.begin(), m_caches.end(), [&](const auto& c) { return c->card == card; });
    if (it == m_caches.end()) return kUnknownCard;
    CSendStorageDataCache& cache = **it;
    // Behind a page that was given up the card's image is broken anyway.
    if (cache.givenUp) return E_FAIL;
    auto record = std::make_unique<SendStorageData>();
    record->port = port;
    record->card = card;
    record->page = page;
    record->length = std::min(length, kMaxPageBytes);
    std::copy(data, data + record->length, record->data);
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        cache.waiting.push_back(std::move(record));
        waiting = cache.waiting.size();
    }
    m_pagesWaiting.Set();
    if (const uint32_t ms = BackPressureMs(waiting)) Wait(ms);
    return S_OK;
}

void CStorageSendQueue::SetFinished(bool finished) {
    m_finished = finished;
    // A finished queue reports its end once the last page is gone, also
    // when it never had one.
    if (finished) m_pagesWaiting.Set();
}

bool CStorageSendQueue::HasPages() {
    for (auto& c : m_caches) {
        if (c->current.load()) return true;
        std::lock_guard<std::mutex> hold(c->lock);
        if (!c->waiting.empty()) return true;
    }
    return false;
}

void CStorageSendQueue::ServeCard(CSendStorageDataCache& cache) {
    SendStorageData* page = cache.current.load();
    if (!page) {
        std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.waiting.empty()) return;
        page = cache.waiting.front().release();
        cache.waiting.pop_front();
        cache.current = page;
        cache.firstFailTick = cache.lastWriteTick = 0;
    }
    cache.lastStatus = Zk4StroageWritePage(page->port, page->card, page->page, page->data, int(page->length));
    const int64_t now = lt::MonotonicMs();
    if (LT_SUCCEEDED(cache.lastStatus)) {
        cache.current = nullptr;
        delete page;
        cache.lastWriteTick = now;
        return;
    }
    // Written again at the card's next turn, until it has failed for too long.
    if (cache.firstFailTick == 0) cache.firstFailTick = now;
    if (now - cache.firstFailTick < kPageGiveUpMs) return;
    cache.givenUp = true;
    cache.current = nullptr;
    delete page;
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.waiting.clear();
}

void CStorageSendQueue::SendFiller(int speed) {
    switch (speed) {
        case 0:
            Zk4SendDelayPacket(12112, 0);
            break;
        case 1:
            Zk4SendDelayPacket(24224, 0);
            break;
        case 3:
            Wait(1);
            Zk4SendDelayPacket(48448, 0);
            break;
        case 4:
            Zk4SendDelayPacket(48448, 0);
            Wait(2);
            break;
        default:
            Zk4SendDelayPacket(48448, 0);
            break;
    }
}

void CStorageSendQueue::Pass() {
    for (auto& c : m_caches) {
        std::lock_guard<std::mutex> hold(m_section);
        ServeCard(*c);
    }
    SendFiller(SpeedIndex().load(std::memory_order_relaxed));
    if (HasPages() || !m_finished) return;
    m_pagesWaiting.Reset();
    bool givenUp = false;
    for (auto& c : m_caches) givenUp = givenUp || c->givenUp.load();
    MessageBus::Post(m_window, kMsgStorageSendOver, givenUp ? 1 : 0, 0);
}

}  // namespace lt::storage
