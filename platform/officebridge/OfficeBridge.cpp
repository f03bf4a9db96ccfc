/*
 * Loads a PDF with Poppler and gives its page count, page sizes and images; while no document is
 * held the count is 0, so the index checks return empty results before the document is touched.
 */
#include "ltplatform/officebridge/OfficeBridge.h"

#include <poppler-qt6.h>

namespace lt::office {

struct PdfPages::Impl {
    std::unique_ptr<Poppler::Document> doc;
};

PdfPages::PdfPages() : m(std::make_unique<Impl>()) {}
PdfPages::~PdfPages() = default;

HRESULT PdfPages::Load(const QString& path) {
    m->doc = Poppler::Document::load(path);
    // A document still locked by a password counts as a failure, and no earlier document is left
    // behind either.
    if (!m->doc || m->doc->isLocked()) {
        m->doc.reset();
        return E_FAIL;
    }
    // Pages compose over the caller's background, as a picture without paper.
    m->doc->setRenderHint(Poppler::Document::IgnorePaperColor);
    m->doc->setRenderHint(Poppler::Document::Antialiasing);
    m->doc->setRenderHint(Poppler::Document::TextAntialiasing);
    return S_OK;
}

int PdfPages::Count() const {
    return m->doc ? m->doc->numPages() : 0;
}

QSizeF PdfPages::PageSizePt(int index) const {
    if (index < 0 || index >= Count()) return {};
    const std::unique_ptr<Poppler::Page> page = m->doc->page(index);
    return page ? page->pageSizeF() : QSizeF();
}

QImage PdfPages::Render(int index, double dpiX, double dpiY) const {
    if (index < 0 || index >= Count() || dpiX <= 0 || dpiY <= 0) return {};
    const std::unique_ptr<Poppler::Page> page = m->doc->page(index);
    if (!page) return {};
    // A point is 1/72 inch, so a page of 612 by 792 points becomes 1224 by 1584 pixels at 144 dpi.
    return page->renderToImage(dpiX, dpiY);
}

}  // namespace lt::office
