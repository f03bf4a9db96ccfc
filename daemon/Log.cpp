#include "Log.h"

Q_LOGGING_CATEGORY(lcDaemon, "lt.daemon", QtWarningMsg)
