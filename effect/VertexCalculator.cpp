#include "VertexCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kTriangleList = 4;
constexpr int kTriangleStrip = 5;

struct P {
    float s, t;
};

// How a family's canonical shape is turned into one of its members: mirrored
// across the cell (flipS, flipT) after transposing (s and t exchanged).
struct Orient {
    bool transpose = false, flipS = false, flipT = false;
};
constexpr Orient kAsIs{}, kFlipS{false, true, false}, kFlipT{false, false, true}, kFlipST{false, true, true},
    kTranspose{true, false, false}, kTransposeFlipT{true, false, true};

// The cell grid of one Compute call and the vertex cursor. Points are given
// in a cell's own coordinates (s, t from 0 to 1); the transform lets one
// canonical shape serve its mirrored and transposed relatives.
struct Cells {
    int cols = 1, rows = 1;
    float left = 0, top = 0, cw = 0, ch = 0;
    int i = 0, j = 0;
    Orient orient;
    SEffVertex* out = nullptr;

    Cells(int c, int r, float l, float tp, float w, float h, SEffVertex* v, Orient o = {})
        : cols(c),
          rows(r),
          left(l),
          top(tp),
          cw(c ? w / float(c) : 0),
          ch(r ? h / float(r) : 0),
          orient(o),
          out(v) {}

    P Map(P p) const {
        if (orient.transpose) std::swap(p.s, p.t);
        if (orient.flipS) p.s = 1.0f - p.s;
        if (orient.flipT) p.t = 1.0f - p.t;
        return p;
    }
    void Emit(P pos, P tex) {
        SEffVertex& v = *out++;
        v.x = left + float(i) * cw + pos.s * cw;
        v.y = top + float(j) * ch + pos.t * ch;
        v.z = 0;
        v.rhw = 1;
        v.diffuse = 0;
        v.u = (float(i) + tex.s) / float(cols);
        v.v = (float(j) + tex.t) / float(rows);
    }
    // A point showing the texture under it.
    void In(P p) {
        p = Map(p);
        Emit(p, p);
    }
    void Tri(P a, P b, P c) {
        In(a);
        In(b);
        In(c);
    }
    // Top-left, top-right, bottom-left, then bottom-right, bottom-left, top-right
    // on screen, also for a mirrored or transposed rectangle.
    // wholeTexture: the cell's whole texture stretched over it, else the
    // texture under it.
    void Rect(float s0, float t0, float s1, float t1, bool wholeTexture = false) {
        const P a = Map({s0, t0}), b = Map({s1, t1});
        const float l = std::min(a.s, b.s), r = std::max(a.s, b.s);
        const float tp = std::min(a.t, b.t), bt = std::max(a.t, b.t);
        if (wholeTexture)
            RectTex(l, tp, r, bt, 0, 0, 1, 1);
        else
            RectTex(l, tp, r, bt, l, tp, r, bt);
    }
    // A rectangle showing another part of the cell's texture (no transform).
    void RectTex(float s0, float t0, float s1, float t1, float ts0, float tt0, float ts1, float tt1) {
        Emit({s0, t0}, {ts0, tt0});
        Emit({s1, t0}, {ts1, tt0});
        Emit({s0, t1}, {ts0, tt1});
        Emit({s1, t1}, {ts1, tt1});
        Emit({s0, t1}, {ts0, tt1});
        Emit({s1, t0}, {ts1, tt0});
    }
    // Triangles this frame does not need, so the count stays the same.
    void Collapsed(int triangles) {
        for (int k = 0; k < triangles * 3; ++k) In({0.5f, 0.5f});
    }
    // A convex polygon as a fan of exactly `triangles` triangles.
    void Fan(const P* poly, int n, int triangles) {
        int written = 0;
        for (int k = 1; k + 1 < n && written < triangles; ++k, ++written) Tri(poly[0], poly[k], poly[k + 1]);
        Collapsed(triangles - written);
    }

    template <class F>
    void ForEachCell(F&& f) {
        for (j = 0; j < rows; ++j)
            for (i = 0; i < cols; ++i) f();
    }
};

