// What the daemon relays to the main window from remote controllers: command
// blocks, timed tables, logins, project paths, parameter images and
// colour-correction coefficients, each posted as one window message with its
// block, and the answers that go back to the daemon.
#pragma once

#include <QByteArray>
#include <cstdint>

#include "lt/hresult.h"

namespace lt::ui {
struct WindowTables;
}

namespace lt::shell {

class CMainDialog;

// The largest stated uncompressed length of each compressed block: a timed
// table, a receiving-card parameter image (the user files' bound) and
// coefficients of the engine's largest screen (2^26 pixels, 3 bytes each,
// behind their width and height).
constexpr uint32_t kMaxTimedTableBytes = 64u << 20;
constexpr uint32_t kMaxParamImageBytes = 256u << 10;
constexpr uint32_t kMaxCoefBytes = 8u + 3u * (1u << 26);

// The zlib data of a compressed block (kinds 5, 10, 12: bytes 18-21 its
// length, 22-25 the stated uncompressed length, the data from 26) into out,
// holding only the bytes zlib produced. False, out empty, for a stated length
// above limit, a block shorter than it says, or data zlib refuses.
bool DecompressDaemonBlock(const QByteArray& block, uint32_t limit, QByteArray& out);

// Rows 1575 to 1580 and 1597 (wParam the block, a QByteArray valid for the
// call).
void RegisterDaemonBlocks(lt::ui::WindowTables& tables, CMainDialog& window);

// The texts the daemon sends: "play" (after trimming, any text that starts
// with it) plays the most recent file, opening it first (1271) unless it is
// the open project.
void OnDaemonText(CMainDialog& window, const QString& text);

}  // namespace lt::shell
