// Correction coefficients of the LED pixels and their files.
//
//  CAreaCoefData       measured brightness of one channel over a grid of cells,
//                      turned into coefficients; a small text file.
//  CHueTuneCoef        a colour map: three factors (red, green, blue) per
//                      pixel, 1.0 = unchanged; the cards' 4-byte form.
//  CChromaCorrectCoef  a chroma map: a 3 x 3 mixing matrix per pixel, the
//                      identity = unchanged.
//
// Maps are row-major, pixel (x, y) at x + y * width, x and y from 0. Reads
// outside a map answer the default record (1.0 or the identity); writes
// outside are ignored. Rectangles (RECT) given to the region operations are
// 1-based at the start and exclusive at the end: (left, top, right, bottom)
// covers columns left - 1 .. right - 2 and rows top - 1 .. bottom - 2; the
// whole map is (1, 1, width + 1, height + 1).
//
// Statuses: 0, 0xE0830002 null path or buffer or an empty map to compress,
// 0xE0830007 binary or compressed file not opened or created, 0xE0830008 text
// file not opened, 0xE0830009 another signature, a version above 1 or a size
// past 32 bits, 0xE083000A a text file without its tag or data shorter than
// announced, E_FAIL when zlib fails. A reader changes the map only once its
// data have been read whole: on failure the map keeps its size and contents.
// Files are written atomically; numbers little-endian; text in the C locale.
// No exception leaves these classes (a failed allocation leaves a map empty).
// A map has no lock: one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common_export.h"

// The no-value mark of the area data (float bits 0x4FC35000).
constexpr float kAreaNoValue = 6.5536e9f;

class ZK4COMMON_EXPORT CAreaCoefData {
public:
    CAreaCoefData() = default;
    CAreaCoefData(const CAreaCoefData& other) = default;
    CAreaCoefData& operator=(const CAreaCoefData& other) = default;

    // A new grid of width x height cells, all the no-value mark. Negative
    // sizes or more than 2^24 cells are refused (the grid stays).
    void Init(int width, int height);
    void SetStartPoint(int x, int y) {
        m_startX = x;
        m_startY = y;
    }
    int GetSetStartPointX() const { return m_startX; }
    int GetSetStartPointY() const { return m_startY; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetColorType() const { return m_colorType; }  // 0 red, 1 green, 2 blue
    void SetColorType(int type) { m_colorType = type; }
    void SetLuminateAverage(float v) { m_luminanceAverage = v; }
    float GetLuminateAverage() const { return m_luminanceAverage; }

    void SetValue(int col, int row, float value);
    // The stored value (the mark for a cell never measured), 1.0 outside.
    float GetValue(int col, int row) const;
    // Writes the source's defined cells times gain at (source start + d + i, j)
    // when the whole source fits this grid there; otherwise nothing.
    void ImportData(const CAreaCoefData& source, float gain, int dx, int dy);
    // Measurements to coefficients: every defined cell becomes
    // min(cap / value, 1.0), cap found by eight halvings towards the level
    // whose capped mean is mean x ratio; undefined cells become 1.0.
    void GenCoef(float ratio);

    // Text file: six header lines, then "col,row,value" per defined cell.
    // Nothing changes when the file cannot be opened or created.
    void LoadFromFile(const char* path);
    void SaveToFile(const char* path) const;

    // Over the defined cells.
    float GetAverage() const;           // the mark when none
    float GetAverage(float cap) const;  // mean of min(value, cap)
    void GetMinMax(float& min, float& max) const;
    // Values farther than limit from the mean are pulled to mean +- limit.
    void CorrectData(float limit);
    float GetMeanSquare() const;  // standard deviation, 0 when none

private:
    int m_colorType = 0;
    int m_startX = 0;
    int m_startY = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_values;
    float m_luminanceAverage = 0;
};

// One pixel of a colour map: red, green, blue (12 bytes in files).
struct S3FloatCoef {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

class ZK4COMMON_EXPORT CHueTuneCoef {
public:
    CHueTuneCoef() = default;
    CHueTuneCoef(const CHueTuneCoef& other) = default;
    CHueTuneCoef& operator=(const CHueTuneCoef& other) = default;

