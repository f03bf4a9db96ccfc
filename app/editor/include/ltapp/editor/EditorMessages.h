// The window messages between the project editor and the main window. They
// keep their numbers on the message bus; a node travels as its IPrjNode
// pointer (borrowed: the project keeps it alive), a property name as a
// null-terminated UTF-16 string or 0.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::editor {

constexpr uint32_t kMsgSelectNode = 1254;      // node, 0: show the node's page
constexpr uint32_t kMsgNodeChanged = 1255;     // node, property name or 0
constexpr uint32_t kMsgRegionResized = 1257;   // 0, 0
constexpr uint32_t kMsgRegionDragEnd = 1258;   // 0, 0
constexpr uint32_t kMsgNodeRenamed = 1262;     // node, 1
constexpr uint32_t kMsgAfterSelect = 1263;     // node, 0
constexpr uint32_t kMsgProjectChanged = 1266;  // 0, 0
constexpr uint32_t kMsgPlayPage = 1267;        // program index, page index
constexpr uint32_t kMsgSeekPreview = 1273;     // position in ms, 0
constexpr uint32_t kMsgPreviewPos = 1274;      // address of an int32_t that receives the ms, 0
constexpr uint32_t kMsgRuntimeValue = 1278;    // item, address of an SRuntimeQuery
constexpr uint32_t kMsgShowOverlay = 1284;     // 100 notice or 101 score board, 0: -1 when nothing plays
constexpr uint32_t kMsgRemoveOverlay = 1285;   // 100 or 101, 0
constexpr uint32_t kMsgOverlayChanged = 1286;  // 100 or 101, property name or 0 (show it anew)
constexpr uint32_t kMsgOpenSource = 1287;      // node, 0
constexpr uint32_t kMsgStartRename = 1325;     // 0, 0

// A question to the running engine about an item (1278): the property's
// name, the buffer its renderer writes the answer into and its size in bytes.
struct SRuntimeQuery {
    const char16_t* name;
    void* buffer;
    int32_t bufferBytes;
};

// No page exists for the node.
constexpr HRESULT kNoPage = lt::E_NOPAGE;

// The main window's answer; 0 without a main window.
intptr_t SendToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Sent later on the interface thread (a queued call) with a copy of the
// name, so the caller's text need not outlive the call; nothing when no
// main window is there by then.
void PostToMainWindow(uint32_t message, uintptr_t wParam, const QString& name);
// A property name as lParam (the text must outlive the send).
inline intptr_t NameParam(const QString& name) {
    return name.isNull() ? 0 : reinterpret_cast<intptr_t>(name.utf16());
}
// Back from lParam.
inline QString NameOfParam(intptr_t lParam) {
    return lParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)) : QString();
}

}  // namespace lt::editor
