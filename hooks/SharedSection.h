// The hook state every process of one user on one display sees: 21 words in
// POSIX shared memory, all 0 when first made.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace wisphooks {

enum Word : int {
    kServerWindow = 0,
    kKeyboardWindow,
    kMouseWindow,
    kUpdateMessage,
    kCopyRectMessage,
    kMouseMessage,
    kMouseReportMessage,
    kKeyboardReportMessage,
    kCallWndProcHook,
    kGetMessageHook,
    kMsgFilterHook,
    kKeyboardFilterHook,
    kMouseFilterHook,
    kKeyboardLLReportHook,
    kMouseLLReportHook,
    kKeyboardReportHook,
    kMouseReportHook,
    kMouseShowHook,
    kMouseShowValue,
    kLastMouseTime,
    kLastIdleQuery,
    kWordCount
};

// A hook word holds the id of the process whose event thread runs the hook:
// only that process removes it, and a word whose process is gone is cleared.
class SharedSection {
public:
    // The segment of this user and display; a process of its own words when
    // it cannot be opened safely (its errors are logged).
    void Open(const std::string& display);
    void Close();

    uint32_t Get(Word w) const { return Ref(w).load(std::memory_order_acquire); }
    void Set(Word w, uint32_t v) { Ref(w).store(v, std::memory_order_release); }
    bool Shared() const { return m_words != m_local; }

    // Clears the hook words of processes that no longer run (and the server
    // window of window hooks whose process is gone), or of this process.
    void ClearHooksOf(bool (*gone)(uint32_t pid));

    // The segment's name for a display: one per user and display.
    static std::string NameFor(const std::string& display, unsigned uid);

private:
    std::atomic_ref<uint32_t> Ref(Word w) const { return std::atomic_ref<uint32_t>(m_words[w]); }

    uint32_t m_local[kWordCount] = {};
    uint32_t* m_words = m_local;
};

SharedSection& Section();

}  // namespace wisphooks
