/*
 * Plays the file by reading one frame at a time and scaling it into the base class's bitmap.
 * Create first proves that a frame can be read, then opens the file afresh for playing.
 * PrepareFrame compares the play time with the last switch and, once the display time is over,
 * fetches a frame through NextFrame. The picture lock covers the reader during playback as well as
 * the bitmap, so Close can drop the reader between two frames.
 */
#include "GifRender.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include "showmodel/ItemKinds.h"

using lt::ComPtr;

namespace {

// Qt reports the file's hundredths as milliseconds.
int32_t Hundredths(const QImageReader& reader) {
    // A negative delay, Qt's sign of an error, counts as 0; 70 ms gives 7.
    return std::max(0, reader.nextImageDelay()) / 10;
}

}  // namespace

CGifRender::CGifRender() {
    m_recordable = 1;
}

HRESULT CGifRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    if (!m_data) return E_FAIL;
    return m_data->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CGifRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                           float frameInterval, int32_t startFrame, int32_t reserved1,
                           const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_GIF) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    const HRESULT faceStatus = item->QueryInterface(IID_IGif, m_data.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    if (!m_data) return E_FAIL;
    ComPtr<IFileSource> source;
    if (LT_SUCCEEDED(m_data->GetFileSource(source.Put())) && source) m_path = source->GetFullPath(basePath);
    // A file without a single readable frame cannot play.
    QImage first;
    int32_t delay = 0;
    // Only a regular file (or a link to one): a pipe would block the reader.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile()) return lt::E_OPENFILE;
    m_reader = std::make_unique<QImageReader>(m_path);
    if (!m_reader->canRead() || !NextFrame(&first, &delay)) return lt::E_OPENFILE;
    // The test above used up the first frame; a new reader makes playback start with it.
    m_reader = std::make_unique<QImageReader>(m_path);
    m_next = 0;
    m_lastSwitch = int64_t(double(m_frameCounter.load()) * double(m_frameInterval));
    return hr;
}

bool CGifRender::NextFrame(QImage* frame, int32_t* hundredths) {
    if (!m_reader) return false;
    if (m_reader->read(frame)) {
        *hundredths = Hundredths(*m_reader);
        ++m_next;
        return true;
    }
    // Nothing has been read since the file was opened, so opening it again would not help. After
    // at least one frame, a failed read counts as the end of the file.
    if (m_next == 0) return false;
    m_reader = std::make_unique<QImageReader>(m_path);
    m_next = 0;
    if (!m_reader->read(frame)) return false;
    *hundredths = Hundredths(*m_reader);
    m_next = 1;
    return true;
}

HRESULT CGifRender::PrepareFrame() {
    const HRESULT hr = CDIBRender::PrepareFrame();
    if (LT_FAILED(hr)) return hr;
    if (!Playing()) return S_FALSE;
    const int64_t t = int64_t(double(m_frameCounter.load()) * double(m_frameInterval));
    // With a display time of 100 and an interval of 40, a frame shown at 0 stays at 80 and changes
    // at 120. The display time starts at 0, so the first call while playing switches at once.
    if (t - m_lastSwitch < m_displayTime) return S_OK;
    std::lock_guard lock(m_pictureLock);
    QImage frame;
    int32_t delay = 0;
    if (!m_picture.isNull() && NextFrame(&frame, &delay)) {
        // Frames are drawn over black, so their transparent parts take the key colour and nothing
        // of the previous frame remains.
        m_picture.fill(0xFF000000u);
        {
            QPainter p(&m_picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, m_contentWidth, m_contentHeight), frame);
        }
        UploadPicture();
        // NextFrame has already moved m_next past the frame just drawn.
        m_shown = m_next - 1;
    }
    // Delays of up to 4 hundredths become 100 ms, while 5 gives 50 ms. A failed read leaves the
    // delay at 0, so the next attempt also comes after 100 ms.
    m_displayTime = delay > 4 ? delay * 10 : 100;
    m_lastSwitch = t;
    return S_OK;
}

HRESULT CGifRender::Close() {
    {
        std::lock_guard lock(m_pictureLock);
        m_reader.reset();
    }
    const HRESULT hr = CDIBRender::Close();
    m_data = nullptr;
    return hr;
}
