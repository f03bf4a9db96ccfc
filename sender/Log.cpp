#include "Log.h"

#include "ltplatform/clock/Clock.h"
#include "ltplatform/diag/Diag.h"

Q_LOGGING_CATEGORY(lcSender, "lt.sender", QtWarningMsg)

namespace zk4 {

void NoteLostAnswer(const char* link, uint8_t kind, uint8_t awaited) {
    static lt::diag::CRateGate gate;
    lt::diag::Count(lt::diag::EEvent::CardAnswerLost);
    if (gate.Pass(lt::MonotonicMs()))
        qCWarning(lcSender,
                  "%s: card answer of kind 0x%02x lost while waiting for kind 0x%02x (%llu lost so far)",
                  link, kind, awaited,
                  static_cast<unsigned long long>(lt::diag::Counted(lt::diag::EEvent::CardAnswerLost)));
}

}  // namespace zk4
