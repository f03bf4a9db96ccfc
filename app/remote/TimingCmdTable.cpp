/*
 * Keeps a table of timed commands, reads and writes it as XML, imports it from an older INI form,
 * and runs the command whose time has come. ExecuteDueTimingCmd is one tick: PickDue chooses a
 * record, the try is saved to a state file, the command runs, and its outcome is saved. States are
 * tied to a record's content through StateKey and its rank among equal records, so they survive a
 * reload or a replaced table. A recursive mutex guards the records; the helpers LoadInto, Equal,
 * Ranks and ApplyState do not lock and expect it held.
 */
#include "ltapp/remote/TimingCmdTable.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "ltplatform/atomicfile/atomicfile.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/profile/profile.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kWindowSeconds = 15;
constexpr int kMaxTries = 3;
constexpr int64_t kRetryGap = 40000000;  // 4 s in 100 ns units
constexpr int kSecondsPerDay = 86400;
const QString kNotFound = QStringLiteral("Not found");

HRESULT Missing(HRESULT hr) {
    return hr == S_FALSE ? E_FAIL : hr;
}

QDateTime Local(int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs);
}

int SecondOfDay(int64_t secs) {
    return Local(secs).time().msecsSinceStartOfDay() / 1000;
}

// The execute time is kept on 1 January 1999; seconds past midnight may run
// over into the next units, as the old tables' values did.
int64_t TimeOfDay(int hour, int minute, int second) {
    // An hour of 25 with a minute of 10 comes out as 01:10 on 2 January 1999. Readers take the
    // time of day alone, so the command runs at 01:10.
    const QDateTime base(QDate(1999, 1, 1), QTime(0, 0));
    return base.addSecs(int64_t(hour) * 3600 + int64_t(minute) * 60 + second).toSecsSinceEpoch();
}

int64_t DayStart(int year, int month, int day) {
    // Counting days on from the first of the month turns a day the month lacks into a date in the
    // next one: 31 February 2023 becomes 3 March. The month itself has to be 1 to 12 already.
    return QDateTime(QDate(year, month, 1).addDays(day - 1), QTime(0, 0)).toSecsSinceEpoch();
}

// The local time as FILETIME, as the last try is stamped.
FILETIME LocalFileTime(int64_t secs) {
    // Shifts by the zone's offset first, 7200 seconds at UTC+2, then changes to 100 ns units
    // counted from the FILETIME epoch. PickDue converts the present time in the same way, so the
    // two can be subtracted.
    const int64_t local = secs + Local(secs).offsetFromUtc();
    return FILETIME::FromValue(uint64_t(local * 10000000 + lt::kFileTimeUnixEpoch));
}

int64_t FileTimeValue(const FILETIME& ft) {
    return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

QString DateText(int64_t secs) {
    const QDate d = Local(secs).date();
    return QString::asprintf("%.4d-%.2d-%.2d", d.year(), d.month(), d.day());
}

// "%d-%d-%d", mended into a calendar date the way stored tables expect.
int64_t ReadDate(const QString& text) {
    int year = 0, month = 0, day = 0;
    // Parts that cannot be read stay 0 and are mended below: an empty text becomes 2009-12-01, and
    // "2024-13-05" becomes 2024-12-05.
    std::sscanf(text.toUtf8().constData(), "%d-%d-%d", &year, &month, &day);
    if (year < 1900) year = 2009;
    if (month < 1 || month > 12) month = 12;
    if (day < 1 || day > 31) day = 1;
    return DayStart(year, month, day);
}

// The command of an old INI record: the first of "01" to "08" its text holds.
void IniCommand(const QString& text, const QString& file, CTdnCommand* command) {
    static const char* const kTypes[] = {"TideCmd_PowerOffLEDScreen",
                                         "TideCmd_ShutDownComputer",
                                         "TideCmd_ShowOffLEDScreen",
                                         "TideCmd_ShowOnLEDScreen",
                                         "TideCmd_RestartComputer",
                                         "TideCmd_PlayProgram",
                                         "TideCmd_Stop",
                                         "TideCmd_SetBright"};
    for (int n = 1; n <= 8; ++n) {
        if (!text.contains(QString::asprintf("%.2d", n))) continue;
        command->SetType(QString::fromLatin1(kTypes[n - 1]));
        if (n == 6) {
            auto param = std::make_unique<CTdnCmdParamSingle<QString>>();
            param->value = file;
            command->SetParam(std::move(param));
        } else if (n == 8) {
            auto param = std::make_unique<CTdnCmdParamSingle<int32_t>>();
            int level = 0;
            param->value = std::sscanf(file.toUtf8().constData(), "%d", &level) == 1 ? level : 100;
            command->SetParam(std::move(param));
        }
        return;
    }
    command->SetType(QStringLiteral("TideCmd_PowerOnLEDScreen"));
}

}  // namespace

