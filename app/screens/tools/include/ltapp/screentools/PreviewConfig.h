// The process-wide preview table and its file "preview.cfg" in the module
// folder: where each preview window stands, which screen it copies and how
// it is rotated.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::screentools {

// Six signed values: the window's rectangle in screen pixels, its source
// screen (0-based) and its rotation 0..3.
struct SPreviewWnd {
    int32_t x = 0, y = 0, width = 0, height = 0, srcIndex = 0, rotate = 0;
    bool operator==(const SPreviewWnd&) const = default;
};

// Answer of LoadPreviewConfig when the file cannot be opened.
inline constexpr HRESULT kPreviewFileMissing = HRESULT(0xE0830008);

// The module folder's "preview.cfg".
QString PreviewConfigPath();

// 1 after reading the file, 0 when its first line is not "count=<n>" (the
// table stays), kPreviewFileMissing when it cannot be opened (likewise).
HRESULT LoadPreviewConfig();
// Writes the table in the ANSI code page with CR LF, replacing the file in
// one step; a file that cannot be written is left as it was.
void SavePreviewConfig();

int32_t GetPreviewCount();
// Copies entry i; false outside the table.
bool GetPreviewWndInfo(int32_t i, SPreviewWnd* out);
// Grows the table (each new entry 32 pixels right and down of the last, its
// source its own index) or shrinks it from the end, then saves.
void SetPreviewCount(int32_t n);
// Replaces entry i and saves; nothing outside the table.
void SetPreviewWndInfo(int32_t i, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcIndex,
                       int32_t rotate);

}  // namespace lt::screentools
