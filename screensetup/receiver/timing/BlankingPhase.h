// The blanking interval between two scan lines split around the row-select
// chip 4051, as its wave shows it: the enable edge x1 and the disable edge x2
// between x = 60 and W - 60, and the line-switch marker within the enabled
// span. The first drawing turns the stored shares into pixels; from then on
// the pixels lead and each drawing gives back whole-percent shares.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace lt::screensetup {

// Whole percent of a fraction, absorbing float error (0.3299999 is 33).
int WholePercent(float f);

struct SBlankingShares {
    float start;       // blanking start to 4051 enable
    float end;         // 4051 disable to blanking end
    float lineSwitch;  // within the enabled span
};

// What a drawing labels: K before the enable edge, M between the edges, X
// after the disable edge, and the switch marker's percent.
struct SBlankingLabels {
    int before, between, after, lineSwitch;
};

class CBlankingPhase {
public:
    enum Target { kNone = 0, kEnable = 1, kDisable = 2, kSwitch = 3 };
    static constexpr int kMargin = 60;
    static constexpr int kZone = 7;

    CBlankingPhase(QSize client, SBlankingShares shares);

    // Draws into image (the client size) and answers the shares to store;
    // texts gives the language texts of the three captions.
    SBlankingShares Draw(QImage& image, const std::function<QString(const char*)>& texts);
    SBlankingLabels Labels() const { return m_labels; }

    Target HitTest(int x, int y) const;
    void Press(int x, int y);
    // Answers true: the drawing is due and the set is changed.
    bool Move(int x);
    void Release();
    // A left or right arrow on the last target; true when something moved.
    bool Arrow(bool right);

    bool Pressed() const { return m_press != 0; }
    Target LastTarget() const { return m_last; }
    int EnableX() const { return m_x1; }
    int DisableX() const { return m_x2; }
    int SwitchX() const;
    int EnabledLevel() const { return m_size.height() / 2 - 10; }
    int DisabledLevel() const { return m_size.height() - 10; }

private:
    float Span() const { return float(m_size.width() - 2 * kMargin); }
    int Right() const { return m_size.width() - kMargin; }

    QSize m_size;
    float m_s, m_e, m_w;
    int m_press = 0;
    Target m_target = kNone, m_last = kNone;
    int m_x1 = 0, m_x2 = 0;
    bool m_first = true;
    SBlankingLabels m_labels{};
};

}  // namespace lt::screensetup
