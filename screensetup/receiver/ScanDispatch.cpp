#include "ScanDispatch.h"

#include <algorithm>

#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/StdioFileEx.h"

namespace lt::screensetup {

namespace {

constexpr int kLineChars = 29;

// Leading decimal number as "%d" reads it; at moves past it.
bool Number(const QString& s, int& at, int64_t& value) {
    int i = at;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const int digits = i;
    int64_t v = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        v = std::min<int64_t>(v * 10 + (s[i].unicode() - '0'), int64_t(1) << 40);
        ++i;
    }
    if (i == digits) return false;
    value = negative ? -v : v;
    at = i;
    return true;
}

// "%d,%d": the number of items read (0 to 2).
int Pair(const QString& s, int64_t& a, int64_t& b) {
    int at = 0;
    if (!Number(s, at, a)) return 0;
    if (at >= s.size() || s[at] != ',') return 1;
    ++at;
    return Number(s, at, b) ? 2 : 1;
}

bool Whole(const QString& text, int64_t low, int64_t high, int64_t& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok && value >= low && value <= high;
}

}  // namespace

QByteArray ExportScanDispatch(const SScanTable& t) {
    QByteArray out;
    const auto line = [&](const QByteArray& text) { out += text + "\r\n"; };
    line("Field");
    for (int i = 0; i < SScanTable::kMaxEntries; ++i)
        if (t.EntryDuration(i) > 0)
            line(QByteArray::number(t.EntryBit(i)) + ',' + QByteArray::number(t.EntryDuration(i)));
    line("Switch");
    line(QByteArray::number(t.fieldCount));
    for (int k = 0; k < t.fieldCount; ++k) {
        const int s = std::min(k, SScanTable::kMaxFields - 1);
        line(QByteArray::number(t.fieldRanges[2 * s]) + ',' + QByteArray::number(t.fieldRanges[2 * s + 1]));
    }
    line("Scan");
    for (int k = 0; k < t.lineCount; ++k) line(QByteArray::number(k < 32 ? t.lineOrder[k] : 0));
    return out;
}

bool ExportScanDispatchFile(const QString& path, const SScanTable& table) {
    return lt::WriteFileAtomically(path, ExportScanDispatch(table)) == S_OK;
}

void ImportScanDispatch(const QStringList& lines, SScanTable& t) {
    enum { kNone, kField, kSwitch, kScan } section = kNone;
    int entries = 0, segments = 0, scans = 0;
    int64_t time = 0;
    bool countRead = false;
    for (QString line : lines) {
        line.remove(' ');
        if (line.isEmpty()) continue;
        int64_t a = 0, b = time;
        if (section == kField) {
            if (Pair(line, a, b) >= 1) {
                time = b;
                if (entries < SScanTable::kMaxEntries)
                    t.SetEntry(entries, uint8_t(a), uint32_t(b) & 0xFFFFFF);
                ++entries;
            }
        } else if (section == kSwitch) {
            int at = 0;
            if (!countRead) {
                if (Number(line, at, a)) {
                    t.fieldCount = uint8_t(a);
                    countRead = true;
                }
            } else if (Pair(line, a, b) == 2) {
                if (segments < SScanTable::kMaxFields) {
                    t.fieldRanges[2 * segments] = uint8_t(a);
                    t.fieldRanges[2 * segments + 1] = uint8_t(b);
                }
                ++segments;
            }
        } else if (section == kScan) {
            int at = 0;
            if (Number(line, at, a)) {
                if (a >= 0 && a < 32 && scans < 32) t.lineOrder[scans] = uint8_t(a);
                ++scans;
            }
        }
        if (line == QLatin1String("Field"))
            section = kField;
        else if (line == QLatin1String("Switch"))
            section = kSwitch;
        else if (line == QLatin1String("Scan"))
            section = kScan;
    }
    for (int i = std::min(entries, int(SScanTable::kMaxEntries)); i < SScanTable::kMaxEntries; ++i)
        t.SetEntry(i, 0, 0);
    std::fill(t.fieldRanges + 2 * std::min(segments, int(SScanTable::kMaxFields)), std::end(t.fieldRanges),
              0);
    if (scans > 0) {
        t.lineCount = uint8_t(scans);
    } else {
        std::fill(t.lineOrder, t.lineOrder + std::min<int>(t.lineCount, 32), 0);
        t.lineCount = 0;
    }
}

bool ImportScanDispatchFile(const QString& path, SScanTable& table) {
    CStdioFileEx file;
    file.Open(path, CStdioFileEx::modeRead);
    if (!file.IsOpen()) return false;
    QStringList lines;
    QString line;
    while (file.ReadString(line)) {
        // A longer line is the last one read, cut to its first characters.
        const bool tooLong = line.size() > kLineChars;
        lines << line.left(kLineChars);
        if (tooLong) break;
    }
    ImportScanDispatch(lines, table);
    return true;
}

void ProgressiveOrder(SScanTable& t, int n) {
    std::fill(std::begin(t.lineOrder), std::end(t.lineOrder), 0);
    t.lineCount = uint8_t(n);
    for (int k = 0; k < n && k < 32; ++k) t.lineOrder[k] = uint8_t(k);
}

void InterlacedOrder(SScanTable& t, int n) {
    std::fill(std::begin(t.lineOrder), std::end(t.lineOrder), 0);
    t.lineCount = uint8_t(n);
    const int half = (n + 1) / 2;
    for (int k = 0; k < n && k < 32; ++k) t.lineOrder[k] = uint8_t(k < half ? 2 * k : 2 * (k - half) + 1);
}

bool EditEntry(SScanTable& t, int row, const QString& bit, const QString& time) {
    int64_t b = 0, d = 0;
    if (row < 1 || row > SScanTable::kMaxEntries || !Whole(bit, 0, 255, b) || !Whole(time, 0, 0xFFFFFF, d))
        return false;
    t.SetEntry(row - 1, uint8_t(b), uint32_t(d));
    return true;
}

bool EditSegment(SScanTable& t, int row, const QString& start, const QString& end) {
    int64_t s = 0, e = 0;
    if (row < 1 || row > SScanTable::kMaxFields || !Whole(start, 0, 255, s) || !Whole(end, 0, 255, e))
        return false;
    t.fieldRanges[2 * (row - 1)] = uint8_t(s);
    t.fieldRanges[2 * (row - 1) + 1] = uint8_t(e);
    return true;
}

bool EditScanLine(SScanTable& t, int row, const QString& line) {
    int64_t v = 0;
    if (row < 1 || row > 32 || !Whole(line, 0, 31, v)) return false;
    t.lineOrder[row - 1] = uint8_t(v);
    return true;
}

}  // namespace lt::screensetup
