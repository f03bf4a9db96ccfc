// Test media made by ffmpeg from its lavfi sources, once per test program, in
// a folder of its own that goes with the program.
#pragma once

#include <cstdlib>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace ltsupport {

inline QTemporaryDir& MediaDir() {
    static QTemporaryDir dir;
    return dir;
}

// Makes a file with ffmpeg once per run; empty when ffmpeg fails.
inline QString MakeMedia(const QString& name, const QString& args) {
    const QString path = MediaDir().filePath(name);
    if (QFile::exists(path)) return path;
    const QString cmd = QStringLiteral("ffmpeg -v error -y %1 '%2' </dev/null").arg(args, path);
    if (std::system(cmd.toUtf8().constData()) != 0) return QString();
    return path;
}

// Four seconds of a 160 x 90 test picture at 25 fps with a 1 kHz tone.
inline QString VideoWithSound() {
    return MakeMedia(
        "av.mkv",
        "-f lavfi -i testsrc2=s=160x90:r=25:d=4 -f lavfi -i sine=f=1000:d=4 -c:v mpeg4 -c:a pcm_s16le");
}
inline QString AudioOnly() {
    return MakeMedia("a.wav", "-f lavfi -i sine=f=1000:d=1");
}
inline QString Nv12() {
    return MakeMedia("nv12.nut", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v rawvideo -pix_fmt nv12");
}
// A subtitle stream no renderer takes.
inline QString WithSubtitles() {
    QFile srt(MediaDir().filePath("s.srt"));
    if (!srt.exists() && srt.open(QIODevice::WriteOnly))
        srt.write("1\n00:00:00,000 --> 00:00:01,000\nhi\n\n");
    srt.close();
    return MakeMedia("sub.mkv",
                     QStringLiteral("-f lavfi -i testsrc2=s=64x48:r=25:d=1 -i '%1' -c:v mpeg4 -c:s srt")
                         .arg(srt.fileName()));
}

}  // namespace ltsupport
