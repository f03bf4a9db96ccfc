// The generators of the text and table kinds and their shared page canvas.
#include "MultiPicGen.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "itempaint/TextSources.h"
#include "lt/logfont.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"
#include "zk4common/ProgressWatcher.h"

using lt::ComPtr;

// Sides from 1 to kMaxSide are accepted, and a failed allocation gives the same error as a bad
// size. The alpha byte of the colour is dropped here and Fill puts an opaque one back: 0x80112233
// is kept as 0x112233 and painted as 0xFF112233.
HRESULT CPageCanvas::Create(int32_t width, int32_t height, uint32_t backArgb) {
    if (width < 1 || height < 1 || width > CMultiPicture::kMaxSide || height > CMultiPicture::kMaxSide)
        return lt::E_CREATEDC;
    m_image = QImage(width, height, QImage::Format_ARGB32);
    if (m_image.isNull()) return lt::E_CREATEDC;
    m_back = backArgb & 0xFFFFFFu;
    return S_OK;
}

void CPageCanvas::Fill() {
    m_image.fill(QColor::fromRgb(0xFF000000u | m_back));
}

void CPageCanvas::ApplyAlpha() {
    // Create chose Format_ARGB32, so each scan line is width() 32-bit pixels and can be handled as
    // a uint32_t array. Run this after drawing, because it works on the pixels present at the
    // time.
    for (int y = 0; y < m_image.height(); ++y)
        MakeBlackTransparent(reinterpret_cast<uint32_t*>(m_image.scanLine(y)), m_image.width());
}

// Packs everything besides the text and page size that shapes a single-line page, to be compared
// with the header of a cached file. Slots 0 to 3 hold colours, spacing and word type; the font
// follows from slot 4 in 4-byte words. Slots after the font are not written, so the caller must
// pass a zeroed array. Changing this order makes existing cache files mismatch.
void SingleLineParams(int32_t* params, uint32_t back, uint32_t text, int32_t spacing, int32_t wordType,
                      const LOGFONTW& font) {
    params[0] = int32_t(back);
    params[1] = int32_t(text);
    params[2] = spacing;
    params[3] = wordType;
    uint8_t bytes[lt::kLogFontBytes];
    lt::WriteLogFont(bytes, font);
    // Going through serialized bytes and a little-endian read gives the same integers on any host,
    // and no struct padding can get into the comparison.
    for (size_t i = 0; i < lt::kLogFontBytes / 4; ++i) params[4 + i] = int32_t(lt::ReadLE32(bytes + 4 * i));
}

// The cache folder depends on the work folder and the item's id, so items with different ids can
// keep separate files. The derived classes call this after taking their data face and before
// reading their source.
HRESULT CMultiPicGen::Init(IItem* item, int32_t width, int32_t height, const QString& workFolder,
                           IProgressWatcher* watcher) {
    if (!item || !item->IsMultiPic()) return lt::E_PARAM;
    m_width = width;
    m_height = height;
    m_workFolder = workFolder;
    m_watcher = watcher;
    m_cacheFolder = MultiPicCacheFolder(workFolder, item->GetId());
    QDir().mkpath(m_cacheFolder);  // a failure shows when the file is written
    return S_OK;
}

// Needs a successful Init and must come before ReleaseData, since GetItem fails once the face is
// gone. The page count and file path reach the item only after Generate succeeds, so a failure
// leaves its previous values in place. An item that offers no page interface does not turn a
// successful run into an error.
HRESULT CMultiPicGen::Run() {
    int32_t count = 0;
    const HRESULT hr = Generate(&count);
    if (LT_FAILED(hr)) return hr;
    ComPtr<IItem> item;
    if (LT_SUCCEEDED(GetItem(item.Put())) && item) {
        ComPtr<IMultiPic> pages;
        if (LT_SUCCEEDED(item->GetMultiPic(pages.Put())) && pages) {
            pages->SetPicCount(count);
            pages->SetFilePath(CacheFile());
        }
    }
    return hr;
}

