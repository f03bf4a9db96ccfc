// The page of a program node: it edits nothing and shows the start picture
// of the interface language.
#pragma once

#include <QImage>

#include "ltapp/editor/pages/PropertiesBase.h"

namespace lt::editor {

class CFirstImgDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    explicit CFirstImgDlg(QWidget* parent = nullptr);
    // The picture file shown ("Language/main.bmp" for the Chinese
    // languages, else "Language/main_english.bmp"); empty when missing.
    const QString& PictureFile() const { return m_file; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_file;
    QImage m_picture;
};

}  // namespace lt::editor
