// The sending-card exports: each runs its link operation as an exclusive
// section on a started serial engine; Zk4DetectSendingCard needs no engine.
#include <cstring>
#include <new>

#include "Com.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "zk4sender/Zk4SendingCard.h"

namespace {

// What an export checks before it runs, in the order it checks.
enum class Checks {
    EngineThenSerial,  // 0xE0830209, then E_FAIL for another link
    SerialThenEngine,  // E_FAIL for another link, then 0xE0830209
    EngineOnly,        // 0xE0830209; the Ethernet link answers 0xE0830005
};

// Final argument values of event 10 for a flash read; they are raised from RunSendingCommand when
// its flashRead flag is set, which Zk4ReadSendingFlash alone does.
constexpr intptr_t kReadSucceeded = 0x1000000;
constexpr intptr_t kReadFailed = 0x2000000;

// Takes a snapshot of the engine state, picks the refusal code in the order the caller asked for,
// then runs op on the link inside an exclusive section. Exceptions thrown in the try block become
// status codes, because they must not cross the extern "C" boundary into the caller.
template <class Op>
int32_t RunSendingCommand(Checks checks, Op&& op, bool flashRead = false) {
    SSenderState& state = SenderState();
    try {
        bool started, serial;
        {
            // The lock covers just this snapshot and is released before the section is entered, so
            // the section's own Status is checked again before the link is used.
            std::lock_guard<std::recursive_mutex> guard(state.lock);
            started = state.communicator != nullptr;
            serial = started && state.kind == ZK4_LINK_SERIAL;
        }
        HRESULT refused = S_OK;
        switch (checks) {
            case Checks::EngineThenSerial:
                // Stopped engine: E_NICNOTINIT. Engine started on another link kind: E_FAIL.
                // Callers can tell the two apart here, which SerialThenEngine does not allow,
                // since it gives E_FAIL for both.
                refused = !started ? lt::E_NICNOTINIT : !serial ? E_FAIL : S_OK;
                break;
            case Checks::SerialThenEngine:
                // A stopped engine has no serial link either: E_FAIL comes first.
                refused = !serial ? E_FAIL : S_OK;
                break;
            case Checks::EngineOnly:
                // The Ethernet link has none of these operations: it is not
                // entered, so the exclusive flags stay as they are.
                refused = !started ? lt::E_NICNOTINIT : !serial ? lt::E_UNSUPPORT : S_OK;
                break;
        }
        // A flash read refused because the engine is stopped still raises its failure event, so a
        // listener waiting for the end of the read gets one.
        if (flashRead && refused == lt::E_NICNOTINIT) state.RaiseEvent(10, kReadFailed, 0);
        if (LT_FAILED(refused)) return refused;
        HRESULT hr;
        {
            // The inner braces end the section before the closing event below, so that event is
            // raised after exclusive use of the link is over.
            CExclusiveSection section(state);
            if (LT_FAILED(section.Status())) {
                if (flashRead) state.RaiseEvent(10, kReadFailed, 0);
                return section.Status();
            }
            // Link() is dereferenced only after Status() has reported success.
            hr = op(*section.Link());
        }
        if (flashRead) state.RaiseEvent(10, LT_SUCCEEDED(hr) ? kReadSucceeded : kReadFailed, 0);
        return hr;
    } catch (const std::bad_alloc&) {
        // Reachable from the operations themselves: Send0x99, for one, builds its frame in a
        // vector.
        return lt::E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// A null pointer stays null, so the link operations can still reject it with their own argument
// checks.
const uint8_t* Bytes(const void* p) {
    return static_cast<const uint8_t*>(p);
}

}  // namespace

extern "C" {

// port is both input and output: a value below 1 asks for a search, and the number found is stored
// only when a card has answered correctly. On failure both *port and answer keep their old
// contents.
int32_t Zk4DetectSendingCard(int* port, uint8_t target, void* answer, int length) {
    if (!port || !answer || length < CCOM::kDetectAnswerBytes) return lt::E_PARAM;
    try {
        int number = *port;
        if (number < 1) number = lt::serial::FindSendingCardComPort();
        if (number < 1) return E_FAIL;
        // The port object follows from the number, whether the caller gave it or the search found
        // it: the USB number selects the USB port, any other the normal one.
        lt::ComPtr<ISerialPort> serial = lt::ComPtr<ISerialPort>::Adopt(
            number == lt::serial::kUsbPortNumber ? lt::serial::GetUSBSerialPort()
                                                 : lt::serial::GetNormalSerialPort());
        if (!serial->Open(number, 115200, lt::serial::kParityNone, 8, lt::serial::kStopOne,
                          lt::serial::kFlowNone))
            return E_FAIL;
        // Old input has to go before the request is sent, since the check below expects the answer
        // to begin at the first byte read.
        serial->PurgeRx();
        // The detect frame carries the target's low nibble and no checksum.
        uint8_t frame[CCOM::kFlashFrameBytes] = {};
        frame[0] = 0xAA;
        frame[1] = 0x44;
        // Target 3 gives 0x30. The answer carries the target in the same place, the high nibble of
        // byte 1.
        frame[2] = uint8_t(target << 4);
        if (!serial->IsReady()) {
            serial->Close();
            return E_FAIL;
        }
        serial->Write(frame, sizeof frame);
        // One fixed wait followed by a single read: an answer that comes later counts as no card.
        zk4serial::Wait(800);
        if (!serial->IsReady()) {
            serial->Close();
            return E_FAIL;
        }
        uint8_t reply[2054];
        const int n = serial->Read(reply, sizeof reply);
        // The whole target is compared, so a target above 15 never matches.
        if (n < CCOM::kDetectAnswerBytes || reply[0] != 0xAA || (reply[1] >> 4) != target) return E_FAIL;
        // The OR is zero only when all four bytes are zero.
        const bool noColourTemp = (reply[43] | reply[44] | reply[45] | reply[46]) == 0;
        // Both forms of "not set" become one: bytes 43 to 46 are 0xFF and 47 to 48 are zero, so a
        // caller has a single pattern to test for. A 0xFF in byte 47 overrides whatever bytes 43
        // to 46 held.
        if (noColourTemp || reply[47] == 0xFF) {
            std::memset(reply + 43, 0xFF, 4);
            reply[47] = reply[48] = 0;
        }
        *port = number;
        std::memcpy(answer, reply, CCOM::kDetectAnswerBytes);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

int32_t Zk4SetSendingCardParam(IProgressWatcher* watcher, int bank, const void* block, int length) {
    return RunSendingCommand(Checks::EngineThenSerial, [&](ICommunicator& link) {
        return link.SetSendingCardParam(watcher, bank, Bytes(block), length);
    });
}

// The closing true turns on the event 10 reports, so success or failure is raised as an event as
// well as returned.
int32_t Zk4ReadSendingFlash(uint32_t address, void* buffer, int length, int bank, int extended) {
    return RunSendingCommand(
        Checks::EngineThenSerial,
        [&](ICommunicator& link) {
            return link.ReadSendingFlash(address, static_cast<uint8_t*>(buffer), length, bank, extended);
        },
        true);
}

int32_t Zk4WriteSendingFlash(uint32_t address, const void* data, int length, int bank, int extended) {
    // With the serial check first, a stopped engine answers E_FAIL here and not E_NICNOTINIT.
    return RunSendingCommand(Checks::SerialThenEngine, [&](ICommunicator& link) {
        return link.WriteSendingFlash(address, Bytes(data), length, bank, extended);
    });
}

int32_t Zk4WriteSendingFlash1(IProgressWatcher* watcher, uint32_t address, const void* data, int length,
                              int bank, int extended) {
    return RunSendingCommand(Checks::SerialThenEngine, [&](ICommunicator& link) {
        return link.WriteSendingFlash1(watcher, address, Bytes(data), length, bank, extended);
    });
}

int32_t Zk4WriteSendingFlash4kBStyle(IProgressWatcher* watcher, uint32_t address, const void* data,
                                     int length, int bank, int extended) {
    return RunSendingCommand(Checks::SerialThenEngine, [&](ICommunicator& link) {
        return link.WriteSendingFlash4kBStyle(watcher, address, Bytes(data), length, bank, extended);
    });
}

int32_t Zk4ClearSendingFlash4kB(uint32_t address, int bank, int extended) {
    return RunSendingCommand(Checks::EngineThenSerial, [&](ICommunicator& link) {
        return link.ClearSendingFlash4kB(address, bank, extended);
    });
}

int32_t Zk4ClearSendingFlash64kB(uint32_t address, int bank, int extended) {
    return RunSendingCommand(Checks::EngineThenSerial, [&](ICommunicator& link) {
        return link.ClearSendingFlash64kB(address, bank, extended);
    });
}

int32_t Zk4AtomicWriteSending256Bytes(uint32_t address, const void* data, int bank, int extended) {
    return RunSendingCommand(Checks::EngineThenSerial, [&](ICommunicator& link) {
        return link.AtomicWriteSending256Bytes(address, Bytes(data), bank, extended);
    });
}

int32_t Zk4SendSendingCmd(const void* data, int length) {
    return RunSendingCommand(Checks::EngineThenSerial,
                             [&](ICommunicator& link) { return link.SendSendingCmd(Bytes(data), length); });
}

int32_t Zk4SendSendingCmdEx(const void* command, int commandLength, void* reply, int* replyLength,
                            uint32_t waitMs, int reserved) {
    // replyLength holds the room in reply on entry and the number of bytes stored on success.
    return RunSendingCommand(Checks::EngineThenSerial, [&](ICommunicator& link) {
        return link.SendSendingCmdEx(Bytes(command), commandLength, static_cast<uint8_t*>(reply), replyLength,
                                     waitMs, reserved);
    });
}

int32_t Zk4SetSendingCardGama(int bank, int toFlash, float gamma) {
    return RunSendingCommand(Checks::EngineOnly, [&](ICommunicator& link) {
        return link.SetSendingCardGama(bank, toFlash, gamma);
    });
}

int32_t Zk4SendSending0x99Cmd(int target, int subCommand, uint8_t param1, uint8_t param2, const void* data,
                              int length) {
    return RunSendingCommand(Checks::EngineOnly, [&](ICommunicator& link) {
        return link.SendSending0x99Cmd(target, subCommand, param1, param2, Bytes(data), length);
    });
}

int32_t Zk4SetSendingCardDateTime(int target, const void* dateTime) {
    // Checked ahead of the engine, so a null pointer gives E_PARAM even when the engine is
    // stopped.
    if (!dateTime) return lt::E_PARAM;
    return RunSendingCommand(Checks::EngineOnly, [&](ICommunicator& link) {
        // Exactly 7 bytes are read from dateTime, whatever the caller's structure looks like; the
        // frame comes to 15 bytes.
        return link.SendSending0x99Cmd(target, 2, 0, 0xFF, Bytes(dateTime), 7);
    });
}

int32_t SetSendingEnableBackupMode(int target, uint8_t enable) {
    return RunSendingCommand(Checks::EngineOnly, [&](ICommunicator& link) {
        // The address of the by-value parameter may be passed on because the operation finishes
        // before this function returns.
        return link.SendSending0x99Cmd(target, 0xA9, 0, 0xFF, &enable, 1);
    });
}

int32_t Zk4SetSendingCardTestingMode(int target, uint8_t mode) {
    return RunSendingCommand(Checks::EngineOnly, [&](ICommunicator& link) {
        return link.SetSendingCardTestingMode(target, mode);
    });
}

}  // extern "C"