// A cached file is reused only if it is complete and its fingerprint, page size and 32 parameters
// match. For example, a file made at 640 x 360 is rejected for a 640 x 480 region even when the
// text is the same. pageCount is written only on a match.
bool CMultiPicGen::Reusable(const QString& fingerprint, const int32_t* params, int32_t* pageCount) const {
    const QFileInfo info(CacheFile());
    if (!info.exists() || !info.isFile()) return false;
    CMultiPicture file;
    if (LT_FAILED(file.OpenForRead(CacheFile()))) return false;
    file.ReadHeader();
    const SMultiPicHeader& h = file.Header();
    if (h.Fingerprint().compare(fingerprint, Qt::CaseInsensitive) != 0 || h.width != m_width ||
        h.height != m_height || !file.IsComplete())
        return false;
    // Slots a kind does not use are compared as well, so they must hold the same value on each
    // run; the generators get this by zero-initializing the array.
    for (int i = 0; i < 32; ++i)
        if (h.params[i] != params[i]) return false;
    *pageCount = h.count;
    return true;
}

// Generators call this only after Reusable has said no, so the watcher sees no start for pages
// taken from the cache.
void CMultiPicGen::BeginWork() {
    if (m_watcher) m_watcher->Begin();
}

namespace {

// Each kind holds its data face from Init to ReleaseData.
template <class Face>
class CKindGen : public CMultiPicGen {
public:
    // Drops the reference to the item's data. GetItem returns E_FAIL from then on, so neither Run
    // nor Generate may follow without a new Init.
    void ReleaseData() override { m_data = nullptr; }
    HRESULT GetItem(IItem** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_data) return E_FAIL;
        // QueryInterface hands out a counted reference, which the caller's ComPtr releases.
        return m_data->QueryInterface(IID_IItem, reinterpret_cast<void**>(out));
    }

protected:
    // The kind is checked before the interface is asked for, so an item of another kind is refused
    // even if it offers the same face. A query that succeeds but yields null is treated as a bad
    // parameter, so after S_OK m_data can be used without a test.
    HRESULT TakeData(IItem* item, int32_t kind, REFIID iid) {
        if (!item || item->GetKind() != kind) return lt::E_PARAM;
        const HRESULT hr = item->QueryInterface(iid, m_data.PutVoid());
        return LT_FAILED(hr) ? hr : (m_data ? S_OK : lt::E_PARAM);
    }
    ComPtr<Face> m_data;
};

class CMultiPicGenST : public CKindGen<ISingleLineText> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        HRESULT hr = TakeData(item, ITEM_SINGLELINETEXT, IID_ISingleLineText);
        if (LT_FAILED(hr)) return hr;
        if (m_data->GetIsScroll()) return lt::E_PARAM;  // scrolling text plays live
        hr = CMultiPicGen::Init(item, width, height, work, watcher);
        if (LT_FAILED(hr)) return hr;
        // Text that cannot be read is treated as empty text and Init still succeeds. The
        // fingerprint is then not computed, so no digest of an empty string is stored.
        if (LT_FAILED(GetSingleLineText(m_data.Get(), m_text, work))) m_text.clear();
        if (!m_text.isEmpty()) m_fingerprint = Md5OfText(m_text);
        return S_OK;
    }
    HRESULT Generate(int32_t* count) override {
        ComPtr<IItem> item;
        GetItem(item.Put());
        LOGFONTW font;
        m_data->GetLogFont(&font);
        // Opaque black stands in when the item cannot be obtained. The same value goes into the
        // parameters and to the page writer, so the comparison matches what is drawn.
        const uint32_t back = item ? item->GetBackColor() : 0xFF000000u;
        int32_t params[32] = {};
        SingleLineParams(params, back, m_data->GetTextColor(), m_data->GetWordSpacing(),
                         m_data->GetWordType(), font);
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        BeginWork();
        return WriteSingleLinePages(m_text, m_fingerprint, m_data->GetWordType(), font, back,
                                    m_data->GetTextColor(), m_data->GetWordSpacing(), m_width, m_height,
                                    CacheFile(), count);
    }

private:
    QString m_text, m_fingerprint;
};

