// The recorder's four entries.
#include "LibraryState.h"
#include "zk4common/Language.h"
#include "zk4storage/Zk4Storage.h"

namespace {

using lt::storage::RecordDialog;

long RunRecording(IZk4StorageCallbacker* callback, RecordDialog dialog) {
    // Shared by the three record entries. The frame interval is copied before the dialog is looked
    // up and run, so the dialog computes its counts and times with the main program's present
    // value. The result is 0 even when no runner is registered.
    if (!callback) return E_POINTER;
    lt::storage::SetFrameInterval(callback->GetFrameInterval());
    if (lt::storage::DialogRunner run = lt::storage::GetDialogRunner(dialog)) run(callback);
    return 0;
}

}  // namespace

long SetLanguagePara(IZk4StorageCallbacker* callback) {
    if (!callback) return E_POINTER;
    lt::storage::Language().SetFile(callback->GetLanguagePath());
    // Only the pointer is kept, so the settings object has to outlive its use here.
    lt::storage::Config() = callback->GetConfig();
    return 0;
}

long DoRecordProgram(IZk4StorageCallbacker* callback) {
    return RunRecording(callback, RecordDialog::kProgram);
}

long DoRecordPicVideo(IZk4StorageCallbacker* callback) {
    return RunRecording(callback, RecordDialog::kPicVideo);
}

long DoRecordGvxFile(IZk4StorageCallbacker* callback) {
    return RunRecording(callback, RecordDialog::kGvxFile);
}
