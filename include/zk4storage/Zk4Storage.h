// The storage recorder's entries: each takes the main program's callback and
// answers 0 whatever happened in its dialog.
#pragma once

#include <QEvent>
#include <QImage>

#include "zk4storage/IZk4StorageCallbacker.h"
#include "zk4storage_export.h"

// Takes the language file and the settings from the callback; called before
// each recording.
ZK4STORAGE_EXPORT long SetLanguagePara(IZk4StorageCallbacker* callback);
// Modal dialogs that record into the receiving cards' storage.
ZK4STORAGE_EXPORT long DoRecordProgram(IZk4StorageCallbacker* callback);
ZK4STORAGE_EXPORT long DoRecordPicVideo(IZk4StorageCallbacker* callback);
ZK4STORAGE_EXPORT long DoRecordGvxFile(IZk4StorageCallbacker* callback);

// A picture being recorded, posted to the recorded screen's window: the
// recorder's thread never paints, the window shows the copy as its own
// picture until record mode ends.
class CStorageFrameEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1444);
    explicit CStorageFrameEvent(QImage picture) : QEvent(kType), m_picture(std::move(picture)) {}
    const QImage& Picture() const { return m_picture; }

private:
    QImage m_picture;
};
