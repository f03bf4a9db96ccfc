// Placement of grey bits into fields, frame time and packing of the scan
// table. Stateless: callers create one on the stack.
//
// Time units: t is the data transfer time of one scan line (scan length x
// serial clock x 8); m the display time of grey bit 0; bit r is worth m x 2^r.
#pragma once

#include <cstdint>

#include "zk4common/HWRecords.h"
#include "zk4common_export.h"

// One grey bit's row of a field table. Flag slot s (0..2T-1) shows the bit in
// field s mod T; slots T..2T-1 hold the rows spread over every field. While
// the balanced placement works a flag counts the row's pieces in that field.
struct SFieldRow {
    int32_t n = 0;
    uint8_t flags[32] = {};
    float lengths[32] = {};
};

struct SFieldTable {
    int32_t rowCount = 0;    // grey depth, at most 16
    int32_t fieldCount = 0;  // T
    SFieldRow rows[16];
};

class ZK4COMMON_EXPORT CScanCalculator {
public:
    static constexpr float kFailedFrameTime = 1e10f;

    // Chooses and runs a placement builder; true on success. T must be 1, 2,
    // 4, 8 or 16 and g at most 16.
    bool CalFieldTable(int32_t style, int T, int g, float t, float m, SFieldTable& table) const;
    // Fills the lengths of the table (or of one of its own when table is null)
    // and returns the frame time; kFailedFrameTime when the builder fails.
    float CalFrameTimeByFieldTable(int T, int g, float m, int scanLength, int serialClock, int extra,
                                   int lineCount, int32_t style, SFieldTable* table) const;
    // Packs the field table; false (table untouched) for 231 pieces or more.
    bool FieldTableToScanTable(SScanTable* scan, const SFieldTable& table) const;

    // Minimum display time that reaches the refresh rate (bisection on the frame time).
    float CalMinOEForRefresh(int refresh, int T, int32_t style, int g, int scanLength, int serialClock,
                             int extra, int lineCount) const;
    float CalTargetFrameTime(float refresh, int lineLength) const;
    // Sum over the grey bits of max(t, m x 2^k).
    double CalSegmentsTime(int g, double t, double m) const;
    int CalMaxBaseRefresh(int g, double t) const;

private:
    bool PlainPlacement(int segStyle, int T, int g, float t, float m, SFieldTable& table) const;
    bool FixedPlacement(int T, int g, SFieldTable& table) const;
    bool BalancedPlacement(int segStyle, int T, int g, float t, float m, SFieldTable& table) const;
};
