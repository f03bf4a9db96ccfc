// The storage recorder's entries: each takes the main program's callback and
// answers 0 whatever happened in its dialog.
#pragma once

#include "zk4storage/IZk4StorageCallbacker.h"
#include "zk4storage_export.h"

// Takes the language file and the settings from the callback; called before
// each recording.
ZK4STORAGE_EXPORT long SetLanguagePara(IZk4StorageCallbacker* callback);
// Modal dialogs that record into the receiving cards' storage.
ZK4STORAGE_EXPORT long DoRecordProgram(IZk4StorageCallbacker* callback);
ZK4STORAGE_EXPORT long DoRecordPicVideo(IZk4StorageCallbacker* callback);
ZK4STORAGE_EXPORT long DoRecordGvxFile(IZk4StorageCallbacker* callback);
