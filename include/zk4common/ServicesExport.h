// Export macro of the common services that other deliverables also compile
// in (XML helper, settings reader). Zk4Common exports them; a deliverable that
// carries its own copy compiles the same sources with ZK4SERVICES_HIDDEN, so
// that its copy never interposes with the one in Zk4Common.
#pragma once

#if defined(ZK4SERVICES_HIDDEN)
#define ZK4SERVICES_EXPORT
#else
#include "zk4common_export.h"
#define ZK4SERVICES_EXPORT ZK4COMMON_EXPORT
#endif
