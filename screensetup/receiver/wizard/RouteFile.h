// The pixel route file (".pixr"): a traced route kept as text so that a
// module type traced once need not be traced again. Written as UTF-16 with
// its mark and CR LF line ends; read in whatever encoding the file shows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "PixelRoute.h"
#include "lt/hresult.h"

namespace lt::screensetup {

inline constexpr char kRouteFileTag[] = "PIXEL_ROUTIN_FILE";
// Far above the largest module's file (4096 lines of a few characters).
inline constexpr qint64 kRouteFileMaxBytes = 1 << 20;

// Why a file was not taken: the language key and the numbers its text is
// formatted with; an empty key for a file that could not be read at all.
struct RouteFileError {
    QString key;
    QVector<int> numbers;
};

QByteArray RouteFileContent(const PixelRoute& route);
// S_OK, or the failure of the write; an old file then stays whole.
HRESULT WriteRouteFile(const QString& path, const PixelRoute& route);
// The file's route for a module of columns x rows at scan into *route; on
// false *error says why and *route is untouched.
bool ReadRouteFile(const QString& path, int columns, int rows, int scan, PixelRoute* route,
                   RouteFileError* error);

}  // namespace lt::screensetup
