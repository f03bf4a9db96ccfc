#include "ltapp/screentools/PreviewConfig.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/StdioFileEx.h"

namespace lt::screentools {
namespace {

QMutex& TableLock() {
    static QMutex lock;
    return lock;
}

std::vector<SPreviewWnd>& Table() {
    static std::vector<SPreviewWnd> table;
    return table;
}

// Reads "name=<int>" at pos the way the stored files were read: leading blanks
// before the number, an optional sign, digits. A value outside 32 bits is no
// match rather than a wrapped one.
std::optional<int32_t> Field(const QByteArray& line, qsizetype& pos, const char* name) {
    for (const char* c = name; *c; ++c, ++pos)
        if (pos >= line.size() || line[pos] != *c) return std::nullopt;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const qsizetype start = pos;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) ++pos;
    const qsizetype digits = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
    if (pos == digits) return std::nullopt;
    bool ok = false;
    const int32_t value = line.mid(start, pos - start).toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// How many of the six values the line holds in order, as a scan would stop.
int ScanEntry(const QByteArray& line, SPreviewWnd& e) {
    static const char* const names[] = {"x=", ",y=", ",width=", ",height=", ",srcIndex=", ",rotate="};
    int32_t* const fields[] = {&e.x, &e.y, &e.width, &e.height, &e.srcIndex, &e.rotate};
    qsizetype pos = 0;
    for (int i = 0; i < 6; ++i) {
        const auto v = Field(line, pos, names[i]);
        if (!v) return i;
        *fields[i] = *v;
    }
    return 6;
}

void SaveLocked() {
    const auto& table = Table();
    QByteArray text = "count=" + QByteArray::number(qsizetype(table.size())) + "\r\n";
    for (const auto& e : table)
        text += QByteArrayLiteral("x=") + QByteArray::number(e.x) + ",y=" + QByteArray::number(e.y) +
                ",width=" + QByteArray::number(e.width) + ",height=" + QByteArray::number(e.height) +
                ",srcIndex=" + QByteArray::number(e.srcIndex) + ",rotate=" + QByteArray::number(e.rotate) +
                "\r\n";
    // Every character is ASCII, so these are the ANSI code page's bytes.
    (void)lt::WriteFileAtomically(PreviewConfigPath(), text);
}

}  // namespace

QString PreviewConfigPath() {
    return GetModuleFolder() + QStringLiteral("preview.cfg");
}

HRESULT LoadPreviewConfig() {
    CStdioFileEx file;
    if (!file.Open(PreviewConfigPath(), CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return kPreviewFileMissing;
    QString line;
    if (!file.ReadString(line)) return 0;
    qsizetype pos = 0;
    const auto count = Field(line.toLatin1(), pos, "count=");
    if (!count) return 0;

    std::vector<SPreviewWnd> read;
    for (int32_t i = 0; i < *count && file.ReadString(line); ++i) {
        SPreviewWnd e;
        const int got = ScanEntry(line.toLatin1(), e);
        if (got < 5) continue;
        if (got == 5 || e.rotate < 0 || e.rotate > 3) e.rotate = 0;
        read.push_back(e);
    }
    QMutexLocker locked(&TableLock());
    Table() = std::move(read);
    return 1;
}

void SavePreviewConfig() {
    QMutexLocker locked(&TableLock());
    SaveLocked();
}

int32_t GetPreviewCount() {
    QMutexLocker locked(&TableLock());
    return int32_t(Table().size());
}

bool GetPreviewWndInfo(int32_t i, SPreviewWnd* out) {
    QMutexLocker locked(&TableLock());
    if (i < 0 || size_t(i) >= Table().size() || !out) return false;
    *out = Table()[size_t(i)];
    return true;
}

void SetPreviewCount(int32_t n) {
    QMutexLocker locked(&TableLock());
    auto& table = Table();
    const size_t want = size_t(std::max(n, 0));
    if (table.size() < want) {
        SPreviewWnd next = table.empty() ? SPreviewWnd{256, 0, 256, 256, 0, 0} : table.back();
        while (table.size() < want) {
            next.x += 32;
            next.y += 32;
            next.srcIndex = int32_t(table.size());
            next.rotate = 0;
            table.push_back(next);
        }
    }
    table.resize(std::min(table.size(), want));
    SaveLocked();
}

void SetPreviewWndInfo(int32_t i, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcIndex,
                       int32_t rotate) {
    QMutexLocker locked(&TableLock());
    if (i < 0 || size_t(i) >= Table().size()) return;
    Table()[size_t(i)] = SPreviewWnd{x, y, width, height, srcIndex, rotate};
    SaveLocked();
}

}  // namespace lt::screentools