void TimeData::NewOccurrence(int64_t day) {
    occurrenceDay = day;
    done = 0;
    lastTry = {};
    tries = 0;
}

// To be called after a record is edited. It drops the cached key and second along with the run
// state; the empty key is also what tells Ranks to count again.
void TimeData::ClearState() {
    NewOccurrence(0);
    m_key.clear();
    m_second = -1;
}

int TimeData::SecondOfDay() const {
    // Worked out once and kept, as PickDue asks for it on each tick; -1 means not yet known. The
    // :: picks the free function over this method of the same name.
    if (m_second < 0) m_second = ::SecondOfDay(executeTime);
    return m_second;
}

// Identifies a record by what it does: the command's XML, the time and the limits in force. The
// dates go in just when the range is on, because loading sets the dates of other records to the
// present time and the key would change from load to load. Before hashing, the tail may read
// "|06:30:00|2024-01-01~2024-01-31|1010000" for Mondays and Wednesdays in January.
const QString& TimeData::StateKey() const {
    if (!m_key.isEmpty()) return m_key;
    QString key;
    command.GetXmlString(&key);
    const QTime t = Local(executeTime).time();
    key += QString::asprintf("|%.2d:%.2d:%.2d", t.hour(), t.minute(), t.second());
    if (dateRange) key += "|" + DateText(startDate) + "~" + DateText(endDate);
    if (weekdayFlag) {
        key += "|";
        for (int32_t f : weekdays) key += QString::number(f);
    }
    // Hashed: a logon's password stays out of the state file.
    m_key = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    return m_key;
}

int CTimingCmdTable::Count() const {
    QMutexLocker lock(&m_lock);
    return int(m_records.size());
}

TimeData* CTimingCmdTable::At(int index) const {
    QMutexLocker lock(&m_lock);
    return index >= 0 && index < int(m_records.size()) ? m_records[size_t(index)].get() : nullptr;
}

// Goes up when Load or Replace swaps the whole set, not on Add or Remove. An address noted under
// an older generation may since belong to another record.
uint64_t CTimingCmdTable::Generation() const {
    QMutexLocker lock(&m_lock);
    return m_generation;
}

bool CTimingCmdTable::Holds(const TimeData* record) const {
    QMutexLocker lock(&m_lock);
    return std::any_of(m_records.begin(), m_records.end(),
                       [record](const auto& r) { return r.get() == record; });
}

void CTimingCmdTable::Add(std::unique_ptr<TimeData> record) {
    QMutexLocker lock(&m_lock);
    m_records.push_back(std::move(record));
    m_ranks.clear();
}

void CTimingCmdTable::RemoveAt(int index) {
    QMutexLocker lock(&m_lock);
    if (index >= 0 && index < int(m_records.size())) m_records.erase(m_records.begin() + index);
    m_ranks.clear();
}

void CTimingCmdTable::Remove(const TimeData* record) {
    QMutexLocker lock(&m_lock);
    std::erase_if(m_records, [record](const auto& r) { return r.get() == record; });
    m_ranks.clear();
}

// The old records go first, so a failed load leaves the table with what was read up to the
// failure; Replace therefore tries a new table on a separate object. States are applied last, as
// they are matched against the records' content.
HRESULT CTimingCmdTable::Load(const QString& path) {
    QMutexLocker lock(&m_lock);
    m_records.clear();
    m_ranks.clear();
    ++m_generation;
    m_path = path;
    const HRESULT hr = LoadInto(path);
    ApplyState();
    return hr;
}