// Keeps the part of a convex polygon where a*s + b*t <= c.
int Clip(const P* in, int n, float a, float b, float c, P* out) {
    int m = 0;
    for (int k = 0; k < n; ++k) {
        const P& p = in[k];
        const P& q = in[(k + 1) % n];
        const float dp = a * p.s + b * p.t - c;
        const float dq = a * q.s + b * q.t - c;
        if (dp <= 0) out[m++] = p;
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            const float f = dp / (dp - dq);
            out[m++] = {p.s + f * (q.s - p.s), p.t + f * (q.t - p.t)};
        }
    }
    return m;
}

float ProgressOf(float wp, float hp, float w, float h) {
    if (w > 0) return wp / w;
    if (h > 0) return hp / h;
    return 0;
}

int Cols(int repeatX) {
    return repeatX & 0xFF;
}
int Rows(int repeatY) {
    return repeatY & 0xFF;
}

// Fills the common out values of a per-cell triangle list.
int Finish(int cols, int rows, int trianglesPerCell, int* type, int* count) {
    *type = kTriangleList;
    *count = cols * rows * trianglesPerCell;
    return 1;
}

// ---- Family bases -------------------------------------------------------

// A calculator that runs the same shape in every cell, in its orientation.
class CCellCalculator : public CVertexCalculator {
public:
    explicit CCellCalculator(Orient orient = {}) : m_orient(orient) {}
    int Compute(int direction, int repeatX, int repeatY, float wp, float hp, float w, float h, float left,
                float top, float, float, int* type, int* count, SEffVertex* v) override {
        const bool entering = direction == 1;
        Cells cells(Cols(repeatX), Rows(repeatY), left, top, w, h, v, m_orient);
        const float p = ProgressOf(wp, hp, w, h);
        cells.ForEachCell([&] { Cell(cells, entering, p); });
        return Finish(cells.cols, cells.rows, TrianglesPerCell(entering), type, count);
    }

protected:
    virtual void Cell(Cells& c, bool entering, float p) const = 0;

private:
    Orient m_orient;
};

// 1..4: wipes from an edge, R(p) = {s <= p} in the canonical orientation.
class CCoverBase : public CCellCalculator {
public:
    using CCellCalculator::CCellCalculator;
    int TrianglesPerCell(bool) const override { return 2; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (entering)
            c.Rect(0, 0, p, 1);
        else
            c.Rect(p, 0, 1, 1);
    }
};

// 5..8: diagonal wipes from a corner, R(p) = {s + t <= 2p} canonical.
class CObliqueBase : public CCellCalculator {
public:
    using CCellCalculator::CCellCalculator;
    int TrianglesPerCell(bool) const override { return 3; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        static const P square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        P poly[8];
        const int n = entering ? Clip(square, 4, 1, 1, 2 * p, poly) : Clip(square, 4, -1, -1, -2 * p, poly);
        c.Fan(poly, n, 3);
    }
};

// 9..12: a p x p rectangle growing out of a corner; leaving, the L-shaped
// rest fanned from the opposite corner.
class CLineCoverBase : public CCellCalculator {
public:
    using CCellCalculator::CCellCalculator;
    int TrianglesPerCell(bool entering) const override { return entering ? 2 : 4; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (entering) {
            c.Rect(0, 0, p, p);
            return;
        }
        const P o{1, 1};
        c.Tri(o, {1, 0}, {p, 0});
        c.Tri(o, {p, 0}, {p, p});
        c.Tri(o, {p, p}, {0, p});
        c.Tri(o, {0, p}, {0, 1});
    }
};

// 13, 14: eight blinds over the whole rectangle; leaving shows R(1 - p).
class CGrillesBase : public CVertexCalculator {
public:
    explicit CGrillesBase(Orient orient) : m_orient(orient) {}
    int TrianglesPerCell(bool) const override { return 0; }
    int Compute(int direction, int, int, float wp, float hp, float w, float h, float left, float top, float,
                float, int* type, int* count, SEffVertex* v) override {
        const float p = ProgressOf(wp, hp, w, h);
        const float f = direction == 1 ? p : 1.0f - p;
        Cells c(1, 1, left, top, w, h, v, m_orient);
        for (int k = 0; k < 8; ++k) c.Rect(0, float(k) / 8.0f, 1, (float(k) + f) / 8.0f);
        *type = kTriangleList;
        *count = 16;
        return 1;
    }

private:
    Orient m_orient;
};

