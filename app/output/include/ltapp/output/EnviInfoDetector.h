// The sensor readings of the cards that sensor items show: one entry per
// source some renderer subscribed to, asked for a new reading one source at a
// time from the main window's timer, and filled from the cards' answers.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "itempaint/IItemPaint.h"
#include "lt/hresult.h"

namespace lt::output {

// Source kinds of an entry.
constexpr uint32_t kEnviFunctionCard = 0;
constexpr uint32_t kEnviReceivingCard = 1;

class CEnviInfoDetector {
public:
    // The one of the process.
    static CEnviInfoDetector& Instance();

    // The host function's body: subscribe, unsubscribe (data the renderer)
    // or read (data an SEnviInfo).
    HRESULT GetEnviInfo(uint32_t source, uint32_t kind, int32_t command, void* data);
    // Asks the source after the last one asked, while the engine runs and no
    // dialog has taken the engine's answers. UI thread.
    void PollNext();
    // A multi-function card's status block arrived (the function-card answer
    // buffer holds it).
    HRESULT OnFunCardData();
    // A receiving card's answer record; ignored unless one is awaited.
    HRESULT OnRcvCardData(const uint8_t* record, size_t length);

    // Drops every entry (the program's end; tests).
    void Clear();
    size_t EntryCount();

private:
    struct SEntry {
        SEnviInfo info;
        std::vector<intptr_t> subscribers;
    };
    SEntry* Find(uint32_t kind, uint32_t source);
    SEntry* Current();

    std::mutex m_lock;
    std::vector<SEntry> m_entries;
    int32_t m_currentKind = -1;
    int32_t m_currentSource = -1;
    // 1 a receiving card's answer, 0 a function card's, -1 none.
    int32_t m_awaited = -1;
};

// The function registered with IRSetEnviInfoFun.
HRESULT EnviInfoHostFunction(int32_t command, uint32_t sourceKind, uint32_t sourceId, void* data);

}  // namespace lt::output