HRESULT CTimingCmdTable::LoadInto(const QString& path) {
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = Missing(xml.Load(path, &root));
    if (LT_FAILED(hr)) return hr;
    int32_t enable = 0;
    if (xml.GetChildValue(root, "EnableTimingCmd", &enable) == S_OK) m_enable = enable;

    std::vector<XmlNode> nodes;
    xml.GetChildNodeList(root, "TimingCommand", &nodes);
    const int64_t now = lt::WallSeconds();
    for (XmlNode node : nodes) {
        auto record = std::make_unique<TimeData>();
        XmlNode commandNode;
        hr = Missing(xml.GetChildNode(node, "TDN_Command", &commandNode));
        if (LT_SUCCEEDED(hr)) hr = record->command.ReadXml(xml, commandNode);
        if (LT_FAILED(hr)) return hr;

        QString text;
        int hour = 0, minute = 0, second = 0;
        if (xml.GetChildValue(node, "Excute_Time", &text) == S_OK)
            std::sscanf(text.toUtf8().constData(), "%d:%d:%d", &hour, &minute, &second);
        record->executeTime = TimeOfDay(hour, minute, second);

        xml.GetChildValue(node, "BeSetDateRange", &record->dateRange);
        QString start = kNotFound, end = kNotFound;
        xml.GetChildValue(node, "StartDate", &start);
        xml.GetChildValue(node, "EndDate", &end);
        if (record->dateRange && start != kNotFound) {
            record->startDate = ReadDate(start);
            // A range without its end: the range is its first day alone.
            record->endDate = end != kNotFound ? ReadDate(end) : record->startDate;
        } else {
            record->startDate = record->endDate = now;
        }

        xml.GetChildValue(node, "BeSelectDayOfWeek", &record->weekdayFlag);
        if (record->weekdayFlag && xml.GetChildValue(node, "SelectedDay", &text) == S_OK) {
            auto& w = record->weekdays;
            std::sscanf(text.toUtf8().constData(), "%d,%d,%d,%d,%d,%d,%d", &w[0], &w[1], &w[2], &w[3], &w[4],
                        &w[5], &w[6]);
        }
        m_records.push_back(std::move(record));
    }
    return S_OK;
}

HRESULT CTimingCmdTable::Save() {
    QMutexLocker lock(&m_lock);
    const QFileInfo info(m_path);
    // An imported "Action.INI" is saved as "action.dat" in the same folder, since what is written
    // is XML; the INI file is left as it was. m_path keeps the new name for later saves.
    QString name = info.fileName().toLower();
    if (name.endsWith(QLatin1String(".ini"))) name = name.left(name.size() - 4) + ".dat";
    const QString folder = m_path.left(m_path.size() - info.fileName().size());
    m_path = folder + name;
    return WriteXml();
}

HRESULT CTimingCmdTable::WriteXml() {
    QMutexLocker lock(&m_lock);
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = xml.CreateXmlDom(nullptr, "Setting", &root);
    if (LT_SUCCEEDED(hr) && m_writeEnable)
        hr = xml.InsertChildNode(root, "EnableTimingCmd", nullptr, m_enable);
    const int64_t now = lt::WallSeconds();
    for (const auto& r : m_records) {
        if (LT_FAILED(hr)) break;
        XmlNode node, commandNode;
        hr = xml.InsertChildNode(root, "TimingCommand", nullptr, "", &node);
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "TDN_Command", nullptr, "", &commandNode);
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(commandNode, "Type", nullptr, r->command.GetType());
        if (LT_SUCCEEDED(hr) && r->command.GetParam()) hr = r->command.GetParam()->SaveXml(xml, commandNode);
        if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(commandNode);
        const QTime t = Local(r->executeTime).time();
        if (LT_SUCCEEDED(hr))
            hr = xml.InsertChildNode(node, "Excute_Time", nullptr,
                                     QString::asprintf("%.2d:%.2d:%.2d", t.hour(), t.minute(), t.second()));
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "BeSetDateRange", nullptr, r->dateRange);
        // Changes the record itself and not just the text written. StateKey leaves the dates out
        // when the range is off, so the key is unaffected.
        if (!r->dateRange) r->startDate = r->endDate = now;
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "StartDate", nullptr, DateText(r->startDate));
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "EndDate", nullptr, DateText(r->endDate));
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "BeSelectDayOfWeek", nullptr, r->weekdayFlag);
        if (LT_SUCCEEDED(hr) && r->weekdayFlag) {
            const auto& w = r->weekdays;
            hr = xml.InsertChildNode(
                node, "SelectedDay", nullptr,
                QString::asprintf("%d,%d,%d,%d,%d,%d,%d", w[0], w[1], w[2], w[3], w[4], w[5], w[6]));
        }
        if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(node);
    }
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(root);
    if (LT_SUCCEEDED(hr)) hr = xml.Save(m_path);
    return LT_FAILED(hr) ? hr : S_OK;
}

