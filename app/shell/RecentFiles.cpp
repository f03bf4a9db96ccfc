/*
 * Keeps one process-wide list of recent paths and mirrors it to a private-profile file.
 * LoadMruList names the file and fills the list; additions, removals and clearing then change the
 * list in memory and write it back through SaveMruList. Menus are not updated by these changes:
 * UpdateMruMenu has to be called for that.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QMenu>

#include "ltapp/ui/LangText.h"
#include "ltplatform/profile/profile.h"

namespace lt::shell {
namespace {

const QString kSection = QStringLiteral("Mru File");
const QString kCount = QStringLiteral("FileNum");
constexpr int kValueChars = 512;
// A damaged "FileNum" must not make start-up read keys for minutes.
constexpr int kMostKeysRead = 1024;

struct SMruList {
    QStringList entries;
    QString file;
    int maximum = 4;
};

SMruList& List() {
    static SMruList list;
    return list;
}

}  // namespace

void InitMruList() {
    List() = SMruList{};
}

void LoadMruList(const QString& file, int maximum) {
    SMruList& l = List();
    l.file = file;
    l.maximum = maximum;
    l.entries.clear();
    // As the private-profile number reader: leading digits, else 0.
    const QString countText = lt::profile::GetString(kSection, kCount, QStringLiteral("0"), 32, file);
    qsizetype digits = 0;
    while (digits < countText.size() && countText[digits].isDigit()) ++digits;
    // "12abc" gives 12, "abc" gives 0 and "5000" is cut to 1024. Digits too large for an int also
    // give 0, so nothing is read.
    const int count = std::min(countText.left(digits).toInt(), kMostKeysRead);
    for (int i = 1; i <= count; ++i) {
        const QString value =
            lt::profile::GetString(kSection, QString::number(i), QString(), kValueChars, file);
        // Empty values are skipped, which closes gaps: with "FileNum" 3 and key 2 empty, the list
        // gets two entries.
        if (!value.isEmpty()) l.entries << value;
    }
}

void SaveMruList() {
    const SMruList& l = List();
    // Before a file is named the list lives in memory only.
    if (l.file.isEmpty()) return;
    // Write failures go unnoticed, as the profile functions' did: the list in
    // memory stays what the menus show.
    lt::profile::WriteString(kSection, kCount, QString::number(l.entries.size()), l.file);
    // Keys beyond the new count stay in the file after the list shrinks; the smaller "FileNum"
    // keeps LoadMruList from reading them.
    for (int i = 0; i < l.entries.size(); ++i)
        lt::profile::WriteString(kSection, QString::number(i + 1), l.entries[i], l.file);
}

int FindInMruList(const QString& path) {
    return int(List().entries.indexOf(path));
}

int AddToMruList(const QString& path) {
    SMruList& l = List();
    const int at = FindInMruList(path);
    if (at == 0) return 1;
    // The old place is removed before the path goes first, so an added path does not appear twice.
    if (at > 0) l.entries.removeAt(at);
    l.entries.prepend(path);
    // One entry drops, even from a list loaded longer than the maximum.
    if (l.entries.size() > l.maximum && l.entries.size() > 4) l.entries.removeAt(4);
    SaveMruList();
    return 0;
}

int RemoveFromMruList(const QString& path) {
    const int at = FindInMruList(path);
    if (at < 0) return 1;
    List().entries.removeAt(at);
    SaveMruList();
    return 0;
}

void ClearMruList() {
    if (List().entries.isEmpty()) return;
    List().entries.clear();
    SaveMruList();
}

QString GetMruEntry(int index) {
    const QStringList& e = List().entries;
    return index >= 0 && index < e.size() ? e[index] : QString();
}

QStringList MruEntries() {
    return List().entries;
}

void UpdateMruMenu(QMenu* menu) {
    if (!menu) return;
    // actions() returns a copy of the list, so removing and deleting inside the loop does not
    // disturb it. Items without a number read as 0 and stay.
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id >= kCmdRecentFirst && id <= kCmdRecentClear) {
            menu->removeAction(a);
            delete a;
        }
    }
    const QStringList& e = List().entries;
    for (int i = 0; i < std::min<int>(int(e.size()), kCmdRecentLast - kCmdRecentFirst + 1); ++i)
        // A "&" in a path is text, not a mnemonic.
        menu->addAction(QString(e[i]).replace(u'&', QStringLiteral("&&")))->setData(kCmdRecentFirst + i);
    menu->addAction(lt::ui::LoadLangString(QStringLiteral("IDS_MRU_CLR")))->setData(kCmdRecentClear);
}

}  // namespace lt::shell
