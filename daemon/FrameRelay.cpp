#include <QMetaObject>

#include "MainFrame.h"

void CFrameRelay::Relay(uint32_t message, std::vector<uint8_t> block, bool ftp,
                        std::function<void(bool)> delivered) {
    CMainFrame* frame = m_frame;
    QMetaObject::invokeMethod(
        frame,
        [frame, message, ftp, block = std::move(block), delivered = std::move(delivered)] {
            const int64_t result = frame->SendFrameMessage(message, block.data(), ftp ? 1 : 0);
            if (delivered) delivered(result == 0);
        },
        Qt::QueuedConnection);
}

void CFrameRelay::CollectPlayerNames(std::function<void(const QString&)> done) {
    CMainFrame* frame = m_frame;
    QMetaObject::invokeMethod(
        frame,
        [frame, done = std::move(done)] {
            QString names;
            frame->SendFrameMessage(kFrameCollectPlayerNames, &names, 0);
            done(names);
        },
        Qt::QueuedConnection);
}
