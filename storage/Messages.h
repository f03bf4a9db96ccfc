// The recorder's window messages, private to its dialogs.
#pragma once

#include <cstdint>

namespace lt::storage {

// Send queue to the recording dialog once every page of a finished recording
// is gone: wParam 0 all written, 1 some could not be written.
constexpr uint32_t kMsgStorageSendOver = 1444;
// A frame receiver to its dialog: wParam the percentage of frames taken.
constexpr uint32_t kMsgStorageProgress = 1445;
// A frame receiver to its dialog, both parameters 0: the writer's Begin failed.
constexpr uint32_t kMsgStorageBeginFailed = 2051;
// A resource settings page to the picture and video dialog: a setting changed.
constexpr uint32_t kMsgResourceSettingChanged = 1537;

}  // namespace lt::storage
