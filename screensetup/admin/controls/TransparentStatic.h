// A text label that looks transparent on a parent with a picture or
// gradient background: it keeps a copy of the parent's background behind it,
// taken at its first paint, and draws its text over that copy.
#pragma once

#include <QImage>
#include <QLabel>

namespace lt::screensetup {

class CTransparentStatic : public QLabel {
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // Repaints the whole control, so nothing of the old text is left.
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_background;
};

}  // namespace lt::screensetup
