// CScoreRender: a score board (kind 99): the two teams' scores around a
// middle text, up to two label rows per team, a picture per side and a game
// clock. The clock belongs to the item's score face: while playing, the
// renderer advances its elapsed seconds once per change of the wall clock's
// second and clears its running flag at the end.
#pragma once

#include "DIBRender.h"
#include "showmodel/ItemKinds.h"

class CScoreRender : public CDIBRender {
public:
    CScoreRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT PrepareFrame() override;
    HRESULT RefreshContent() override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // The clock as last drawn.
    QString ClockText();

protected:
    ~CScoreRender() override = default;

private:
    // Under m_pictureLock.
    void Draw();
    void ApplyKey();

    lt::ComPtr<IScore> m_score;
    QString m_clock;
    int32_t m_lastSecond = -1;
};
