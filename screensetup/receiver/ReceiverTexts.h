// What the receiving-card dialogs take from the library's entry: the host's
// callback and settings, the language texts and the host's prompter.
#pragma once

#include <QString>
#include <initializer_list>

#include "zk4common/HostPrompter.h"
#include "zk4common/Language.h"

class IScreenSetupCallback;
class CZk4Config;
class CHWParamReceiver;
class QWidget;

namespace lt::screensetup {

// Reported when a parameter file cannot be written.
inline constexpr char kSaveFailKey[] = "ScreenSetup_CRcvSettingDlg_SaveParaFileFail";

IScreenSetupCallback* Callback();
CZk4Config* Config();
CHWParamReceiver* SharedRcvParam();

QString Text(const QString& key);
// A language text used as a format: one whose conversions do not match the
// arguments comes back literally.
QString Format(const QString& key, std::initializer_list<CLanguage::Arg> args);
// The entry's: caption and direct children from "ScreenSetup_IDD<id>_...".
void LocalizeDialog(QWidget* dialog, int dialogId);

// A message; with an icon it is a box with one OK button.
void Say(const QString& text, PromptIcon icon = PromptIcon::kNone);
// A question by key: the button chosen (kPromptNone without a prompter).
uint32_t Ask(const QString& key, PromptIcon icon, uint32_t buttons);
// One parameter file from the file dialog: empty when cancelled.
QString ChooseParamFile(FileRequest::Mode mode, const QString& extension, const QString& name,
                        const QString& folder);

}  // namespace lt::screensetup
