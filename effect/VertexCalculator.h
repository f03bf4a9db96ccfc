// The vertex calculators: for an effect's progress, the textured triangles
// that draw one item's texture into a rectangle. One class per effect index
// (0..49), made through one table by CreateVertexCalculator.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/Effect.h"

// Every calculator writes into an array of this many vertices (the scratch
// array, the same size as the device's shared vertex buffer).
constexpr int kEffVertexCapacity = 2048;
constexpr int kEffCalculatorCount = 50;

class CVertexCalculator {
public:
    virtual ~CVertexCalculator() = default;

    // Fills vertices (kEffVertexCapacity of them) and the three out values;
    // returns 1. The progress is clamped to 0..1; a cell grid whose vertices
    // would not fit is reduced (the larger side first) until it does.
    virtual int Calculate(float centreU, float centreV, int mirrorMode, uint8_t alpha, int direction,
                          int repeatX, int repeatY, float progress, int x, int y, int w, int h,
                          int* primitiveType, int* primitiveCount, int* vertexCount, SEffVertex* vertices);

    // The per-class geometry; positions and texture coordinates, z 0, rhw 1.
    virtual int Compute(int direction, int repeatX, int repeatY, float wp, float hp, float w, float h,
                        float left, float top, float right, float bottom, int* primitiveType,
                        int* primitiveCount, SEffVertex* vertices) = 0;

    // Triangles per cell for a calculator that repeats over the cell grid;
    // 0 for one with a fixed layout (plain cut, fade, blinds, mosaics).
    virtual int TrianglesPerCell(bool entering) const = 0;
};

// A new calculator of that index, or null outside 0..49.
std::unique_ptr<CVertexCalculator> CreateVertexCalculator(int index);