// 15..18: a band opening from the middle line, or two closing in from the edges.
class CBandBase : public CCellCalculator {
public:
    CBandBase(Orient orient, bool closing) : CCellCalculator(orient), m_closing(closing) {}
    int TrianglesPerCell(bool entering) const override { return entering != m_closing ? 2 : 4; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (!m_closing) {
            if (entering) {
                c.Rect(0.5f - p / 2, 0, 0.5f + p / 2, 1);
            } else {
                c.Rect(0, 0, 0.5f - p / 2, 1);
                c.Rect(0.5f + p / 2, 0, 1, 1);
            }
        } else if (entering) {
            c.Rect(0, 0, p / 2, 1);
            c.Rect(1 - p / 2, 0, 1, 1);
        } else {
            c.Rect(p / 2, 0, 1 - p / 2, 1);
        }
    }

private:
    bool m_closing;
};

// The border path in half edges clockwise from the middle of the top edge.
P BorderPoint(float q) {
    if (q <= 1) return {0.5f + 0.5f * q, 0};
    if (q <= 3) return {1, (q - 1) / 2};
    if (q <= 5) return {1 - (q - 3) / 2, 1};
    if (q <= 7) return {0, 1 - (q - 5) / 2};
    return {(q - 7) / 2, 0};
}

// 31..36: clock sweeps, `sweeps` of them at once (1, 2 or 4), each a fan
// from the centre over its share of the border.
class CCurveBase : public CCellCalculator {
public:
    // Anticlockwise sweeps are the clockwise ones mirrored (kFlipS).
    CCurveBase(int sweeps, Orient orient) : CCellCalculator(orient), m_sweeps(sweeps) {
        const float span = 8.0f / float(sweeps);
        for (int k = 0; k < sweeps; ++k) {
            const float a = span * float(k), b = a + span;
            float prev = a;
            for (float corner : {1.0f, 3.0f, 5.0f, 7.0f})
                if (corner > a && corner < b) {
                    m_segments.push_back({k, prev, corner});
                    prev = corner;
                }
            m_segments.push_back({k, prev, b});
        }
    }
    int TrianglesPerCell(bool) const override { return int(m_segments.size()); }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        const float span = 8.0f / float(m_sweeps);
        for (const Segment& s : m_segments) {
            const float start = span * float(s.sweep);
            const float lo = std::max(s.from, entering ? start : start + span * p);
            const float hi = std::min(s.to, entering ? start + span * p : start + span);
            if (hi > lo)
                c.Tri({0.5f, 0.5f}, BorderPoint(lo), BorderPoint(hi));
            else
                c.Collapsed(1);
        }
    }

private:
    struct Segment {
        int sweep;
        float from, to;
    };
    int m_sweeps;
    std::vector<Segment> m_segments;
};

// The frame around the centred square of side `side`, as four trapezoids of
// three triangles each (12).
void CentredFrame(Cells& c, float side) {
    const float lo = 0.5f - side / 2, hi = 0.5f + side / 2;
    const P sides[4][5] = {
        {{0, 0}, {1, 0}, {lo, lo}, {hi, lo}, {0.5f, 0}},
        {{1, 0}, {1, 1}, {hi, lo}, {hi, hi}, {1, 0.5f}},
        {{1, 1}, {0, 1}, {hi, hi}, {lo, hi}, {0.5f, 1}},
        {{0, 1}, {0, 0}, {lo, hi}, {lo, lo}, {0, 0.5f}},
    };
    for (const auto& s : sides) {
        const P &a = s[0], &b = s[1], &ai = s[2], &bi = s[3], &m = s[4];
        c.Tri(a, m, ai);
        c.Tri(m, bi, ai);
        c.Tri(m, b, bi);
    }
}

void CentredSquare(Cells& c, float side) {
    c.Rect(0.5f - side / 2, 0.5f - side / 2, 0.5f + side / 2, 0.5f + side / 2);
}

