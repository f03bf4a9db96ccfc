// The daemon's logging category, "lt.daemon": operator events at warning level.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDaemon)
