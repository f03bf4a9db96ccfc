// The effect data objects: small counted records that an effect's creator
// fills and hands to CreateEffRender.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "effect/Effect.h"

namespace {

// The calculator index of project type number t (2..50 give 1..49). Zero and
// negative numbers give a negative index that no render accepts; the lowest
// one keeps its value instead of wrapping round to a positive index.
int32_t IndexOfProjectType(int32_t t) {
    return t == INT32_MIN ? t : t - 1;
}

// The fields every kind shares; the only virtual of its own is the destructor.
class CEffData {
public:
    virtual ~CEffData() = default;

protected:
    int32_t m_kind = 0;
    int32_t m_frameCount = 0;
    int32_t m_repeatX = 0;
    int32_t m_repeatY = 0;
};

template <class Derived, class Interface>
class CEffDataImpl : public lt::CUnknownImpl<Derived, Interface>, public CEffData {
public:
    int32_t GetKind() override { return m_kind; }
    int32_t GetFrameCount() override { return m_frameCount; }
    int32_t GetRepeatX() override { return m_repeatX; }
    int32_t GetRepeatY() override { return m_repeatY; }
    void SetFrameCount(int32_t count) override { m_frameCount = count; }
    void SetRepeatX(int32_t n) override { m_repeatX = n; }
    void SetRepeatY(int32_t n) override { m_repeatY = n; }

    bool QueryExtra(REFIID iid, void** out) {
        if (iid != IID_IEffData) return false;
        *out = static_cast<IEffData*>(static_cast<Interface*>(this));
        return true;
    }
};

class CNormalEff final : public CEffDataImpl<CNormalEff, INormalEff> {
public:
    CNormalEff() { m_kind = kEffKindNormal; }
    int32_t GetType() override { return m_type; }
    int32_t GetDirection() override { return m_direction; }
    void SetType(int32_t t) override {
        // A random entrance or exit never picks the plain cut (index 0).
        if (t == 1)
            m_type = std::rand() % 49 + 1;
        else if (t <= 50)
            m_type = IndexOfProjectType(t);
    }
    void SetDirection(int32_t d) override { m_direction = d; }

private:
    int32_t m_type = 0;
    int32_t m_direction = 1;
};

class CStayEff final : public CEffDataImpl<CStayEff, IStayEff> {
public:
    CStayEff() { m_kind = kEffKindStay; }
    int32_t GetType() override { return 0; }
    void SetType(int32_t) override {}
};

class CTranEff final : public CEffDataImpl<CTranEff, ITranEff> {
public:
    CTranEff() { m_kind = kEffKindTran; }
    int32_t GetOutgoingType() override { return m_outgoingType; }
    int32_t GetType() override { return m_type; }
    void SetType(int32_t t) override {
        if (t == 1)
            m_type = std::rand() % 50;
        else if (t <= 50)
            m_type = IndexOfProjectType(t);
        // In a straight shift the new picture pushes the old one out with the
        // same calculator; otherwise the old one stays whole underneath.
        m_outgoingType = m_type >= 19 && m_type <= 22 ? m_type : 0;
    }

private:
    int32_t m_outgoingType = 0;
    int32_t m_type = 0;
};

template <class C, class I>
HRESULT Create(I** out) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    C* object = new (std::nothrow) C;
    if (!object) return E_OUTOFMEMORY;
    *out = object;  // the construction's reference is the caller's
    return S_OK;
}

}  // namespace

HRESULT CreateNormalEff(INormalEff** out) {
    return Create<CNormalEff>(out);
}
HRESULT CreateStayEff(IStayEff** out) {
    return Create<CStayEff>(out);
}
HRESULT CreateTranEff(ITranEff** out) {
    return Create<CTranEff>(out);
}