// 42, 43: the centred rectangle growing (42) or the frame closing in (43).
class CRectBase : public CCellCalculator {
public:
    explicit CRectBase(bool borderToCentre) : m_borderToCentre(borderToCentre) {}
    int TrianglesPerCell(bool entering) const override { return entering != m_borderToCentre ? 2 : 12; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        const float side = m_borderToCentre ? 1 - p : p;
        if (entering != m_borderToCentre)
            CentredSquare(c, side);
        else
            CentredFrame(c, side);
    }

private:
    bool m_borderToCentre;
};

// 44, 45: diamonds, three triangles in each quadrant. In a quadrant, a and b
// are the distances from the centre lines; the diamond of half-diagonal d is
// a + b <= d.
class CLozengeBase : public CCellCalculator {
public:
    explicit CLozengeBase(bool borderToCentre) : m_borderToCentre(borderToCentre) {}
    int TrianglesPerCell(bool) const override { return 12; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        const float d = m_borderToCentre ? 1 - p : p;
        // 44 entering and 45 leaving cover the diamond; the others its corners.
        const bool diamond = entering != m_borderToCentre;
        static const P quadrant[4] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
        P poly[8];
        const int n = diamond ? Clip(quadrant, 4, 1, 1, d, poly) : Clip(quadrant, 4, -1, -1, -d, poly);
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& sg : signs) {
            P mapped[8];
            for (int k = 0; k < n; ++k) mapped[k] = {0.5f + sg[0] * poly[k].s, 0.5f + sg[1] * poly[k].t};
            c.Fan(mapped, n, 3);
        }
    }

private:
    bool m_borderToCentre;
};

void Cross(Cells& c, float width) {
    c.Rect(0.5f - width / 2, 0, 0.5f + width / 2, 1);
    c.Rect(0, 0.5f - width / 2, 1, 0.5f + width / 2);
}

void Corners(Cells& c, float size) {
    c.Rect(0, 0, size, size);
    c.Rect(1 - size, 0, 1, size);
    c.Rect(0, 1 - size, size, 1);
    c.Rect(1 - size, 1 - size, 1, 1);
}

// 46, 47: the cross widening (46) or the corner rectangles growing (47).
class CCrossBase : public CCellCalculator {
public:
    explicit CCrossBase(bool borderToCentre) : m_borderToCentre(borderToCentre) {}
    int TrianglesPerCell(bool entering) const override { return entering != m_borderToCentre ? 4 : 8; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (!m_borderToCentre) {
            if (entering)
                Cross(c, p);
            else
                Corners(c, 0.5f - p / 2);
        } else if (entering) {
            Corners(c, p / 2);
        } else {
            Cross(c, 1 - p);
        }
    }

private:
    bool m_borderToCentre;
};

// 19..26: shifts. Per axis: None, High (entering from the far side: s >= 1 - p)
// or Low (entering from the near side: s <= p).
enum class Axis { None, High, Low };

struct Span {
    float pos0, pos1, tex0;
};

Span AxisSpan(Axis a, bool entering, float p) {
    switch (a) {
        case Axis::None:
            return {0, 1, 0};
        case Axis::High:
            return entering ? Span{1 - p, 1, 0} : Span{0, 1 - p, p};
        case Axis::Low:
            return entering ? Span{0, p, 1 - p} : Span{p, 1, 0};
    }
    return {0, 1, 0};
}

class CShiftBase : public CCellCalculator {
public:
    CShiftBase(Axis s, Axis t) : m_s(s), m_t(t) {}
    int TrianglesPerCell(bool) const override { return 2; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        const Span s = AxisSpan(m_s, entering, p), t = AxisSpan(m_t, entering, p);
        c.RectTex(s.pos0, t.pos0, s.pos1, t.pos1, s.tex0, t.tex0, s.tex0 + (s.pos1 - s.pos0),
                  t.tex0 + (t.pos1 - t.pos0));
    }

private:
    Axis m_s, m_t;
};

