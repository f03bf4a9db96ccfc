/*
 * Turns a pixel route into text and back. The writer puts a tag, the two module sides and one
 * pixel per line, counted from 1, and hands the bytes to an atomic write. The reader takes the
 * non-empty lines in that fixed order, checks each against the module the caller expects, and
 * builds a separate route that replaces the caller's only after the last check.
 */
#include "RouteFile.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <climits>

#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/StdioFileEx.h"

namespace lt::screensetup {

namespace {

// Splits each unit by hand, low byte first, so the bytes match the FF FE mark whatever the host's
// byte order.
void AppendUtf16Le(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

// Reads a decimal as sscanf's %d does, from *at on; false when there is none
// or it does not fit an int (read as missing rather than wrapped).
bool ReadInt(const QString& s, int* at, int* value) {
    int i = *at;
    while (i < s.size() && s[i].isSpace()) ++i;
    int j = i;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
    const int digits = j;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
    // Without digits *at stays put; a number too large for an int moves *at past itself but leaves
    // *value alone.
    if (j == digits) return false;
    bool ok = false;
    const qlonglong v = s.mid(i, j - i).toLongLong(&ok);
    *at = j;
    if (!ok || v < INT_MIN || v > INT_MAX) return false;
    *value = int(v);
    return true;
}

// "prefix%d": -1 when the prefix or the number is missing.
int NumberAfter(const QString& line, const QString& prefix) {
    if (!line.startsWith(prefix)) return -1;
    int at = int(prefix.size()), v = -1;
    return ReadInt(line, &at, &v) ? v : -1;
}

// "(%d, %d)": each -1 when missing.
void ReadPixel(const QString& line, int* x, int* y) {
    *x = *y = -1;
    // The closing bracket is not looked for. "(12)" gives 12 and -1, which the caller's range
    // check then turns down.
    if (!line.startsWith(u'(')) return;
    int at = 1;
    if (!ReadInt(line, &at, x)) {
        *x = -1;
        return;
    }
    if (at >= line.size() || line[at] != u',') return;
    ++at;
    if (!ReadInt(line, &at, y)) *y = -1;
}

}  // namespace

QByteArray RouteFileContent(const PixelRoute& route) {
    const int L = route.PointsPerScan();
    // Long scan lines are broken into groups of at most 32 points by halving: 128 gives 32, 48
    // gives 24. The blank lines are for the reader's eye only, as ReadRouteFile skips them.
    int g = L;
    while (g > 32) g /= 2;
    QString text = QStringLiteral("%1\r\ncolcount=%2\r\nrowcount=%3\r\n")
                       .arg(QLatin1String(kRouteFileTag))
                       .arg(route.Columns())
                       .arg(route.Rows());
    const auto& points = route.Points();
    for (int i = 0; i < int(points.size()); ++i) {
        if (L > 0 && i % L == 0)
            text += QStringLiteral("\r\n\r\n");
        else if (L >= 32 && g > 0 && i % g == 0)
            text += QStringLiteral("\r\n");
        text +=
            QStringLiteral("(%1, %2)\r\n").arg(points[size_t(i)].x + 1, 4).arg(points[size_t(i)].y + 1, 4);
    }
    QByteArray out("\xFF\xFE", 2);
    AppendUtf16Le(out, text);
    return out;
}

HRESULT WriteRouteFile(const QString& path, const PixelRoute& route) {
    return lt::WriteFileAtomically(path, RouteFileContent(route));
}

bool ReadRouteFile(const QString& path, int columns, int rows, int scan, PixelRoute* route,
                   RouteFileError* error) {
    *error = {};
    struct stat st {};
    // Tested before opening, so a directory, a device or an oversized file is refused with an
    // empty key.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kRouteFileMaxBytes)
        return false;
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return false;

    PixelRoute read;
    int fileColumns = 0, fileRows = 0, t = 0;
    QString line;
    while (file.ReadString(line)) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // t counts non-empty lines only: 0 is the tag, 1 and 2 the sides, and from 3 on pixels.
        // The numbers in pixel errors are therefore pixel numbers from 1, not line numbers of the
        // file.
        if (t == 0) {
            if (line.compare(QLatin1String(kRouteFileTag), Qt::CaseInsensitive) != 0) {
                *error = {QStringLiteral("IDS_PIXR_FILE_TAG_ERROR"), {}};
                return false;
            }
        } else if (t == 1) {
            fileColumns = NumberAfter(line, QStringLiteral("colcount="));
            if (fileColumns != columns) {
                *error = {QStringLiteral("IDS_PIXR_COL_COUNT_ERROR"), {}};
                return false;
            }
        } else if (t == 2) {
            fileRows = NumberAfter(line, QStringLiteral("rowcount="));
            if (fileRows != rows) {
                *error = {QStringLiteral("IDS_PIXR_ROW_COUNT_ERROR"), {}};
                return false;
            }
            // Has to come before the first pixel line, since PointsPerScan below depends on it. A
            // scan that does not fit the module fails here with an empty key.
            if (read.Init(columns, rows, scan) != S_OK) return false;
        } else {
            const int k = t - 3;
            int x = -1, y = -1;
            ReadPixel(line, &x, &y);
            if (x < 1 || x > columns || y < 1 || y > rows) {
                *error = {QStringLiteral("IDS_PIXR_ROW_OR_COL_ERROR"), {k + 1}};
                return false;
            }
            if (read.Find(x - 1, y - 1) >= 0) {
                *error = {QStringLiteral("IDS_PIXR_ROW_OR_COL_SAME_AS_BEFORE"), {k + 1}};
                return false;
            }
            // The first scan line goes through AddPoint so that the direction is worked out when
            // it fills. After that AddPoint would add a whole line for one point, so the rest is
            // appended singly: 32 by 16 at scan 8 means 64 points, then 448.
            if (k < read.PointsPerScan())
                read.AddPoint(x - 1, y - 1);
            else
                read.Append(x - 1, y - 1);
        }
        ++t;
    }
    const int pixels = t > 3 ? t - 3 : 0;
    // Pixels are already known to be in range and distinct, so a matching count means each one
    // occurs exactly once.
    if (int64_t(pixels) != int64_t(columns) * rows) {
        *error = {QStringLiteral("IDS_PIXR_PIXEL_COUNT_ERROR"),
                  {std::max(fileColumns, 0), std::max(fileRows, 0), pixels}};
        return false;
    }
    *route = read;
    return true;
}

}  // namespace lt::screensetup
