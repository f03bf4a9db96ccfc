// A sending card on the far end of a serial line, written from the card side:
// it acknowledges data frames (0xCC) and answers receiving-card detection
// behind them with reply frames (0xEE), keeps its flash in memory (bits only
// clear until a sector or block is erased), acknowledges flash (0xAA) and
// 0x99 command frames whose checksums are right, answers its own detection,
// and records everything it receives. A function card behind chosen outputs
// answers each function-card write step (0xF4) with an 0xF5 reply asking for
// the next step. On request it withholds or corrupts the answer to chosen
// frames.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lt::test {

struct SimFrame {
    enum Kind { kData, kFlash, kCommand99, kRaw };
    Kind kind = kRaw;
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point at;
};

enum class SimFault {
    kWithhold,      // no acknowledgement and no answer
    kCorruptAck,    // an acknowledgement that does not acknowledge
    kCorruptReply,  // a reply frame whose length field is off by one
    kFlipReadByte   // a flash read answered with one of its data bytes flipped
};

class CSendingCardSimulator {
public:
    static constexpr int kAnswerSize = 114;
    static constexpr uint8_t kFlashErased = 0xFF;

    CSendingCardSimulator();
    ~CSendingCardSimulator();
    CSendingCardSimulator(const CSendingCardSimulator&) = delete;
    CSendingCardSimulator& operator=(const CSendingCardSimulator&) = delete;

    // Opens the card's end of the line and starts answering.
    bool Start(const std::string& devicePath);
    void Stop();

    using CardAnswer = std::array<uint8_t, 114>;
    // Outputs of the card behind which a receiving card answers detection,
    // whatever card index is asked (the answer of DetectAnswerFrame).
    void SetCardOutputs(std::set<int> outputs);
    // Teaches one output a chain of receiving cards: the detection of card i
    // there is answered with the chain's answer i; indexes beyond the chain
    // (all of them for an empty chain) stay silent. The plain outputs above
    // clear every chain.
    void SetCardOutputs(int output, std::vector<CardAnswer> chain);
    // Outputs behind which a function card answers write steps.
    void SetFunctionCardOutputs(std::set<int> outputs);
    // The card's detection answer; byte 1's high nibble is the request's.
    void SetDetectAnswer(const std::array<uint8_t, kAnswerSize>& answer);
    // What the card answers to bytes it cannot frame (raw commands).
    void SetRawReply(std::vector<uint8_t> reply);
    // The next `times` frames that match get the fault (times < 0: all).
    void AddFault(std::function<bool(const SimFrame&)> match, SimFault fault, int times = 1);
    void ClearFaults();

    std::vector<SimFrame> Frames() const;
    std::vector<SimFrame> Frames(SimFrame::Kind kind) const;
    void ClearFrames();
    // Waits until at least `count` frames were received.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;

    // Flash contents of a bank (erased bytes read 0xFF).
    std::vector<uint8_t> ReadFlash(int bank, uint32_t address, size_t length) const;
    void ProgramFlash(int bank, uint32_t address, const std::vector<uint8_t>& data);

    // The receiving card's detection answer frame as this card forwards it.
    static std::vector<uint8_t> DetectAnswerFrame(int output);
    // The frame carrying a chosen answer: its bytes from the frame's byte 13.
    static std::vector<uint8_t> DetectAnswerFrame(const CardAnswer& answer);

private:
    void Run();
    void Parse();
    void Handle(const SimFrame& frame);
    void HandleData(const SimFrame& frame, SimFault* fault);
    void HandleFlash(const SimFrame& frame, SimFault* fault);
    void Handle99(const SimFrame& frame, SimFault* fault);
    bool TakeFault(const SimFrame& frame, SimFault& fault);
    void Send(const std::vector<uint8_t>& bytes);
    // A reply frame (0xEE) carrying an answer frame from an output.
    void SendReply(int output, const std::vector<uint8_t>& answer, SimFault* fault);
    uint8_t* FlashPage(int bank, uint32_t address);

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<uint8_t> m_pending;
    std::chrono::steady_clock::time_point m_pendingSince;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_received;
    std::vector<SimFrame> m_frames;
    struct Rule {
        std::function<bool(const SimFrame&)> match;
        SimFault fault;
        int times;
    };
    std::vector<Rule> m_rules;
    std::set<int> m_outputs;
    std::map<int, std::vector<CardAnswer>> m_chains;
    std::set<int> m_functionCardOutputs;
    std::array<uint8_t, kAnswerSize> m_detectAnswer{};
    std::vector<uint8_t> m_rawReply;
    // (bank << 24 | page address) -> 256 bytes; missing pages are erased.
    std::map<uint32_t, std::array<uint8_t, 256>> m_flash;
};

}  // namespace lt::test
