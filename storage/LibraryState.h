// What the recorder keeps for the whole process: the frame interval the
// exports copy from the main program, the speed chosen in the dialogs (it
// survives from one recording to the next) and the text table.
#pragma once

#include <atomic>

class CLanguage;
class CZk4Config;
class IZk4StorageCallbacker;

namespace lt::storage {

// Milliseconds; 40.0 until an export copies the main program's.
float FrameInterval();
void SetFrameInterval(float ms);
// 0 (slowest) to 4; read by the page sender without a lock.
std::atomic<int>& SpeedIndex();
CLanguage& Language();
// The main program's settings, kept with the texts; null until set.
CZk4Config*& Config();

// The three recording dialogs, made by the dialogs' folders: each runs its
// dialog modally with the callback. A row left empty records nothing.
enum class RecordDialog { kGvxFile = 5009, kProgram = 340, kPicVideo = 5004 };
using DialogRunner = void (*)(IZk4StorageCallbacker* callback);
void SetDialogRunner(RecordDialog dialog, DialogRunner runner);
DialogRunner GetDialogRunner(RecordDialog dialog);

}  // namespace lt::storage
