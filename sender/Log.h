// The engine's logging category, "lt.sender": operator events at warning level.
#pragma once

#include <QLoggingCategory>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcSender)

namespace zk4 {

// A card's answer that arrived while a wait for another kind ran, so no wait
// takes it (it came after its own wait gave up): counted, and logged at most
// once a second.
void NoteLostAnswer(const char* link, uint8_t kind, uint8_t awaited);

}  // namespace zk4