// 38..41: the cell's whole texture in a rectangle anchored at a corner.
// Canonical (38): entering (1 - p, 1 - p)..(1, 1), leaving (0, 0)..(1 - p, 1 - p).
class CCornerZoomBase : public CCellCalculator {
public:
    using CCellCalculator::CCellCalculator;
    int TrianglesPerCell(bool) const override { return 2; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (entering)
            c.Rect(1 - p, 1 - p, 1, 1, true);
        else
            c.Rect(0, 0, 1 - p, 1 - p, true);
    }
};

class CVertexCal_NextPage : public CVertexCalculator {
public:
    int TrianglesPerCell(bool) const override { return 0; }
    int Compute(int, int, int, float, float, float, float, float left, float top, float right, float bottom,
                int* type, int* count, SEffVertex* v) override {
        const SEffVertex q[4] = {{left, top, 0, 1, 0, 0, 0},
                                 {right, top, 0, 1, 0, 1, 0},
                                 {left, bottom, 0, 1, 0, 0, 1},
                                 {right, bottom, 0, 1, 0, 1, 1}};
        std::copy(q, q + 4, v);
        *type = kTriangleStrip;
        *count = 2;
        return 1;
    }
};

// The whole picture, its alpha scaled by the progress.
class CVertexCal_ColorChange final : public CVertexCal_NextPage {
public:
    int Calculate(float cu, float cv, int mirror, uint8_t alpha, int direction, int repeatX, int repeatY,
                  float p, int x, int y, int w, int h, int* type, int* count, int* vertexCount,
                  SEffVertex* v) override {
        CVertexCalculator::Calculate(cu, cv, mirror, alpha, direction, repeatX, repeatY, p, x, y, w, h, type,
                                     count, vertexCount, v);
        const float q = p >= 0.0f ? std::min(p, 1.0f) : 0.0f;
        const float f = direction == 1 ? q : 1.0f - q;
        const uint32_t a = uint32_t(float(alpha) * f);
        for (int k = 0; k < *vertexCount; ++k) v[k].diffuse = a << 24 | 0xFFFFFFu;
        return 1;
    }
};

// Random tiles of an N x N grid over the whole rectangle. The flags live as
// long as the calculator, so tiles shown stay shown on later frames.
class CVertexCal_mosaic : public CVertexCalculator {
public:
    explicit CVertexCal_mosaic(int n) : m_n(n), m_flags(size_t(n) * n, 0) {}
    int TrianglesPerCell(bool) const override { return 0; }
    int Compute(int direction, int, int, float wp, float, float w, float h, float left, float top, float,
                float, int* type, int* count, SEffVertex* v) override {
        UpdateMosaicCells(w > 0 ? wp / w : 0.0f);
        Cells c(m_n, m_n, left, top, w, h, v);
        c.ForEachCell([&] {
            if (int32_t(m_flags[size_t(c.j) * m_n + c.i]) == direction) {
                c.Rect(0, 0, 1, 1);
            } else {
                for (int k = 0; k < 6; ++k) *c.out++ = SEffVertex{};
            }
        });
        *type = kTriangleList;
        *count = 2 * m_n * m_n;
        return 1;
    }

    // Sets or clears random flags until round-half-away(N^2 x fraction) are set.
    void UpdateMosaicCells(float fraction) {
        const int total = m_n * m_n;
        const int k = std::clamp(int(std::lround(double(total) * double(fraction))), 0, total);
        int m = int(std::count(m_flags.begin(), m_flags.end(), 1u));
        while (m < k) {
            const int x = std::rand() % total;
            if (!m_flags[size_t(x)]) {
                m_flags[size_t(x)] = 1;
                ++m;
            }
        }
        while (m > k) {
            const int x = std::rand() % total;
            if (m_flags[size_t(x)]) {
                m_flags[size_t(x)] = 0;
                --m;
            }
        }
    }

private:
    int m_n;
    std::vector<uint32_t> m_flags;
};

// Entering zooms the whole cell texture up from the centre; leaving is the
// frame around the shrinking centre, texture in place.
class CVertexCal_SmallToLargeMiddle final : public CCellCalculator {
public:
    int TrianglesPerCell(bool entering) const override { return entering ? 2 : 12; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        if (entering)
            c.Rect(0.5f - p / 2, 0.5f - p / 2, 0.5f + p / 2, 0.5f + p / 2, true);
        else
            CentredFrame(c, p);
    }
};