class CMultiPicGenMT : public CKindGen<IMultiLineText> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        HRESULT hr = TakeData(item, ITEM_MULTILINETEXT, IID_IMultiLineText);
        if (LT_FAILED(hr)) return hr;
        hr = CMultiPicGen::Init(item, width, height, work, watcher);
        if (LT_FAILED(hr)) return hr;
        if (LT_FAILED(GetMultiLineRtf(m_data.Get(), work, m_rtf))) m_rtf.clear();
        // Latin-1 maps each RTF byte to exactly one character, so a change in any byte reaches the
        // digest and no decoding can fail.
        if (!m_rtf.isEmpty()) m_fingerprint = Md5OfText(QString::fromLatin1(m_rtf));
        return S_OK;
    }
    HRESULT Generate(int32_t* count) override {
        ComPtr<IItem> item;
        GetItem(item.Put());
        const uint32_t back = item ? item->GetBackColor() : 0xFF000000u;
        // Only the background and the alignment are listed, since fonts and text colours are part
        // of the RTF and so already count in the fingerprint.
        int32_t params[32] = {int32_t(back), m_data->GetCenteralAlign()};
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        // The size is tested only when pages have to be made, and before BeginWork, so the watcher
        // is not started for a page that cannot exist.
        if (m_width < 1 || m_height < 1) return lt::E_CREATEWND;
        BeginWork();
        return WriteMultiLineTextPages(back, m_rtf, m_fingerprint, m_watcher, m_width, m_height,
                                       m_data->GetCenteralAlign(), CacheFile(), count);
    }

private:
    QByteArray m_rtf;
    QString m_fingerprint;
};

class CMultiPicGenTable : public CKindGen<ITable> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        HRESULT hr = TakeData(item, ITEM_TABLE, IID_ITable);
        if (LT_FAILED(hr)) return hr;
        hr = CMultiPicGen::Init(item, width, height, work, watcher);
        if (LT_FAILED(hr)) return hr;
        ComPtr<IFileSource> source;
        if (LT_SUCCEEDED(m_data->GetFileSource(source.Put())) && source) m_path = source->GetFullPath(work);
        // Qt treats only the forward slash as a separator on Linux, so a stored path such as
        // lists\prices.xls becomes lists/prices.xls before it is looked up.
        m_path.replace(u'\\', u'/');
        const QFileInfo info(m_path);
        if (m_path.isEmpty() || !info.exists() || info.isDir()) return lt::E_FILENOTEXIST;
        // The fingerprint covers the file's contents and not its path: an edited table is drawn
        // again, while the same file moved elsewhere can still use the cached pages.
        if (!Md5OfFile(m_path, m_fingerprint)) return lt::E_FINGERPRINT;
        return S_OK;
    }
    HRESULT Generate(int32_t* count) override {
        if (!m_data) return lt::E_PARAM;
        // The two switches serve both as the cache key and as the arguments of WriteTablePages
        // below, so the values compared are the values drawn.
        int32_t params[32] = {m_data->GetIsShowHead(), m_data->GetIsShowTableName()};
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        BeginWork();
        return WriteTablePages(m_path, params[0], params[1], m_fingerprint, m_width, m_height, CacheFile(),
                               count);
    }

private:
    QString m_path, m_fingerprint;
};

// The Office kinds: the document named by the item's file source,
// fingerprinted by its contents.
template <class Face>
class COfficeGen : public CKindGen<Face> {
protected:
    // Shared Init of the Word, Excel and PowerPoint generators; they differ only in the kind and
    // interface id. The document must exist and be readable now, because its digest is taken here,
    // before Generate decides whether the cached pages still fit.
    HRESULT TakeDocument(IItem* item, int32_t kind, REFIID iid, int32_t width, int32_t height,
                         const QString& work, IProgressWatcher* watcher) {
        // Members of a base that depends on Face are found only through this->, as the compiler
        // does not look into such a base for plain names.
        HRESULT hr = this->TakeData(item, kind, iid);
        if (LT_FAILED(hr)) return hr;
        hr = CMultiPicGen::Init(item, width, height, work, watcher);
        if (LT_FAILED(hr)) return hr;
        ComPtr<IFileSource> source;
        if (LT_SUCCEEDED(this->m_data->GetFileSource(source.Put())) && source)
            m_path = source->GetFullPath(work);
        m_path.replace(u'\\', u'/');
        const QFileInfo info(m_path);
        if (m_path.isEmpty() || !info.exists() || info.isDir()) return lt::E_FILENOTEXIST;
        if (!Md5OfFile(m_path, m_fingerprint)) return lt::E_FINGERPRINT;
        return S_OK;
    }
    // Gives the item's background for both the parameters and the converter call, with opaque
    // black when the item is not available.
    uint32_t Back() {
        ComPtr<IItem> item;
        this->GetItem(item.Put());
        return item ? item->GetBackColor() : 0xFF000000u;
    }
    QString m_path, m_fingerprint;
};

