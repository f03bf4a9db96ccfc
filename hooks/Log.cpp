#include "Log.h"

Q_LOGGING_CATEGORY(lcHooks, "lt.wisphooks", QtWarningMsg)