// 48, 49: the cell's texture on a trapezoid hinged on the right (48) or
// bottom (49) edge; canonical corners for 48, 49 is its transpose.
class CSwingBase : public CCellCalculator {
public:
    explicit CSwingBase(bool transpose) : m_transpose(transpose) {}
    int TrianglesPerCell(bool) const override { return 2; }

protected:
    void Cell(Cells& c, bool entering, float p) const override {
        P tl, tr, bl, br;
        if (entering) {
            tl = {1 - p, (1 - p) / 4}, tr = {1, 0}, bl = {1 - p, 1 - (1 - p) / 4}, br = {1, 1};
        } else {
            tl = {0, 0}, tr = {1 - p, p / 4}, bl = {0, 1}, br = {1 - p, 1 - p / 4};
        }
        // Transposing swaps the roles of top-right and bottom-left.
        if (m_transpose) std::swap(tr, bl);
        auto sw = [&](P q) { return m_transpose ? P{q.t, q.s} : q; };
        c.Emit(sw(tl), {0, 0});
        c.Emit(sw(tr), {1, 0});
        c.Emit(sw(bl), {0, 1});
        c.Emit(sw(br), {1, 1});
        c.Emit(sw(bl), {0, 1});
        c.Emit(sw(tr), {1, 0});
    }

private:
    bool m_transpose;
};

// ---- The fifty calculators -----------------------------------------------

// A member of a family: the family's base made with the member's arguments.
template <class Base, auto... Args>
class CFamilyMember final : public Base {
public:
    CFamilyMember() : Base(Args...) {}
};