class CMultiPicGenWord : public COfficeGen<IWord> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        return TakeDocument(item, ITEM_WORD, IID_IWord, width, height, work, watcher);
    }
    HRESULT Generate(int32_t* count) override {
        if (!m_data) return lt::E_PARAM;
        const uint32_t back = Back();
        // The slot order is that of the cached header, not that of the Word2Bmp arguments.
        const int32_t params[32] = {m_data->GetIsReversClr(),    m_data->GetIsFitWnd(),
                                    m_data->GetIsReversAS(),     int32_t(back),
                                    m_data->GetIsReversMargin(), m_data->GetSwitchWay()};
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        BeginWork();
        // Slot 4 (margins) is passed before slot 2 (aspect). Both are int32_t, so a swap would
        // compile and only show in the pages.
        return Word2Bmp(m_watcher, m_width, m_height, params[0], m_path, m_fingerprint, CacheFile(), count,
                        back, params[1], params[4], params[2], params[5]);
    }
};

class CMultiPicGenExcel : public COfficeGen<IExcel> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        return TakeDocument(item, ITEM_EXCEL, IID_IExcel, width, height, work, watcher);
    }
    HRESULT Generate(int32_t* count) override {
        if (!m_data) return lt::E_PARAM;
        const uint32_t back = Back();
        // The column and row totals stored in the item are part of the key, so pages whose header
        // holds other totals are made again.
        const int32_t params[32] = {m_data->GetPerPageRow(), m_data->GetTotalCol(), m_data->GetTotalRow(),
                                    int32_t(back), m_data->GetInvertClr()};
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        BeginWork();
        int32_t columns = 0, rows = 0;
        const HRESULT hr = Excel2Bmp(m_watcher, params[0], &columns, &rows, m_width, m_height, back,
                                     params[4], m_path, m_fingerprint, CacheFile(), count);
        // The totals found during conversion go back to the item only on success. When cached
        // pages are reused, Generate has returned earlier and the item keeps the totals it has,
        // which already match the header.
        if (LT_SUCCEEDED(hr)) {
            m_data->SetTotalCol(columns);
            m_data->SetTotalRow(rows);
        }
        return hr;
    }
};

class CMultiPicGenPPT : public COfficeGen<IPowerPoint> {
public:
    HRESULT Init(IItem* item, int32_t width, int32_t height, const QString& work,
                 IProgressWatcher* watcher) override {
        return TakeDocument(item, ITEM_POWERPOINT, IID_IPowerPoint, width, height, work, watcher);
    }
    HRESULT Generate(int32_t* count) override {
        if (!m_data) return lt::E_PARAM;
        // There are no options to compare, so the cached pages depend on the document's contents
        // and the page size alone; the zeros must still match the header.
        const int32_t params[32] = {};
        if (Reusable(m_fingerprint, params, count)) return S_OK;
        BeginWork();
        return PPT2Bmp(m_watcher, m_width, m_height, m_path, m_fingerprint, CacheFile(), count);
    }
};

}  // namespace

// Returns a new generator that holds no item yet: Init must succeed before Run. Null means the
// kind has no generator here, so the caller has to test for it.
CMultiPicGen* MakeMultiPicGen(int32_t kind) {
    switch (kind) {
        case ITEM_SINGLELINETEXT:
            return new CMultiPicGenST;
        case ITEM_MULTILINETEXT:
            return new CMultiPicGenMT;
        case ITEM_TABLE:
            return new CMultiPicGenTable;
        case ITEM_WORD:
            return new CMultiPicGenWord;
        case ITEM_EXCEL:
            return new CMultiPicGenExcel;
        case ITEM_POWERPOINT:
            return new CMultiPicGenPPT;
        default:
            return nullptr;
    }
}
