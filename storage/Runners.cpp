// Fills the recording entries' dialog rows when the library loads.
#include <QApplication>

#include "LibraryState.h"
#include "RecordGvx.h"
#include "RecordProgram.h"
#include "RecordVideoPic.h"
#include "showmodel/PrjNode.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage {

namespace {

CScrnInfo* RecordedScreen(IZk4StorageCallbacker* callback) {
    CScrnInfo* screen = nullptr;
    if (LT_FAILED(callback->GetScreenInfo(&screen))) return nullptr;
    return screen;
}

void RunGvx(IZk4StorageCallbacker* callback) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CScrnInfo* screen = RecordedScreen(callback);
    if (!screen) return;
    CRecordGvx dialog(callback, screen);
    dialog.exec();
}

void RunProgram(IZk4StorageCallbacker* callback) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CScrnInfo* screen = RecordedScreen(callback);
    if (!screen) return;
    lt::ComPtr<IProgram> program;
    if (LT_FAILED(callback->GetProgram(program.Put())) || !program) return;
    CRecordProgramDlg dialog(callback, screen, program.Get());
    dialog.exec();
}

void RunPicVideo(IZk4StorageCallbacker* callback) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    CScrnInfo* screen = RecordedScreen(callback);
    if (!screen) return;
    CRecordVideoPic dialog(callback, screen);
    dialog.exec();
}

const bool g_filled = [] {
    SetDialogRunner(RecordDialog::kGvxFile, RunGvx);
    SetDialogRunner(RecordDialog::kProgram, RunProgram);
    SetDialogRunner(RecordDialog::kPicVideo, RunPicVideo);
    return true;
}();

}  // namespace

}  // namespace lt::storage
