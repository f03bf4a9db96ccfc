// What the LibreOffice suites share: flat ODF sheets converted by a real
// LibreOffice, the processes a session leaves, a recording stand-in for the
// user's own LibreOffice, and a read-back of handed-over templates through
// LibreOffice's UNO (read_template.py). Header only.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <initializer_list>

namespace lt::officetest {

inline bool UnoInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import uno")}) == 0;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A one-sheet flat ODF spreadsheet: styles go into the automatic styles
// (besides "ceb", a Boolean cell, and "ced", a date cell), body into the
// table (columns, then rows).
inline QByteArray FlatSheet(const QByteArray& styles, const QByteArray& body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year/><number:text>-</number:text><number:month/></number:date-style>
 <number:boolean-style style:name="N2"><number:boolean/></number:boolean-style>
 <style:style style:name="ced" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ceb" style:family="table-cell" style:data-style-name="N2"/>
)") + styles +
           "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Data\">" +
           body + "</table:table></office:spreadsheet></office:body></office:document>";
}

// Converts files of folder into format there, with a profile of its own;
// true when every output exists.
inline bool ConvertTo(const QString& folder, const char* format, const QStringList& files) {
    const QDir d(folder);
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("conv")),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                        QString::fromLatin1(format), QStringLiteral("--outdir"), folder} +
                files);
    p.waitForFinished(180000);
    for (const QString& f : files)
        if (!QFile::exists(d.filePath(QFileInfo(f).completeBaseName() + u'.' + QString::fromLatin1(format))))
            return false;
    return true;
}

inline qint64 ParentOf(qint64 pid, char* state = nullptr) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // "pid (name) S ppid ...": the name may hold spaces and brackets.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2) return -1;
    if (state) *state = fields[0].isEmpty() ? '?' : fields[0][0];
    return fields[1].toLongLong();
}

// Every living descendant of pid.
inline QList<qint64> Descendants(qint64 pid) {
    QList<qint64> out{pid};
    bool grew = true;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (grew) {
        grew = false;
        for (const QString& e : entries) {
            bool ok = false;
            const qint64 p = e.toLongLong(&ok);
            if (!ok || out.contains(p)) continue;
            if (out.contains(ParentOf(p))) {
                out.append(p);
                grew = true;
            }
        }
    }
    out.removeFirst();
    return out;
}

// Those of pids still running (a zombie counts as gone).
inline QList<qint64> StillRunning(const QList<qint64>& pids) {
    QList<qint64> out;
    for (qint64 p : pids) {
        char state = 0;
        if (ParentOf(p, &state) >= 0 && state != 'Z') out.append(p);
    }
    return out;
}

// A stand-in for "soffice": a call with -n (the hand-over) is recorded and
// its template copied; any other call runs the real LibreOffice.
class RecordingOffice {
public:
    explicit RecordingOffice(const QString& folder) : m_dir(QDir(folder).filePath(QStringLiteral("office"))) {
        QDir().mkpath(m_dir);
        const QString real = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QByteArray script = "#!/bin/sh\nif [ \"$1\" = \"-n\" ]; then\n  cp \"$2\" '" +
                                  Path("copy").toUtf8() + "'\n  printf '%s\\n' \"$@\" > '" +
                                  Path("calls.tmp").toUtf8() + "'\n  mv '" + Path("calls.tmp").toUtf8() +
                                  "' '" + Path("calls").toUtf8() + "'\n  exit 0\nfi\nexec '" + real.toUtf8() +
                                  "' \"$@\"\n";
        WriteFile(Program(), script);
        QFile::setPermissions(Program(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Program() const { return Path("soffice"); }
    // The copy of the last handed-over template.
    QString Copy() const { return Path("copy"); }
    // The arguments of the hand-over, once it came (empty after 30 s).
    QStringList WaitForCall() const {
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(Path("calls")) && t.elapsed() < 30000) QThread::msleep(50);
        QFile f(Path("calls"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        f.close();
        QFile::remove(Path("calls"));
        return args;
    }

private:
    QString Path(const char* name) const { return QDir(m_dir).filePath(QString::fromLatin1(name)); }
    QString m_dir;
};

// What a template holds, read through UNO: for a spreadsheet each named
// cell's alignment and borders, for a text document its page size and
// margins (hundredths of a millimetre).
inline QJsonObject ReadTemplate(const QString& path, std::initializer_list<const char*> cells,
                                const QString& scratch) {
    QStringList args{QStringLiteral(LT_OFFICE_READ_TEMPLATE), path,
                     QDir(scratch).filePath(QStringLiteral("read-profile"))};
    for (const char* c : cells) args.append(QString::fromLatin1(c));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(180000);
    return QJsonDocument::fromJson(p.readAllStandardOutput().trimmed().split('\n').last()).object();
}

}  // namespace lt::officetest
