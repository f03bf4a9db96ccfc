#include "FirstImgDlg.h"

#include <QPainter>

#include "ltapp/ui/LangText.h"
#include "zk4common/ModuleFolder.h"

namespace lt::editor {

namespace {
constexpr int kDialogId = 149;
}

CFirstImgDlg::CFirstImgDlg(QWidget* parent) : CPropertiesBase(1, kDialogId, parent) {
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    const int32_t language = lt::ui::LanguageIndex();
    const bool chinese = language == 1 || language == 2;
    m_file = FindShippedFile(chinese ? QStringLiteral("Language/main.bmp")
                                     : QStringLiteral("Language/main_english.bmp"));
    if (!m_file.isEmpty()) m_picture.load(m_file);
}

void CFirstImgDlg::paintEvent(QPaintEvent*) {
    // Drawn whole into one picture first, then shown in one block.
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    if (!m_picture.isNull()) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(frame.rect(), m_picture);
    }
    QPainter(this).drawImage(0, 0, frame);
}

}  // namespace lt::editor
