// The page-picture generators: one class per item kind that plays as
// generated pages, each reusing the item's cache file while its source, size
// and parameters are unchanged, else writing it anew through its page writer.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

#include "itempaint/MultiPicture.h"
#include "lt/compat.h"
#include "lt/unknown.h"

class IProgressWatcher;
struct IItem;
struct ITable;

// The page every text and table writer draws on: 32-bit, top-down, exactly
// the page size; the background is the item's 0xAARRGGBB colour without alpha.
class CPageCanvas {
public:
    // 0xE0830010 when the page cannot be made.
    HRESULT Create(int32_t width, int32_t height, uint32_t backArgb);
    void Fill();
    // Black becomes 0 (transparent), every other pixel opaque.
    void ApplyAlpha();
    QImage& Image() { return m_image; }
    const uint8_t* Bits() const { return m_image.constBits(); }
    uint32_t Background() const { return m_back; }

private:
    QImage m_image;
    uint32_t m_back = 0;
};

// The parameter words of the header, by kind.
void SingleLineParams(int32_t* params, uint32_t back, uint32_t text, int32_t spacing, int32_t wordType,
                      const LOGFONTW& font);

// Single-line text pages: the text cut into pieces narrower than the page,
// one centred piece a page. 0xE0830002 for a size below 1 or no path.
HRESULT WriteSingleLinePages(const QString& text, const QString& fingerprint, int32_t wordType,
                             const LOGFONTW& font, uint32_t back, uint32_t textColour, int32_t spacing,
                             int32_t width, int32_t height, const QString& cacheFile, int32_t* pageCount);
// The pieces (first character, count) of a text at a page width, in UTF-16
// units; a piece never splits a surrogate pair.
QList<QPair<int32_t, int32_t>> CutSingleLine(const QString& text, const QFont& font, int32_t spacing,
                                             int32_t pageWidth);

// Table pages from a ".tbs" file. E_FAIL when a heading row is wanted and the
// table has no cells; 0xE083000F when the file cannot be read.
HRESULT WriteTablePages(const QString& tableFile, int32_t showHead, int32_t showName,
                        const QString& fingerprint, int32_t width, int32_t height, const QString& cacheFile,
                        int32_t* pageCount);

class CMultiPicGen {
public:
    virtual ~CMultiPicGen() = default;
    virtual HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& workFolder,
                         IProgressWatcher* watcher);
    // Generate, then the page count and cache path into the item.
    virtual HRESULT Run();
    virtual void ReleaseData() = 0;
    virtual HRESULT GetItem(IItem** out) = 0;
    virtual HRESULT Generate(int32_t* pageCount) = 0;

    QString CacheFile() const { return m_cacheFolder + QLatin1String(kMultiPicFileName); }

protected:
    // The existing cache file is whole and made from this fingerprint, size
    // and parameter words; its page count then.
    bool Reusable(const QString& fingerprint, const int32_t* params, int32_t* pageCount) const;
    void BeginWork();

    int32_t m_width = 0, m_height = 0;
    QString m_workFolder;
    IProgressWatcher* m_watcher = nullptr;
    QString m_cacheFolder;
};

// The generator of a kind (4, 5, 11-13, 16), or null.
CMultiPicGen* MakeMultiPicGen(int32_t kind);
