// The external program item: another program started by the item, its window
// laid over the item's rectangle of the output window. Nothing is drawn into
// a texture; the program's own window covers the item.
#pragma once

#include <memory>
#include <vector>

#include "IRBase.h"
#include "ltplatform/xwin/XWin.h"
#include "showmodel/ItemKinds.h"

class QProcess;

class CExeItemPaint : public CIRBase {
public:
    CExeItemPaint();

    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t reserved) override;
    HRESULT Load() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;

    // For inspection: the host window, the chosen window and the list found.
    lt::xwin::WindowId HostWindow() const { return m_host; }
    lt::xwin::WindowId ChosenWindow() const { return m_chosen; }
    const std::vector<lt::xwin::WindowInfo>& WindowList() const { return m_windows; }
    // The search's pause before each of its four rounds (ms).
    static constexpr int kSearchPauseMs = 800;
    static constexpr int kSearchRounds = 4;
    static constexpr int kExitWaitMs = 1000;

protected:
    ~CExeItemPaint() override;

private:
    HRESULT Choose();
    HRESULT EmbedChosen();
    void Reposition();
    void EndProgram();
    int32_t BorderWidth(QRect* regionRect);

    lt::ComPtr<IExeItem> m_exe;
    lt::ComPtr<IItem> m_item;
    std::unique_ptr<QProcess> m_process;
    std::vector<lt::xwin::WindowInfo> m_windows;
    lt::xwin::WindowId m_chosen = 0;
    lt::xwin::WindowId m_host = 0;
    int32_t m_hostWidth = 0, m_hostHeight = 0;
    lt::xwin::Windows m_x;
};
