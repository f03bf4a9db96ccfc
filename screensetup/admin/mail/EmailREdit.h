// The recipient list of the mailbox page: addresses separated by ";", each
// checked against the address pattern; the first wrong one shows red.
#pragma once

#include <QTextEdit>

namespace lt::screensetup {

class CEmailREdit final : public QTextEdit {
public:
    explicit CEmailREdit(QWidget* parent);

    // Whole-address match; a character outside GB2312 fails.
    static bool IsValidAddress(const QString& address);
    // The first wrong address with the ";" after it, as [start, end); false
    // when every address passes.
    static bool FindFirstInvalid(const QString& text, int& start, int& end);

    // Closes the list with ";" and colours its first wrong address.
    void CheckAndColour();
    QString Text() const { return toPlainText(); }
    // The range of the given colour, for the tests and the page.
    QColor ColourAt(int position) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Colour(int start, int end);
    void SetCaret(int position);
    void Select(int start, int end);
    void Separate();

    int m_tabPos = 0;
};

}  // namespace lt::screensetup