    // Frees the map and the card buffer.
    void ClearBuffer();
    // Reallocates at the current size: every pixel 1.0, card buffer 0xFF.
    void AllocateBuffer();
    void Reset() { AllocateBuffer(); }
    // Both above 0: the new size, reset; otherwise the map becomes empty.
    void ChangeWidthHeight(int width, int height);
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }

    // Null outside the map; (0, 0) is the whole map as one array.
    S3FloatCoef* GetParamBuf(int x, int y);
    S3FloatCoef GetParam(int x, int y) const;
    float GetRedParam(int x, int y) const { return GetParam(x, y).red; }
    float GetGreenParam(int x, int y) const { return GetParam(x, y).green; }
    float GetBlueParam(int x, int y) const { return GetParam(x, y).blue; }
    void SetParam(int x, int y, const S3FloatCoef& value);
    void SetRedParam(int x, int y, float v);
    void SetGreenParam(int x, int y, float v);
    void SetBuleParam(int x, int y, float v);
    // The rectangle x .. x + w - 1, y .. y + h - 1, clipped.
    void SetParam(int x, int y, int w, int h, const S3FloatCoef& value);
    void SetRedParam(int x, int y, int w, int h, float v);
    void SetGreenParam(int x, int y, int w, int h, float v);
    void SetBuleParam(int x, int y, int w, int h, float v);
    // out[i + j * w] = GetParam(x + i, y + j).
    void GetAreaParam(int x, int y, int w, int h, S3FloatCoef* out) const;
    // Pixel (x, y) takes the source's (x + dx, y + dy); size unchanged.
    void ImportFrom(const CHueTuneCoef& source, int dx, int dy);
    // The area's channel (by its colour type) from its values; 1.0 where a
    // cell has no value.
    void ImportAreaCoefData(const CAreaCoefData& area);

    // The cards' form: per pixel blue, green, red, 0xFF, each channel
    // value x 255 rounded and held to 0 .. 255. Owned by the map; null when
    // empty.
    const uint8_t* Get4BytesCoef();
    // 1 half turn, 2 quarter turn clockwise, 3 anticlockwise; others nothing.
    void ProcessForLineArrange(int mode);

    // w x h pixels from (x, y), row by row: 3 bytes red, green, blue (the
    // values truncated, unscaled) or 3 floats.
    HRESULT SaveTo3BytesLumiCoef(uint8_t* out, int x, int y, int w, int h) const;
    HRESULT SaveTo3FloatsLumiCoef(float* out, int x, int y, int w, int h) const;
    HRESULT LoadForm3BytesLumiCoef(const uint8_t* in, int x, int y, int w, int h);
    HRESULT LoadForm3FloatsLumiCoef(const float* in, int x, int y, int w, int h, int red, int green,
                                    int blue);

    // Binary file (signature, version, width, height, version-2 floats or
    // version-1 bytes blue, green, red, unused).
    HRESULT SaveToFile(const char* path) const;
    HRESULT LoadFromFile(const char* path);
    // Compressed files of 3 floats, 3 bytes, and the 9-float chroma form
    // narrowed to its diagonal.
    HRESULT CompressTo3FloatsLumiCoefFile(const char* path) const;
    HRESULT LoadFromCompressed3FloatsLumiCoefFile(const char* path);
    HRESULT CompressTo3byesLumiCoefFile(const char* path) const;
    HRESULT LoadFromCompressed3byesLumiCoefFile(const char* path);
    HRESULT LoadFromCompressed9FloatsTo3FloatsLumiCoefFile(const char* path);
    HRESULT CompressTo3FloatsLumiCoefFileByRegion(const char* path, const RECT& rect) const;
    HRESULT CompressTo3byesLumiCoefFileByRegion(const char* path, const RECT& rect) const;
    // The file placed at the rectangle's start, clipped; the gains are not applied.
    HRESULT LoadFromCompressed3FloatsLumiCoefFileByRegion(const char* path, const RECT& rect, int red,
                                                          int green, int blue, float, float, float);
    HRESULT LoadFromCompressed3byesLumiCoefFileByRegion(const char* path, const RECT& rect, int red,
                                                        int green, int blue, float, float, float);
    // Tagged text ("[Zk4COEF20]", width, height, then x, y and nine values
    // per pixel that is not 1.0; the colour map uses entries 1, 5 and 9).
    HRESULT SaveToTxtFile(const char* path) const;
    HRESULT SaveToTxtFileByRegion(const char* path, const RECT& rect) const;
    HRESULT LoadFromTxtFile(const char* path);
    HRESULT LoadFromTxtFileByRegion(const char* path, const RECT& rect, int red, int green, int blue, float,
                                    float, float);
    HRESULT LoadFromQS7FileByRegion(const char* path, const RECT& rect, int red, int green, int blue, float,
                                    float, float);

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    void Place(const CHueTuneCoef& from, int x0, int y0, int red, int green, int blue);

