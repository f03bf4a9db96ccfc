// The rich text editor of text items, exchanging its content as RTF, and the
// file chooser of the editor's dialogs.
#pragma once

#include <QFileDialog>
#include <QTextEdit>
#include <memory>

#include "lt/compat.h"
#include "zk4controls_export.h"

class QPaintDevice;

class ZK4CONTROLS_EXPORT CRichEditCtrlEx : public QTextEdit {
public:
    explicit CRichEditCtrlEx(QWidget* parent = nullptr);
    ~CRichEditCtrlEx() override;

    // The whole content, as RTF text in the ANSI code page.
    void SetRTF(const QString& rtf);
    void GetRTF(QString& rtf) const;

    void ChangeSelectionBkClr(COLORREF color);
    void ChangeSelectionClr(COLORREF color);
    // At most 31 characters of the name are kept.
    void ChangeSelectionFontName(const QString& name);
    void ChangeSelectionFontSize(int twips);
    void ChangeSelectionBold(int on);
    void ChangeSelectionItalic(int on);
    void ChangeSelectionUnderLine(int on);
    // 1 left, 2 right, 3 centre.
    void SetAlignment(int alignment);
    // 0 no wrapping, 1 at the window's edge, 2 at lineWidth twips measured on
    // the default printer (the display when there is none).
    void WrapChanged(int mode, int lineWidth);

    // The device mode 2 measured on; null before it.
    const QPaintDevice* WrapTarget() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PasteRecoloured();
    std::unique_ptr<QPaintDevice> m_dcTarget;
};

class ZK4CONTROLS_EXPORT CFileDialogEx : public QFileDialog {
public:
    // Flags of the callers: multiple selection, file must exist.
    static constexpr uint32_t kAllowMultiSelect = 0x00000200;
    static constexpr uint32_t kFileMustExist = 0x00001000;
    static constexpr size_t kNameBuffer = 16384;

    // filter in the "Text (*.txt)|*.txt|All (*.*)|*.*||" form; the file name
    // is not used: the dialog always starts empty.
    CFileDialogEx(int open, const QString& defaultExtension, const QString& fileName, uint32_t flags,
                  const QString& filter, QWidget* parent);

    static QStringList ConvertFilter(const QString& filter);
};