using CVertexCal_LeftCover = CFamilyMember<CCoverBase, kAsIs>;
using CVertexCal_RightCover = CFamilyMember<CCoverBase, kFlipS>;
using CVertexCal_TopCover = CFamilyMember<CCoverBase, kTranspose>;
using CVertexCal_BottomCover = CFamilyMember<CCoverBase, kTransposeFlipT>;
using CVertexCal_LeftTopObliqueLineCover = CFamilyMember<CObliqueBase, kAsIs>;
using CVertexCal_RightTopObliqueLineCover = CFamilyMember<CObliqueBase, kFlipS>;
using CVertexCal_LeftBottomObliqueLineCover = CFamilyMember<CObliqueBase, kFlipT>;
using CVertexCal_RightBottomObliqueLineCover = CFamilyMember<CObliqueBase, kFlipST>;
using CVertexCal_LeftTopLineCover = CFamilyMember<CLineCoverBase, kAsIs>;
using CVertexCal_RightTopLineCover = CFamilyMember<CLineCoverBase, kFlipS>;
using CVertexCal_LeftBottomLineCover = CFamilyMember<CLineCoverBase, kFlipT>;
using CVertexCal_RightBottomLineCover = CFamilyMember<CLineCoverBase, kFlipST>;
using CVertexCal_GrillesHorizontal = CFamilyMember<CGrillesBase, kAsIs>;
using CVertexCal_GrillesVertical = CFamilyMember<CGrillesBase, kTranspose>;
using CVertexCal_LeftRightOpen = CFamilyMember<CBandBase, kAsIs, false>;
using CVertexCal_UpDownOpen = CFamilyMember<CBandBase, kTranspose, false>;
using CVertexCal_LeftRightClose = CFamilyMember<CBandBase, kAsIs, true>;
using CVertexCal_UpDownClose = CFamilyMember<CBandBase, kTranspose, true>;
using CVertexCal_UpShift = CFamilyMember<CShiftBase, Axis::None, Axis::High>;
using CVertexCal_DownShift = CFamilyMember<CShiftBase, Axis::None, Axis::Low>;
using CVertexCal_LeftShift = CFamilyMember<CShiftBase, Axis::High, Axis::None>;
using CVertexCal_RightShift = CFamilyMember<CShiftBase, Axis::Low, Axis::None>;
using CVertexCal_LeftUpShift = CFamilyMember<CShiftBase, Axis::High, Axis::High>;
using CVertexCal_RightUpShift = CFamilyMember<CShiftBase, Axis::Low, Axis::High>;
using CVertexCal_LeftBottomShift = CFamilyMember<CShiftBase, Axis::High, Axis::Low>;
using CVertexCal_RightBottomShift = CFamilyMember<CShiftBase, Axis::Low, Axis::Low>;
using CVertexCal_mosaicSmall = CFamilyMember<CVertexCal_mosaic, 16>;
using CVertexCal_mosaicMiddle = CFamilyMember<CVertexCal_mosaic, 12>;
using CVertexCal_mosaicLarge = CFamilyMember<CVertexCal_mosaic, 8>;
using CVertexCal_RightCurve360 = CFamilyMember<CCurveBase, 1, kAsIs>;
using CVertexCal_LeftCurve360 = CFamilyMember<CCurveBase, 1, kFlipS>;
using CVertexCal_RightCurve180 = CFamilyMember<CCurveBase, 2, kAsIs>;
using CVertexCal_LeftCurve180 = CFamilyMember<CCurveBase, 2, kFlipS>;
using CVertexCal_RightCurve90 = CFamilyMember<CCurveBase, 4, kAsIs>;
using CVertexCal_LeftCurve90 = CFamilyMember<CCurveBase, 4, kFlipS>;
using CVertexCal_SmallToLargeLeftUp = CFamilyMember<CCornerZoomBase, kAsIs>;
using CVertexCal_SmallToLargeRightUp = CFamilyMember<CCornerZoomBase, kFlipS>;
using CVertexCal_SmallToLargeLeftBottom = CFamilyMember<CCornerZoomBase, kFlipST>;
using CVertexCal_SmallToLargeRightBottom = CFamilyMember<CCornerZoomBase, kFlipT>;
using CVertexCal_CenterToBorderRect = CFamilyMember<CRectBase, false>;
using CVertexCal_BorderToCenterRect = CFamilyMember<CRectBase, true>;
using CVertexCal_CenterToBorderLozenge = CFamilyMember<CLozengeBase, false>;
using CVertexCal_BorderToCenterlozenge = CFamilyMember<CLozengeBase, true>;
using CVertexCal_CenterToBorderCross = CFamilyMember<CCrossBase, false>;
using CVertexCal_BorderToCenterCross = CFamilyMember<CCrossBase, true>;
using CVertexCal_D3DLeftRightOpen = CFamilyMember<CSwingBase, false>;
using CVertexCal_D3DUpDownOpen = CFamilyMember<CSwingBase, true>;

using Maker = std::unique_ptr<CVertexCalculator> (*)();
template <class C>
std::unique_ptr<CVertexCalculator> Make() {
    return std::make_unique<C>();
}

