// What the painted renderers' tests share: a device under Xvfb, renderers
// made through the factory, the texture read back, and a tick and second the
// test drives.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "D3D.h"
#include "DIBRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

namespace lt::testing {

// Inline variables, so every source file that includes this header shares one clock. A test moves
// time by assigning to them.
inline uint32_t g_tick = 1000;
inline int32_t g_second = 0;

class DIBFixture : public lt::test::GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // These outlive a test, so each one starts again from the same values.
        g_tick = 1000;
        g_second = 0;
        SetItemPaintTick([] { return g_tick; });
        SetItemPaintSecond([] { return g_second; });
    }
    void TearDown() override {
        // Renderers are closed before the clock hooks are taken away, so one that asks for the
        // time while closing still gets the test's.
        for (auto& r : m_renders) r->Close();
        m_renders.clear();
        SetItemPaintTick(nullptr);
        SetItemPaintSecond(nullptr);
    }

    static lt::ComPtr<IItem> Item(int32_t kind, uint32_t back = 0xFF000080) {
        lt::ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        if (item) item->SetBackColor(back);
        return item;
    }
    template <class Face>
    static lt::ComPtr<Face> FaceOf(IItem* item) {
        lt::ComPtr<Face> face;
        EXPECT_EQ(item->QueryInterface(Face::Iid(), face.PutVoid()), S_OK);
        return face;
    }

public:
    static LOGFONTW Font(int height, bool italic = false) {
        LOGFONTW lf;
        lf.lfHeight = height;
        lf.lfItalic = italic ? 1 : 0;
        const char16_t face[] = u"DejaVu Sans";
        // Copies the terminating zero too: 12 units of 2 bytes, 24 in all.
        std::memcpy(lf.lfFaceName, face, sizeof face);
        return lf;
    }

protected:
    // The renderer of an item through the factory; null when it failed.
    template <class R>
    R* Make(IItem* item, int w = 64, int h = 32, HRESULT* status = nullptr, const QString& base = QString()) {
        // The pointer returned is borrowed and valid until TearDown. The cast to R is unchecked,
        // so R must be the class the factory makes for the item's kind.
        IItemPaint* paint = nullptr;
        const HRESULT hr =
            CreateItemPaint(&paint, item, &m_d3d, nullptr, QRect(0, 0, w, h), 40.0f, 0, 1, base, 0, nullptr);
        if (status) *status = hr;
        if (LT_FAILED(hr) || !paint) return nullptr;
        auto* base_ = static_cast<CIRBase*>(paint);
        // Takes over the reference the factory handed out, without adding one.
        m_renders.push_back(lt::ComPtr<CIRBase>::Adopt(base_));
        return static_cast<R*>(base_);
    }
    // Level 0 of the renderer's texture, w x h pixels from the top left.
    static std::vector<uint32_t> Texture(CIRBase* r, int w, int h) {
        // Stays empty when the texture cannot be had or locked, so callers should check the size
        // before indexing.
        std::vector<uint32_t> px;
        lt::ComPtr<lt::gfx::IGfxTexture> tex;
        if (LT_FAILED(r->GetRenderTexture(tex.Put(), nullptr, nullptr, nullptr, nullptr, nullptr)) || !tex)
            return px;
        lt::gfx::LockedRect lr;
        if (LT_FAILED(tex->LockRect(0, &lr, nullptr, 0))) return px;
        px.resize(size_t(w) * h);
        // Rows are copied one by one because the pitch may exceed w * 4. Pixel (x, y) lands at y *
        // w + x; w and h must lie within the texture.
        for (int y = 0; y < h; ++y)
            std::memcpy(&px[size_t(y) * w], static_cast<uint8_t*>(lr.bits) + y * lr.pitch, size_t(w) * 4);
        tex->UnlockRect(0);
        return px;
    }

    std::vector<lt::ComPtr<CIRBase>> m_renders;
};

}  // namespace lt::testing
