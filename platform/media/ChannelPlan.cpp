// Vision carriers of the analogue channel plans, in kHz.
#include "ltplatform/media/ChannelPlan.h"

namespace lt::media {

namespace {

// China, GY/T 106: DS-1 to DS-68.
uint32_t ChinaBroadcast(int32_t c) {
    static const uint32_t vhf[] = {49750,  57750,  65750,  77250,  85250,  168250,
                                   176250, 184250, 192250, 200250, 208250, 216250};
    if (c >= 1 && c <= 12) return vhf[c - 1];
    if (c >= 13 && c <= 24) return 471250 + 8000 * uint32_t(c - 13);
    if (c >= 25 && c <= 68) return 607250 + 8000 * uint32_t(c - 25);
    return 0;
}

// China cable: the broadcast channels with the Z channels between them.
uint32_t ChinaCable(int32_t c) {
    if (c >= 1 && c <= 5) return ChinaBroadcast(c);
    if (c >= 6 && c <= 12) return 111250 + 8000 * uint32_t(c - 6);    // Z-1 .. Z-7
    if (c >= 13 && c <= 19) return ChinaBroadcast(c - 7);             // DS-6 .. DS-12
    if (c >= 20 && c <= 49) return 224250 + 8000 * uint32_t(c - 20);  // Z-8 .. Z-37
    if (c >= 50 && c <= 105) return ChinaBroadcast(c - 37);           // DS-13 .. DS-68
    return 0;
}

uint32_t UsBroadcast(int32_t c) {
    static const uint32_t low[] = {55250, 61250, 67250, 77250, 83250};
    if (c >= 2 && c <= 6) return low[c - 2];
    if (c >= 7 && c <= 13) return 175250 + 6000 * uint32_t(c - 7);
    if (c >= 14 && c <= 69) return 471250 + 6000 * uint32_t(c - 14);
    return 0;
}

// EIA/CEA-542 standard cable.
uint32_t UsCable(int32_t c) {
    if (c == 1) return 73250;
    if (c >= 2 && c <= 13) return UsBroadcast(c);
    if (c >= 14 && c <= 22) return 121250 + 6000 * uint32_t(c - 14);
    if (c >= 23 && c <= 94) return 217250 + 6000 * uint32_t(c - 23);
    if (c >= 95 && c <= 99) return 91250 + 6000 * uint32_t(c - 95);
    if (c >= 100 && c <= 125) return 649250 + 6000 * uint32_t(c - 100);
    return 0;
}

// CCIR western Europe: E2-E12 and UHF 21-69.
uint32_t EuropeBroadcast(int32_t c) {
    static const uint32_t band1[] = {48250, 55250, 62250};
    if (c >= 2 && c <= 4) return band1[c - 2];
    if (c >= 5 && c <= 12) return 175250 + 7000 * uint32_t(c - 5);
    if (c >= 21 && c <= 69) return 471250 + 8000 * uint32_t(c - 21);
    return 0;
}

// Cable: the broadcast numbers, with the special channels S1-S41 at
// 101-141.
uint32_t EuropeCable(int32_t c) {
    if (const uint32_t f = EuropeBroadcast(c)) return f;
    if (c >= 101 && c <= 110) return 105250 + 7000 * uint32_t(c - 101);  // S1 .. S10
    if (c >= 111 && c <= 120) return 231250 + 7000 * uint32_t(c - 111);  // S11 .. S20
    if (c >= 121 && c <= 141) return 303250 + 8000 * uint32_t(c - 121);  // S21 .. S41
    return 0;
}

}  // namespace

uint64_t ChannelFrequency(int32_t country, int32_t inputType, int32_t channel) {
    const bool cable = inputType == kTunerInputCable;
    uint32_t khz;
    if (country == 86)
        khz = cable ? ChinaCable(channel) : ChinaBroadcast(channel);
    else if (country == 1)
        khz = cable ? UsCable(channel) : UsBroadcast(channel);
    else
        khz = cable ? EuropeCable(channel) : EuropeBroadcast(channel);
    return uint64_t(khz) * 1000;
}

}  // namespace lt::media