// One entry per effect index.
constexpr Maker kCalculators[kEffCalculatorCount] = {
    Make<CVertexCal_NextPage>,
    Make<CVertexCal_LeftCover>,
    Make<CVertexCal_RightCover>,
    Make<CVertexCal_TopCover>,
    Make<CVertexCal_BottomCover>,
    Make<CVertexCal_LeftTopObliqueLineCover>,
    Make<CVertexCal_RightTopObliqueLineCover>,
    Make<CVertexCal_LeftBottomObliqueLineCover>,
    Make<CVertexCal_RightBottomObliqueLineCover>,
    Make<CVertexCal_LeftTopLineCover>,
    Make<CVertexCal_RightTopLineCover>,
    Make<CVertexCal_LeftBottomLineCover>,
    Make<CVertexCal_RightBottomLineCover>,
    Make<CVertexCal_GrillesHorizontal>,
    Make<CVertexCal_GrillesVertical>,
    Make<CVertexCal_LeftRightOpen>,
    Make<CVertexCal_UpDownOpen>,
    Make<CVertexCal_LeftRightClose>,
    Make<CVertexCal_UpDownClose>,
    Make<CVertexCal_UpShift>,
    Make<CVertexCal_DownShift>,
    Make<CVertexCal_LeftShift>,
    Make<CVertexCal_RightShift>,
    Make<CVertexCal_LeftUpShift>,
    Make<CVertexCal_RightUpShift>,
    Make<CVertexCal_LeftBottomShift>,
    Make<CVertexCal_RightBottomShift>,
    Make<CVertexCal_mosaicSmall>,
    Make<CVertexCal_mosaicMiddle>,
    Make<CVertexCal_mosaicLarge>,
    Make<CVertexCal_ColorChange>,
    Make<CVertexCal_RightCurve360>,
    Make<CVertexCal_LeftCurve360>,
    Make<CVertexCal_RightCurve180>,
    Make<CVertexCal_LeftCurve180>,
    Make<CVertexCal_RightCurve90>,
    Make<CVertexCal_LeftCurve90>,
    Make<CVertexCal_SmallToLargeMiddle>,
    Make<CVertexCal_SmallToLargeLeftUp>,
    Make<CVertexCal_SmallToLargeRightUp>,
    Make<CVertexCal_SmallToLargeLeftBottom>,
    Make<CVertexCal_SmallToLargeRightBottom>,
    Make<CVertexCal_CenterToBorderRect>,
    Make<CVertexCal_BorderToCenterRect>,
    Make<CVertexCal_CenterToBorderLozenge>,
    Make<CVertexCal_BorderToCenterlozenge>,
    Make<CVertexCal_CenterToBorderCross>,
    Make<CVertexCal_BorderToCenterCross>,
    Make<CVertexCal_D3DLeftRightOpen>,
    Make<CVertexCal_D3DUpDownOpen>,
};

}  // namespace

int CVertexCalculator::Calculate(float cu, float cv, int mirrorMode, uint8_t alpha, int direction,
                                 int repeatX, int repeatY, float p, int x, int y, int w, int h,
                                 int* primitiveType, int* primitiveCount, int* vertexCount, SEffVertex* v) {
    p = p >= 0.0f ? std::min(p, 1.0f) : 0.0f;  // NaN as 0
    const float left = float(x) - 0.5f, top = float(y) - 0.5f;
    const float right = float(x) + float(w) - 0.5f, bottom = float(y) + float(h) - 0.5f;

    // Repeat counts come from project files (up to 255 x 255): shrink a grid
    // whose vertices would not fit rather than write past the array.
    int cols = Cols(repeatX), rows = Rows(repeatY);
    if (const int perCell = 3 * TrianglesPerCell(direction == 1)) {
        while (cols * rows * perCell > kEffVertexCapacity) {
            if (cols >= rows)
                --cols;
            else
                --rows;
        }
    }
    Compute(direction, cols, rows, float(w) * p, float(h) * p, float(w), float(h), left, top, right, bottom,
            primitiveType, primitiveCount, v);

    const int n = *primitiveCount;
    switch (*primitiveType) {
        case 1:
            *vertexCount = n;
            break;
        case 2:
            *vertexCount = 2 * n;
            break;
        case 3:
            *vertexCount = n + 1;
            break;
        case 4:
            *vertexCount = 3 * n;
            break;
        case 5:
            *vertexCount = n + 2;
            break;
        default:
            break;
    }
    *vertexCount = std::clamp(*vertexCount, 0, kEffVertexCapacity);

    const uint32_t diffuse = uint32_t(alpha) << 24 | 0xFFFFFFu;
    for (int k = 0; k < *vertexCount; ++k) {
        SEffVertex& vx = v[k];
        const float u = vx.u, t = vx.v;
        switch (mirrorMode) {
            case 1:
                vx.v = -t;
                break;
            case 2:
                vx.u = 2 * cu - u;
                vx.v = 2 * cv - t;
                break;
            case 3:
                vx.u = cu - (t - cv);
                vx.v = cv + (u - cu);
                break;
            case 4:
                vx.u = cu + (t - cv);
                vx.v = cv - (u - cu);
                break;
            default:
                break;
        }
        vx.diffuse = diffuse;
    }
    return 1;
}

std::unique_ptr<CVertexCalculator> CreateVertexCalculator(int index) {
    if (index < 0 || index >= kEffCalculatorCount) return nullptr;
    return kCalculators[index]();
}
