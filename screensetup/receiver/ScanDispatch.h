// The custom scan table's text file and the edits of its three grids: the
// display periods ("Field"), their grouping into segments ("Switch") and
// the order of the scan lines ("Scan"), one item a line, CR LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "zk4common/HWRecords.h"

namespace lt::screensetup {

// The file's bytes for a table.
QByteArray ExportScanDispatch(const SScanTable& table);
// Written whole or not at all: a failed write keeps the old file.
bool ExportScanDispatchFile(const QString& path, const SScanTable& table);
// Reads the lines into the table (the file's bytes replace what it names).
void ImportScanDispatch(const QStringList& lines, SScanTable& table);
// False when the file cannot be opened; the table is then unchanged.
bool ImportScanDispatchFile(const QString& path, SScanTable& table);

// Scan-order presets for n scan lines: 0, 1, 2, ... or the even lines first.
void ProgressiveOrder(SScanTable& table, int n);
void InterlacedOrder(SScanTable& table, int n);

// Cell edits, false (table unchanged) when a text does not parse or its
// value does not fit the field: grey bit 0-255 and time 0-0xFFFFFF, segment
// fields 0-255, scan line 0-31. Rows count from 1.
bool EditEntry(SScanTable& table, int row, const QString& bit, const QString& time);
bool EditSegment(SScanTable& table, int row, const QString& start, const QString& end);
bool EditScanLine(SScanTable& table, int row, const QString& line);

}  // namespace lt::screensetup
