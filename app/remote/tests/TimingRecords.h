// What the timed-table suites share: a wall clock the test sets, local
// times, records and the files' bytes.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <memory>
#include <ostream>

#include "ltapp/remote/TimingCmdTable.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace timing_test {

// The wall clock of the tests (lt::SetClockSource({nullptr, &Wall})).
inline int64_t g_now = 0;
inline int64_t Wall() {
    return g_now;
}

inline int64_t At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

inline QByteArray ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::unique_ptr<TimeData> Record(const QString& type, int h, int mi, int s) {
    auto r = std::make_unique<TimeData>();
    r->command.SetType(type);
    r->executeTime = QDateTime(QDate(1999, 1, 1), QTime(h, mi, s)).toSecsSinceEpoch();
    return r;
}

// Plays a project: succeeds while its file exists, as the player does.
inline std::unique_ptr<TimeData> Play(const QString& file, int h, int mi, int s) {
    auto r = Record(QStringLiteral("TideCmd_PlayProgram"), h, mi, s);
    auto param = std::make_unique<CTdnCmdParamSingle<QString>>();
    param->value = file;
    r->command.SetParam(std::move(param));
    return r;
}

}  // namespace timing_test
