// WispHooks: what a remote-desktop server on the player learns of the X
// display it runs on (windows that changed, pointer moves, local input) and
// how it blocks or watches local keyboard and mouse input.
//
// Windows are X window ids. A message posted to a window is a ClientMessage
// of type "WispHooks.Message" (format 32) with data (message, wParam, lParam).
// A rectangle travels as wParam = left | top << 16, lParam = right | bottom
// << 16, each coordinate a 16-bit value clamped to +-32767.
//
// Local input is input of every slave device but the XTEST slaves of the core
// master (the devices the server itself and tools like xdotool inject with).
#pragma once

#include <stdint.h>

#include "wisphooks_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Starts the window reports to server: rectangles that may have changed
// (updateMessage) and pointer moves (mouseMessage, wParam the cursor serial).
// 0 for window 0, when a server window is already set on this display, or
// when the display cannot be watched.
WISPHOOKS_EXPORT int32_t SetHook(uint32_t server, uint32_t updateMessage, uint32_t copyRectMessage,
                                 uint32_t mouseMessage);
// Turns both filters off and ends the window reports of server. 0 when server
// is not the window SetHook set (window 0 also asks the prompter).
WISPHOOKS_EXPORT int32_t UnSetHook(uint32_t server);

// Local keyboard and mouse input reaches no client while a filter is on.
WISPHOOKS_EXPORT int32_t SetKeyboardFilterHook(int32_t on);
WISPHOOKS_EXPORT int32_t SetMouseFilterHook(int32_t on);

// Posts message (wParam 0, lParam 0) to window for every local key or mouse
// event (LL), or for every key event and every pointer move and left, middle
// or right button press of any device that reaches a client (the others).
WISPHOOKS_EXPORT int32_t SetKeyboardPriorityLLHook(uint32_t window, int32_t on, uint32_t message);
WISPHOOKS_EXPORT int32_t SetMousePriorityLLHook(uint32_t window, int32_t on, uint32_t message);
WISPHOOKS_EXPORT int32_t SetKeyboardPriorityHook(uint32_t window, int32_t on, uint32_t message);
WISPHOOKS_EXPORT int32_t SetMousePriorityHook(uint32_t window, int32_t on, uint32_t message);

// Stamps the time of every mouse event; TimeOfNoMouse answers the
// milliseconds since the last one (since the process started when none came).
WISPHOOKS_EXPORT int32_t StartMouseShowHook(int32_t value);
WISPHOOKS_EXPORT uint32_t TimeOfNoMouse(void);

// The host's message box: text and caption, UTF-8. Without one nothing shows.
typedef void (*WispHooksPrompter)(const char* text, const char* caption);
WISPHOOKS_EXPORT void SetWispHooksPrompter(WispHooksPrompter prompter);

#ifdef __cplusplus
}
#endif
