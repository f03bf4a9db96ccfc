/*
 * Keeps a grid of float values, one per cell, stored row by row, where kAreaNoValue marks a cell
 * without a value. Statistics and limiting skip such cells, GenCoef turns the measured values into
 * factors of at most 1, and the grid can be saved to and loaded from a text file. Init sets the
 * size and discards the old values, so it comes before SetValue or ImportData.
 */
#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <new>

#include "CoefText.h"
#include "zk4common/CoefMaps.h"

namespace {

bool Defined(float v) {
    return v < kAreaNoValue;  // false for NaN as well
}

// 16777216 cells, for example 4096 by 4096; larger sizes are refused before any memory is asked
// for.
constexpr int64_t kMaxCells = int64_t(1) << 24;

}  // namespace

// A refused size or a failed allocation leaves the old grid and its size untouched. The new grid
// is built aside, and the size changes only after the swap, so m_values always matches it.
void CAreaCoefData::Init(int width, int height) {
    if (width < 0 || height < 0 || int64_t(width) * height > kMaxCells) return;
    try {
        std::vector<float> values(size_t(width) * size_t(height), kAreaNoValue);
        m_values.swap(values);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_width = width;
    m_height = height;
}

// Cells outside the grid are ignored, which LoadFromFile relies on for stray coordinates.
void CAreaCoefData::SetValue(int col, int row, float value) {
    if (col >= 0 && row >= 0 && col < m_width && row < m_height)
        m_values[size_t(col) + size_t(row) * size_t(m_width)] = value;
}

// Outside the grid the answer is the neutral factor 1, not kAreaNoValue.
float CAreaCoefData::GetValue(int col, int row) const {
    if (col < 0 || row < 0 || col >= m_width || row >= m_height) return 1.0f;
    return m_values[size_t(col) + size_t(row) * size_t(m_width)];
}

// All or nothing: if the shifted block doesn't fit, no cell is copied. A source starting at 10
// with width 8 and dx -4 lands on columns 6 to 13. Cells without a value leave the target as it
// was.
void CAreaCoefData::ImportData(const CAreaCoefData& source, float gain, int dx, int dy) {
    const int64_t x0 = int64_t(source.m_startX) + dx, y0 = int64_t(source.m_startY) + dy;
    // A negative start would write before the grid.
    if (x0 < 0 || y0 < 0 || x0 + source.m_width > m_width || y0 + source.m_height > m_height) return;
    for (int j = 0; j < source.m_height; ++j)
        for (int i = 0; i < source.m_width; ++i) {
            const float v = source.GetValue(i, j);
            if (Defined(v)) SetValue(int(x0 + i), int(y0 + j), v * gain);
        }
}

float CAreaCoefData::GetAverage() const {
    double sum = 0;
    int n = 0;
    for (float v : m_values)
        if (Defined(v)) {
            sum += v;
            ++n;
        }
    return n ? float(sum / n) : kAreaNoValue;
}

// Values above cap count as cap but still count: 1 and 3 with cap 2 average 1.5.
float CAreaCoefData::GetAverage(float cap) const {
    double sum = 0;
    int n = 0;
    for (float v : m_values)
        if (Defined(v)) {
            sum += std::min(v, cap);
            ++n;
        }
    return n ? float(sum / n) : kAreaNoValue;
}

// With no defined cell, min comes back as kAreaNoValue and max as 0. As max starts at 0, it is
// never negative.
void CAreaCoefData::GetMinMax(float& min, float& max) const {
    min = kAreaNoValue;
    max = 0;
    for (float v : m_values)
        if (Defined(v)) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
}

void CAreaCoefData::CorrectData(float limit) {
    // Taken once, before any cell changes: 1, 1, 4 with limit 1 have mean 2, so just the 4 is
    // pulled in, to 3.
    const float mean = GetAverage();
    for (float& v : m_values) {
        if (!Defined(v)) continue;
        if (v > mean + limit)
            v = mean + limit;
        else if (v < mean - limit)
            v = mean - limit;
    }
}

// Root of the mean squared distance from the average, that is the standard deviation: 1 and 3 give
// 1.
float CAreaCoefData::GetMeanSquare() const {
    const float mean = GetAverage();
    double sum = 0;
    int n = 0;
    for (float v : m_values)
        if (Defined(v)) {
            sum += double(v - mean) * double(v - mean);
            ++n;
        }
    return n ? float(std::sqrt(sum / n)) : 0.0f;
}

// Looks for the cap at which the capped average equals ratio times the plain one, then stores cap
// / v, at most 1, over each value. For 1 and 3 with ratio 0.75 the target is 1.5 and the cap nears
// 2, giving factors 1 and about 0.67.
void CAreaCoefData::GenCoef(float ratio) {
    const float target = GetAverage() * ratio;
    float min = 0, high = 0;
    GetMinMax(min, high);
    float low = target, cap = target;
    // Bisection between the target and the largest value; eight halvings shrink that range 256
    // times.
    for (int round = 0; round < 8; ++round) {
        cap = (low + high) / 2;
        if (GetAverage(cap) > target)
            high = cap;
        else
            low = cap;
    }
    // Cells without a value get 1 and so count as defined from here on.
    for (float& v : m_values) v = Defined(v) ? std::min(cap / v, 1.0f) : 1.0f;
}

void CAreaCoefData::LoadFromFile(const char* path) {
    if (!path) return;
    QByteArray text;
    if (!zk4coef::ReadWhole(path, text)) return;
    const std::vector<std::string> lines = zk4coef::Lines(text);
    zk4coef::CCLocale c;
    // Starts from the current values, because sscanf leaves a variable alone when its line doesn't
    // match.
    int type = m_colorType, x = m_startX, y = m_startY, width = m_width, height = m_height;
    float average = m_luminanceAverage;
    const size_t n = lines.size();
    if (n > 0) std::sscanf(lines[0].c_str(), "colorType=%d", &type);
    if (n > 1) std::sscanf(lines[1].c_str(), "x=%d", &x);
    if (n > 2) std::sscanf(lines[2].c_str(), "y=%d", &y);
    if (n > 3) std::sscanf(lines[3].c_str(), "width=%d", &width);
    if (n > 4) std::sscanf(lines[4].c_str(), "height=%d", &height);
    if (n > 5) std::sscanf(lines[5].c_str(), "LuminateAverage=%f", &average);
    m_colorType = type;
    m_startX = x;
    m_startY = y;
    m_luminanceAverage = average;
    if (n < 6) return;
    // A size no grid can have leaves the grid as it was.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxCells) return;
    Init(width, height);
    // Init reports nothing, so comparing sizes shows whether it declined.
    if (m_width != width || m_height != height) return;
    for (size_t i = 6; i < n; ++i) {
        int col = 0, row = 0;
        float v = 0;
        // Lines without three numbers are skipped; cells the file doesn't list stay without a
        // value.
        if (std::sscanf(lines[i].c_str(), "%d,%d,%f", &col, &row, &v) == 3) SetValue(col, row, v);
    }
}

void CAreaCoefData::SaveToFile(const char* path) const {
    if (!path) return;
    zk4coef::CCLocale c;
    // The order of these six lines is fixed, since LoadFromFile reads them by position. Cells
    // follow from the seventh line on.
    std::string text = zk4coef::Format(
        "colorType=%d\r\nx=%d\r\ny=%d\r\nwidth=%d\r\nheight=%d\r\n"
        "LuminateAverage=%f\r\n",
        m_colorType, m_startX, m_startY, m_width, m_height, double(m_luminanceAverage));
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; ++col) {
            const float v = GetValue(col, row);
            if (Defined(v)) text += zk4coef::Format("%d,%d,%f\r\n", col, row, double(v));
        }
    zk4coef::WriteWhole(path, QByteArray(text.data(), qsizetype(text.size())), lt::E_CREATEFILE);
}
