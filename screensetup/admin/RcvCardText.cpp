/*
 * Builds display text for a receiving card straight from the byte offsets of its detection answer.
 * DetectedCardText joins the product name with CardDetails, which in turn uses NetLineErrorRate to
 * judge the cable; UnsupportedCardWarning works from the card type alone. No state is kept between
 * calls.
 */
#include "RcvCardText.h"

#include <algorithm>

#include "CardWork.h"
#include "Zk4ScreenSetup.h"
#include "lt/endian.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/ProductName.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

QString Format(const char* key, std::initializer_list<CLanguage::Arg> args) {
    return Entry().Language().Format(QString::fromLatin1(key), args);
}

// The details of a card this system drives: board values for edition 13,
// running time and cable state, then the driver chips it supports.
QString CardDetails(const uint8_t* a) {
    QString text;
    IScreenSetupCallback* host = Entry().Callback();
    if (host && host->GetEditionCode() == 13) {
        // The byte scales to 0 through 28.75, and the limit falls between two steps: 212 gives
        // 23.90 and is not OK, 213 gives 24.01 and is.
        const bool voltageOk = a[83] / 255.0 * 28.75 > 24.0;
        text += Text("IDS_LDA_Temperature") + QString::asprintf(" %.1f ", double(a[82])) +
                Text("IDS_LDA_BoardVoltage") + QStringLiteral(" ") +
                Text(voltageOk ? "IDS_LDA_BoardVoltageOK" : "IDS_LDA_BoardVoltageNotOk");
    }
    const uint32_t packets = lt::ReadBE32(a + 38), faulty = lt::ReadBE32(a + 42), ms = lt::ReadBE32(a + 46);
    // Both limits must be passed, so a few faults on a short run do not condemn the cable: with
    // packets at 100000, 21 faulty rate 0.82 and are bad, while 20 are still OK.
    const bool bad = NetLineErrorRate(packets, faulty) > 0.1 && faulty > 20;
    const QString cable = Text(bad ? "IDS_NetLine_Bad" : "IDS_NetLine_OK");
    text += QStringLiteral(" ") +
            Format("IDS_VezodedOr4_HWSet_PackTime_Info2",
                   {int(ms / 3600000u), int((ms / 60000u) % 60u), int((ms / 1000u) % 60u), cable});
    const QString chips = CHWParamRcvGeneral::GetRecordChipNames(a + 30);
    if (!chips.isEmpty()) text += QStringLiteral(" (") + chips + QStringLiteral(")");
    return text;
}

}  // namespace

double NetLineErrorRate(uint32_t packets, uint32_t faulty) {
    const uint64_t sent = uint64_t(packets) * 256u;
    // A card that has counted no packets rates 0.0, which CardDetails shows as a good cable.
    return sent > 0 ? double(faulty) * 1000000.0 / double(sent) : 0.0;
}

QString CardProductName(const uint8_t* a, const CProductNameManager* names) {
    if (!names) return {};
    return names->GetProductFullName(CRcvCardInfo::CardTypeOf(a), a[2], a[3], uint16_t(a[27] << 8 | a[28]),
                                     a[29], 0, 0, 0);
}

QString DetectedCardText(const uint8_t* a, const CProductNameManager* names) {
    QString text = CardProductName(a, names);
    if (zk4::IsReceivingCardKind(CRcvCardInfo::CardTypeOf(a))) text += CardDetails(a);
    return text;
}

QString UnsupportedCardWarning(uint8_t type, const CProductNameManager* names) {
    switch (type) {
        case 1:
        case 2:
        case 3:
            // Without names the placeholder is filled with an empty string, so the warning still
            // appears.
            return Format("IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD",
                          {names ? names->GetProductName(type) : QString()});
        case 8:
        case 0x88:
            return QStringLiteral(u"本软件不支持Jx6-M接收卡(Not support Jx6-M)");
        case 0x10:
        case 0x90:
            return QStringLiteral(u"本软件不支持Kv2接收卡(Not support Kv2)");
        default:
            return {};
    }
}

}  // namespace lt::screensetup
