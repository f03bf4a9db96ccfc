// Export macro of the hardware parameter classes. Zk4Common exports them;
// Zk4Sender compiles the same sources with ZK4HW_HIDDEN so that its private
// copy never interposes with the one in Zk4Common.
#pragma once

#if defined(ZK4HW_HIDDEN)
#define ZK4HW_EXPORT
#else
#include "zk4common_export.h"
#define ZK4HW_EXPORT ZK4COMMON_EXPORT
#endif