// Appends to the records already held. Entries that are missing read as kNotFound, and number
// turns that text into 0, so a missing count imports nothing and a missing flag means off.
void CTimingCmdTable::ImportIni(const QString& path) {
    QMutexLocker lock(&m_lock);
    m_path = path;
    auto get = [&path](const QString& section, const char* key) {
        return lt::profile::GetString(section, QString::fromLatin1(key), kNotFound, 1000, path);
    };
    auto number = [&get](const QString& section, const char* key) {
        return int32_t(get(section, key).toLongLong());
    };
    const int count = number(QStringLiteral("Setting"), "TimingCommand");
    const int64_t now = lt::WallSeconds();
    for (int i = 0; i < count; ++i) {
        const QString section = QString::asprintf("TimingCommand-%d", i);
        const QString commandText = get(section, "IDS_TIMING_COMMAND");
        const QString file = get(section, "IDS_TIMING_EXEFILENAME");
        if (commandText == kNotFound || file == kNotFound) break;

        auto record = std::make_unique<TimeData>();
        const int32_t s = number(section, "IDS_TIMING_EXETIME");
        // The entry is in seconds since midnight: 23400 gives 6 h and 30 min. Past the end of the
        // day the caps and TimeOfDay work together: 90000 gives 24 h and 60 min, which comes out
        // as 01:00.
        const int hour = std::min(s / 3600, 24);
        const int minute = std::min((s - hour * 3600) / 60, 60);
        record->executeTime = TimeOfDay(hour, minute, s % 60);

        record->dateRange = number(section, "IDS_TIMING_EXEDATESEL");
        if (record->dateRange && get(section, "IDS_TIMING_EXESTARTDATE") != kNotFound) {
            // A date is packed as year * 520 + month * 40 + day. 1052615 gives day 15 (v % 40),
            // month 3 (135 / 40) and year 2024. The remainder of 520 divided by 40 is at most 12,
            // so the month needs just a lower bound. A value of 0 decodes to 1 December 2009.
            auto decode = [](int32_t v) {
                const int day = std::clamp(v % 40, 1, 31);
                int month = (v % 520) / 40;
                if (month < 1) month = 12;
                int year = v / 520;
                if (year < 1900) year = 2009;
                return DayStart(year, month, day);
            };
            record->startDate = decode(number(section, "IDS_TIMING_EXESTARTDATE"));
            record->endDate = decode(number(section, "IDS_TIMING_EXEENDDATE"));
        } else {
            record->startDate = record->endDate = now;
        }

        record->weekdayFlag = number(section, "IDS_TIMING_EXEWEEKSEL");
        if (record->weekdayFlag) {
            static const char* const kDays[] = {
                "IDS_TIMING_EXEMONDAY", "IDS_TIMING_EXETUES",  "IDS_TIMING_EXEWED",   "IDS_TIMING_EXETHUR",
                "IDS_TIMING_EXEFRIDAY", "IDS_TIMING_EXESATUR", "IDS_TIMING_EXESUNDAY"};
            for (size_t d = 0; d < 7; ++d) record->weekdays[d] = number(section, kDays[d]);
        }
        IniCommand(commandText, file, &record->command);
        m_records.push_back(std::move(record));
    }
    ApplyState();
}

// Does what can fail before it changes this table: the bytes are parsed from a scratch file into a
// separate table, then written to path, and the records are swapped last. Each E_FAIL therefore
// leaves the records in memory as they were. The lock is taken after the parsing, so ticks are not
// held up by it.
HRESULT CTimingCmdTable::Replace(const QByteArray& table, const QString& path) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return E_FAIL;
    const QString trial = scratch.filePath(QStringLiteral("action.dat"));
    if (LT_FAILED(lt::WriteFileAtomically(trial, table))) return E_FAIL;
    CTimingCmdTable fresh;
    // A table sent without the switch keeps the one there was.
    fresh.m_enable = EnableFlag();
    if (LT_FAILED(fresh.Load(trial))) return E_FAIL;

    QMutexLocker lock(&m_lock);
    if (LT_FAILED(lt::WriteFileAtomically(path, table))) return E_FAIL;
    m_path = path;
    m_enable = fresh.m_enable;
    m_records = std::move(fresh.m_records);
    m_ranks.clear();
    ++m_generation;
    ApplyState();
    return S_OK;
}

