// A chain of LED receiving cards on the far end of a veth pair, seen from the
// cards' side: it records every frame that arrives with its arrival time and
// answers command packets as the cards of a chain would (broadcast, source
// 11:22:33:…). Answers come from one handler per packet type (frame byte 12);
// suites add handlers for the commands they exercise.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lt::test {

class CFakeReceivingCard {
public:
    struct SFrame {
        int64_t timeNs;  // CLOCK_MONOTONIC at arrival
        std::vector<uint8_t> bytes;
        uint8_t Type() const { return bytes.size() > 12 ? bytes[12] : 0; }
        // Sent by the engine (source 22:22:33:44:55:66, or 66:55:44:33:22:22
        // for filler), as opposed to the network's own traffic.
        bool FromHost() const;
    };
    // Called on the card's thread for each frame of its packet type.
    using Handler = std::function<void(CFakeReceivingCard& card, const SFrame& frame)>;

    static constexpr uint8_t kDetectCommand = 0x07;
    static constexpr uint8_t kDetectAnswer = 8;
    static constexpr size_t kDetectRecordBytes = 114;

    CFakeReceivingCard();
    ~CFakeReceivingCard();

    // Opens a raw socket on the interface (in the calling thread's network
    // namespace) and starts listening. False with the reason on failure.
    bool Open(const std::string& interfaceName, std::string& error);
    void Close();

    // Number of cards in the chain (default 1) and the card kind each answers
    // in its detection record (byte 1; default 4, a receiving card).
    void SetChain(int cards, uint8_t kind = 4);
    void SetHandler(uint8_t packetType, Handler handler);

    // An answer of card cardIndex: broadcast destination, source
    // 11:22:33:00:<index high>:<index low>, byte 12 the answer type, payload behind.
    bool SendAnswer(int cardIndex, uint8_t answerType, const std::vector<uint8_t>& payload);
    // Any frame as it stands (for frames no card would send).
    bool SendRaw(const std::vector<uint8_t>& frame);

    // Every frame that arrived, in order.
    std::vector<SFrame> Frames();
    // The engine's frames alone, in order; of one packet type.
    std::vector<SFrame> HostFrames();
    std::vector<SFrame> FramesOfType(uint8_t type);
    void ClearFrames();
    // Waits until at least count frames of the engine were recorded.
    bool WaitForHostFrames(size_t count, int timeoutMs);

    // What the cards of one screen would show: the row frames of rowType
    // (0x55 picture, 0x56 coefficients) whose row addresses run from rowBase
    // (16-bit wrap) put back into width x height pixels of 0x00RRGGBB (the
    // latest frame of a row part wins; pixels no frame covered stay 0). False
    // with the reason when a frame is malformed (length, pixel count, bytes
    // 19-20) or a row got no frame at all.
    bool AssemblePicture(uint8_t rowType, uint16_t rowBase, int width, int height,
                         std::vector<uint32_t>& pixels, std::string& why);
    // The same for pictures that leave rows out (hollow screens): rows that
    // never arrived stay 0 and arrived[row] tells which did.
    bool AssemblePicture(uint8_t rowType, uint16_t rowBase, int width, int height,
                         std::vector<uint32_t>& pixels, std::vector<bool>& arrived, std::string& why);

private:
    void Run();
    void AnswerDetection(const SFrame& frame);

    int m_fd = -1;
    int m_ifindex = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<SFrame> m_frames;
    std::map<uint8_t, Handler> m_handlers;
    int m_chain = 1;
    uint8_t m_kind = 4;
};

}  // namespace lt::test
