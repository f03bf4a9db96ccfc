// CTVRender: a TV item (kind 8). It decodes nothing: it draws the texture of
// the shared capture of its device indices.
#include "IRBase.h"
#include "TVCapture.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// Create opens or joins the shared capture and registers this renderer's Id as a user of it; Close
// and the destructor take that registration back. In between the renderer holds a reference to the
// capture's texture and no frames of its own.
class CTVRender final : public CIRBase {
public:
    CTVRender() { m_textureFormat = Format::X8R8G8B8; }

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override {
        if (!item || item->GetKind() != ITEM_TV) return lt::E_PARAM;
        HRESULT hr = CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1,
                                     basePath, reserved2);
        if (LT_FAILED(hr)) return hr;
        hr = item->QueryInterface(IID_ITV, m_tv.PutVoid());
        if (LT_FAILED(hr)) return hr;
        const int32_t audio = m_tv->GetAudioDeviceIndex(), video = m_tv->GetVideoDeviceIndex();
        hr = OpenTVCapture(d3d, audio, video, m_tv->GetDeviceSource(), m_tv->GetChannel(),
                           m_tv->GetCountryCode(), m_tv->GetInputType());
        if (LT_FAILED(hr)) {
            // The notice is extra: the caller still gets the error code from opening the capture.
            if (m_callback) {
                const QString text = GetLangString(QStringLiteral("IDS_OPEN_V_CAPTURE_ERROR"));
                m_callback->OnRenderEvent(kRenderEventNotice, reinterpret_cast<const char16_t*>(text.utf16()),
                                          0);
            }
            return hr;
        }
        // Registration must come before the texture request below, because GetTVTexture is given
        // the user's Id and not the device indices.
        AddTVUser(audio, video, Id());
        // Set before the texture is fetched, so that a failed fetch still leaves Close or the
        // destructor to remove the user.
        m_user = true;
        return GetTVTexture(Id(), m_texture.Put());
    }

    HRESULT Load() override { return S_OK; }
    HRESULT RefreshContent() override { return S_OK; }

    // The texture is the capture's: "making" it fetches it again.
    HRESULT CreateTexture() override {
        // S_FALSE tells that a texture is already held; without a registration there is no capture
        // to ask.
        if (m_texture) return S_FALSE;
        return m_user ? GetTVTexture(Id(), m_texture.Put()) : lt::E_NULLPOINT;
    }

    HRESULT Close() override {
        if (m_user) RemoveTVUser(Id());
        // Cleared so that a second Close, or the destructor after Close, does not remove the user
        // again.
        m_user = false;
        CIRBase::Close();
        m_tv = nullptr;
        return S_OK;
    }

    HRESULT GetItem(IItem** item) override {
        if (!item) return lt::E_PARAM;
        if (!m_tv) return E_FAIL;
        return m_tv->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
    }

    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override {
        const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
        // S_FALSE from the base means it left the property to this class; any other result is
        // final.
        if (base != S_FALSE) return base;
        ComPtr<ITV> from;
        const HRESULT hr = changed->QueryInterface(IID_ITV, from.PutVoid());
        if (LT_FAILED(hr)) return hr;
        if (!m_tv) return E_FAIL;
        // Looked up by this item's own indices, not those of the changed item. The result may be
        // null, in which case the item is still updated and just the device call is skipped.
        IVACapture* capture = FindTVCapture(m_tv->GetAudioDeviceIndex(), m_tv->GetVideoDeviceIndex());
        const QString n = QString::fromUtf16(name);
        // Each branch updates the item first and then the device. The capture is shared, so a new
        // channel shows in all renderers on the same index pair. Other names change nothing and
        // return success.
        if (n == u"Channel") {
            m_tv->SetChannel(from->GetChannel());
            if (capture) capture->SetChannel(from->GetChannel());
        } else if (n == u"InputType") {
            m_tv->SetInputType(from->GetInputType());
            if (capture) capture->SetInputType(from->GetInputType());
        } else if (n == u"DeviceSource") {
            m_tv->SetDeviceSource(from->GetDeviceSource());
            if (capture) capture->SetInput(from->GetDeviceSource());
        }
        return hr;
    }

private:
    ~CTVRender() override {
        if (m_user) RemoveTVUser(Id());
    }

    ComPtr<ITV> m_tv;
    bool m_user = false;
};

}  // namespace

CIRBase* MakeTVRender() {
    return new CTVRender;
}