TimeData* CTimingCmdTable::Equal(const QString& key, int rank) {
    const std::vector<int>& ranks = Ranks();
    for (size_t i = 0; i < m_records.size(); ++i)
        if (ranks[i] == rank && m_records[i]->StateKey() == key) return m_records[i].get();
    return nullptr;
}

// Numbers equal records in table order: keys A, B, A give 0, 0, 1. The cached list is reused until
// its size differs from the table's or a record has no key yet, as after ClearState. Counting
// fills in the missing keys, so the next call finds the list current.
const std::vector<int>& CTimingCmdTable::Ranks() {
    const bool stale =
        m_ranks.size() != m_records.size() ||
        std::any_of(m_records.begin(), m_records.end(), [](const auto& r) { return r->m_key.isEmpty(); });
    if (!stale) return m_ranks;
    QHash<QString, int> seen;
    m_ranks.clear();
    m_ranks.reserve(m_records.size());
    for (const auto& r : m_records) m_ranks.push_back(seen[r->StateKey()]++);
    return m_ranks;
}

// The saved states go back to records equal in content; the n-th of several
// equal records takes the n-th one's saved state.
void CTimingCmdTable::ApplyState() {
    if (m_statePath.isEmpty()) return;
    CXMLHelper xml;
    XmlNode root;
    if (xml.Load(m_statePath, &root) != S_OK) return;
    std::vector<XmlNode> nodes;
    xml.GetChildNodeList(root, "Record", &nodes);
    QHash<QString, XmlNode> saved;
    for (XmlNode node : nodes) {
        QString key;
        int32_t rank = 0;
        xml.GetChildValue(node, "Key", &key);
        xml.GetChildValue(node, "Rank", &rank);
        saved.insert(key + "#" + QString::number(rank), node);
    }
    const std::vector<int>& ranks = Ranks();
    for (size_t i = 0; i < m_records.size(); ++i) {
        TimeData& r = *m_records[i];
        const auto it = saved.constFind(r.StateKey() + "#" + QString::number(ranks[i]));
        if (it == saved.constEnd()) continue;
        int64_t day = 0, lastTry = 0;
        int32_t done = 0, tries = 0;
        xml.GetChildValue(*it, "Day", &day);
        xml.GetChildValue(*it, "Done", &done);
        xml.GetChildValue(*it, "Tries", &tries);
        xml.GetChildValue(*it, "LastTry", &lastTry);
        r.occurrenceDay = day;
        r.done = done ? 1 : 0;
        r.tries = tries;
        r.lastTry = FILETIME::FromValue(uint64_t(lastTry));
    }
}

HRESULT CTimingCmdTable::SaveState() {
    QMutexLocker lock(&m_lock);
    if (m_statePath.isEmpty()) return S_FALSE;
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = xml.CreateXmlDom(nullptr, "TimingState", &root);
    const std::vector<int>& ranks = Ranks();
    for (size_t i = 0; i < m_records.size() && LT_SUCCEEDED(hr); ++i) {
        const TimeData& r = *m_records[i];
        // Skipped idle records still count in ranks[i], so the numbers agree with those ApplyState
        // works out from the full table.
        if (!r.occurrenceDay) continue;  // idle: nothing to keep
        XmlNode node;
        hr = xml.InsertChildNode(root, "Record", nullptr, "", &node);
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "Key", nullptr, r.StateKey());
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "Rank", nullptr, int32_t(ranks[i]));
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "Day", nullptr, r.occurrenceDay);
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "Done", nullptr, int32_t(r.done));
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "Tries", nullptr, r.tries);
        if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "LastTry", nullptr, FileTimeValue(r.lastTry));
        if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(node);
    }
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(root);
    if (LT_SUCCEEDED(hr)) hr = xml.Save(m_statePath);
    return LT_FAILED(hr) ? hr : S_OK;
}

