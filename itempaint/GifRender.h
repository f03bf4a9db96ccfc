// The animated GIF (kind 6): each frame, composed by its disposal, scaled to
// the item's size and keyed on black. Frames switch on the item's play time
// (frames counted x frame interval), so a paused item holds its frame.
#pragma once

#include <QtGui/QImageReader>
#include <memory>

#include "DIBRender.h"

struct IGif;

class CGifRender : public CDIBRender {
public:
    CGifRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT PrepareFrame() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // Index of the frame drawn at the last switch (-1 before the first).
    int32_t ShownFrame() const { return m_shown; }
    int32_t DisplayTime() const { return m_displayTime; }

protected:
    ~CGifRender() override = default;

private:
    // The next frame of the file; after the last one the file is read again
    // from its first frame.
    bool NextFrame(QImage* frame, int32_t* hundredths);
    void Switch(int32_t t);

    lt::ComPtr<IGif> m_data;
    QString m_path;
    std::unique_ptr<QImageReader> m_reader;
    int32_t m_next = 0;  // index of the frame the reader gives next
    int32_t m_shown = -1;
    int64_t m_lastSwitch = 0;
    int32_t m_displayTime = 0;
};