    int32_t m_version = 2;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    std::vector<S3FloatCoef> m_map;
    std::vector<uint8_t> m_card;
};

// One pixel of a chroma map: entries 0 .. 8 (36 bytes in files); 0, 4 and 8
// are the diagonal, the red, green and blue factors of a colour map.
struct SChroma {
    float c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// For the chip brightness and the calibration tools: a map is built with
// ChangeWidthHeight (every pixel the identity) and read through GetParam /
// GetParamComponent, or as one array from GetParamBuf(0, 0) (width x height
// SChroma, valid until the next resize or load).
class ZK4COMMON_EXPORT CChromaCorrectCoef {
public:
    CChromaCorrectCoef() = default;
    CChromaCorrectCoef(const CChromaCorrectCoef& other) = default;
    CChromaCorrectCoef& operator=(const CChromaCorrectCoef& other) = default;

    void ClearBuffer();
    void AllocateBuffer();
    // Every pixel of the existing map to the identity.
    void Reset();
    void ChangeWidthHeight(int width, int height);
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }

    SChroma* GetParamBuf(int x, int y);
    SChroma GetParam(int x, int y) const;
    // Entry k (0 .. 8) of pixel (x, y); the identity's entry outside the map
    // and 0 for k outside 0 .. 8.
    float GetParamComponent(int k, int x, int y) const;
    void SetParam(int x, int y, const SChroma& value);
    void SetParam(int x, int y, int w, int h, const SChroma& value);
    // k outside 0 .. 8 changes nothing.
    void SetParamComponent(int k, int x, int y, float value);
    void SetParamComponent(int k, int x, int y, int w, int h, float value);
    // Sets entry k held so that its column (k mod 3, + 3, + 6) sums to at
    // most 1: 0 stored as given, 1 bounded (also 0 outside the map).
    int SetParamComponentEx(int k, int x, int y, float value);
    void ImportFrom(const CChromaCorrectCoef& source, int dx, int dy);
    void GetAreaParam(int x, int y, int w, int h, SChroma* out) const;

    // Columns x0 .. x1 - 1, rows y0 .. y1 - 1 (end coordinates), row by row.
    HRESULT SaveTo9FloatsLumiCoef(float* out, int x0, int y0, int x1, int y1) const;
    HRESULT LoadForm9FloatsLumiCoef(const float* in, int x, int y, int w, int h);

    HRESULT SaveToFile(const char* path) const;
    HRESULT LoadFromFile(const char* path);
    HRESULT CompressTo9FloatsLumiCoefFile(const char* path) const;
    HRESULT LoadFromCompressed9FloatsLumiCoefFile(const char* path);
    // A 3-float colour file widened to diagonal matrices.
    HRESULT LoadFromCompressed3FloatsTo9FloatsLumiCoefFile(const char* path);
    HRESULT CompressTo9FloatsLumiCoefFileByRegion(const char* path, const RECT& rect) const;
    // flags and gains: nine each; accepted, not applied.
    HRESULT LoadFromCompressed9FloatsLumiCoefFileByRegion(const char* path, const RECT& rect,
                                                          const int* flags, const float* gains);
    HRESULT SaveToTxtFile(const char* path) const;
    HRESULT SaveToTxtFileByRegion(const char* path, const RECT& rect) const;
    // Every text reader divides a triple (entries 0-2, 3-5, 6-8) by its sum
    // when that exceeds 1.00001.
    HRESULT LoadFromTxtFile(const char* path);
    // Entry k is stored times gains[k] where flags[k] is not 0 (null: all, 1.0).
    HRESULT LoadFromTxtFileByRegion(const char* path, const RECT& rect, const int* flags, const float* gains);
    // Header-less lines of row, column (from 1) and nine values.
    HRESULT LoadFromTxt(const char* path);

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int32_t m_version = 1;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    std::vector<SChroma> m_map;
};