// Returns the first record in table order that may run now, with its occurrence's Julian day in
// *day, or nullptr with *day untouched. Several commands due together are taken by successive
// calls: a record just tried is held back by its done flag or by the retry gap.
TimeData* CTimingCmdTable::PickDue(int64_t now, int64_t* day) {
    QMutexLocker lock(&m_lock);
    const QDateTime local = Local(now);
    const int nowSecond = local.time().msecsSinceStartOfDay() / 1000;
    const int64_t nowTry = FileTimeValue(LocalFileTime(now));
    for (const auto& r : m_records) {
        // The occurrence whose window holds now: today's, or yesterday's
        // when its time lies just before midnight.
        int d = nowSecond - r->SecondOfDay();
        QDate date = local.date();
        // A command set for 23:59:55 (second 86395) seen at 00:00:05 gives 5 - 86395 = -86390, and
        // adding a day makes it 10. That is inside the window, and the occurrence is dated
        // yesterday.
        if (d < 0) {
            d += kSecondsPerDay;
            date = date.addDays(-1);
        }
        if (d > kWindowSeconds) continue;
        const int64_t occurrence = date.toJulianDay();
        const bool fresh = r->occurrenceDay != occurrence;
        if (!fresh && (r->done || r->tries >= kMaxTries)) continue;
        // After a failed try the next one waits 4 s, so tries at 0, 4 and 8 s after the set time
        // still fit within the 15 s window.
        if (!fresh && nowTry - FileTimeValue(r->lastTry) < kRetryGap) continue;
        // Both limits judge the occurrence's own date: Sunday's 23:59:55 command picked just after
        // midnight is checked as Sunday. Qt numbers Monday as 1, while weekdays starts at index 0.
        if (r->weekdayFlag && r->weekdays[size_t(date.dayOfWeek() - 1)] != 1) continue;
        if (r->dateRange && (date < Local(r->startDate).date() || date > Local(r->endDate).date())) continue;
        *day = occurrence;
        return r.get();
    }
    return nullptr;
}

// Runs at most one command per call; the result is false when a command was run and true
// otherwise. The lock stays held while the command runs: other threads wait, but an event loop in
// the same thread can come back in, and m_stepRunning turns its nested ticks away.
bool ExecuteDueTimingCmd(CTimingCmdTable& table, const CZk4Config& config, const TimedCommandRunner& run) {
    QMutexLocker lock(&table.Lock());
    // The command may run an event loop that ticks again.
    if (table.m_stepRunning || !config.IsTimeCmd()) return true;
    const int64_t now = lt::WallSeconds();
    int64_t day = 0;
    TimeData* due = table.PickDue(now, &day);
    if (!due) return true;
    const auto held = std::find_if(table.m_records.begin(), table.m_records.end(),
                                   [due](const auto& r) { return r.get() == due; });
    // This share keeps the record alive if the table is replaced during the run. The iterator held
    // is not used after the run, since the vector may have changed by then; the rank and the key
    // are taken beforehand.
    const std::shared_ptr<TimeData> record = *held;
    // What finds the record's equal in a table sent while it runs. The ranks
    // first: they are made again only while an edited record's key is unset.
    const int rank = table.Ranks()[size_t(held - table.m_records.begin())];
    const QString key = record->StateKey();

    if (record->occurrenceDay != day) record->NewOccurrence(day);
    // Stamped and kept before the command runs: a restart or shut-down it
    // causes must not run it again.
    ++record->tries;
    record->lastTry = LocalFileTime(now);
    table.SaveState();

    table.m_stepRunning = true;
    const HRESULT hr = run(*record);
    table.m_stepRunning = false;
    // The command's event loop may have replaced the table meanwhile: the
    // outcome then belongs to the new table's equal record, which took this
    // occurrence's saved state.
    TimeData* outcome = record.get();
    if (!table.Holds(outcome)) {
        outcome = table.Equal(key, rank);
        if (!outcome || outcome->occurrenceDay != day) return false;
    }
    // On failure done stays 0 and tries keeps its count, so PickDue offers the record again after
    // the gap until three tries are used up.
    if (LT_SUCCEEDED(hr)) {
        outcome->done = 1;
        outcome->tries = 0;
    }
    table.SaveState();
    return false;
}
