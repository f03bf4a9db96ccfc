// The options' registry form and scale, against the registry's own files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "VNCOptions.h"
#include "ViewerApp.h"
#include "ViewerLog.h"
#include "ltplatform/registry/registry.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/HostPrompter.h"

using namespace walllink;
using lt::registry::Hive;

namespace {

struct Prompter : IHostPrompter {
    std::vector<std::pair<QString, QString>> boxes;  // caption, text
    std::vector<PromptIcon> icons;
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t) override {
        boxes.emplace_back(caption, text);
        icons.push_back(icon);
        return kPromptOk;
    }
};

int32_t DWord(const QString& key, const QString& name) {
    lt::registry::ValueType type;
    QByteArray data;
    if (lt::registry::GetValue(Hive::CurrentUser, key, name, type, data) != S_OK || data.size() != 4)
        return INT32_MIN;
    return int32_t(uint8_t(data[0]) | uint8_t(data[1]) << 8 | uint8_t(data[2]) << 16 |
                   uint32_t(uint8_t(data[3])) << 24);
}

class Options : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.filePath("home").toLocal8Bit());
        qputenv("LUMENTIDE_KEY_FILE", dir.filePath("keys/machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        SetHostPrompter(&prompter);
    }
    void TearDown() override {
        ReleaseVncViewer();
        SetHostPrompter(nullptr);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("LUMENTIDE_KEY_FILE");
        qunsetenv("LUMENTIDE_GROUP");
    }
    QTemporaryDir dir;
    Prompter prompter;
};

TEST_F(Options, HostSettingsHoldEveryValue) {
    VNCOptions o;
    o.ApplyQualityPreset(1);
    o.viewOnly = true;
    o.scaleNum = 3;
    o.emulate3Fuzz = 9;
    o.WriteHostSettings("player-a");
    const QString key = kHistoryKey + "\\player-a";
    QStringList names;
    ASSERT_EQ(lt::registry::ListValues(Hive::CurrentUser, key, names), S_OK);
    EXPECT_EQ(names.size(), 29);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(DWord(key, QStringLiteral("use_encoding_%1").arg(i)), i == 3 ? 0 : 1);
    const std::pair<const char*, int32_t> want[] = {
        {"preferred_encoding", 7},
        {"restricted", 0},
        {"viewonly", 1},
        {"fullscreen", 0},
        {"scaling", 0},
        {"8bit", 0},
        {"shared", 1},
        {"swapmouse", 0},
        {"belldeiconify", 0},
        {"emulate3", 1},
        {"emulate3timeout", 100},
        {"emulate3fuzz", 9},
        {"disableclipboard", 0},
        {"fitwindow", 0},
        {"scale_den", 100},
        {"scale_num", 3},
        {"cursorshape", 1},
        {"noremotecursor", 0},
        {"compresslevel", -1},
        {"quality", 6},
    };
    for (const auto& [name, v] : want) EXPECT_EQ(DWord(key, name), v) << name;
}

TEST_F(Options, GeneralSettingsInTheirOrder) {
    VNCOptions o;
    o.showToolbar = false;
    o.logFileName = "/tmp/v.log";
    o.WriteGeneralSettings();
    QStringList names;
    ASSERT_EQ(lt::registry::ListValues(Hive::CurrentUser, kSettingsKey, names), S_OK);
    EXPECT_EQ(names, (QStringList{"LocalCursor", "HistoryLimit", "LogLevel", "LogFileName", "ListenPort",
                                  "LogToFile", "SkipFullScreenPrompt", "NoToolbar"}));
    EXPECT_EQ(DWord(kSettingsKey, "NoToolbar"), 0);
    EXPECT_EQ(DWord(kSettingsKey, "ListenPort"), 5500);
    QString file;
    ASSERT_EQ(lt::registry::GetString(Hive::CurrentUser, kSettingsKey, "LogFileName", file), S_OK);
    EXPECT_EQ(file, "/tmp/v.log");
}

TEST_F(Options, ScaleIsCheckedAndReduced) {
    struct Case {
        int num, den;
        bool scalingBefore;
        int wantNum, wantDen;
        bool scaling, warned;
    };
    const Case cases[] = {
        {0, 100, true, 1, 1, false, true},
        {100, -5, true, 1, 1, false, true},
        {100, 200, true, 1, 2, true, false},
        {150, 100, false, 3, 2, false, false},
    };
    for (const Case& c : cases) {
        prompter.boxes.clear();
        VNCOptions o;
        o.scaleNum = c.num;
        o.scaleDen = c.den;
        o.scaling = c.scalingBefore;
        o.ReduceScale();
        EXPECT_EQ(o.scaleNum, c.wantNum) << c.num << "/" << c.den;
        EXPECT_EQ(o.scaleDen, c.wantDen) << c.num << "/" << c.den;
        EXPECT_EQ(o.scaling, c.scaling) << c.num << "/" << c.den;
        ASSERT_EQ(prompter.boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(prompter.boxes[0].first, "Argument error");
            EXPECT_EQ(prompter.boxes[0].second, "Invalid scale factor - resetting to normal scale");
            EXPECT_EQ(prompter.icons[0], PromptIcon::kWarning);
        }
    }
}

TEST_F(Options, LowerHistoryLimitDropsLaterEntries) {
    InitVncViewer(nullptr);
    // 0 to 9, with entry 2 empty: it is not counted.
    for (int i = 0; i < 10; ++i) {
        const QString host = i == 2 ? QString() : QStringLiteral("host%1").arg(i);
        lt::registry::SetString(Hive::CurrentUser, kHistoryKey, QString::number(i), host);
        if (!host.isEmpty()) VNCOptions().WriteHostSettings(host);
    }
    SetHistoryLimit(5);
    EXPECT_EQ(ViewerApp()->options.historyLimit, 5);
    for (int i = 0; i < 10; ++i) {
        QString host;
        const bool kept = i <= 5;
        EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, kHistoryKey, QString::number(i), host),
                  kept ? S_OK : S_FALSE)
            << i;
        if (i == 2) continue;  // empty: no subkey
        EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + QStringLiteral("\\host%1").arg(i)),
                  kept ? S_OK : S_FALSE)
            << i;
    }
    SetHistoryLimit(2000);
    EXPECT_EQ(ViewerApp()->options.historyLimit, 1024);

    ClearHistory();
    QStringList names;
    ASSERT_EQ(lt::registry::ListValues(Hive::CurrentUser, kHistoryKey, names), S_OK);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + "\\host0"), S_FALSE);
}

TEST_F(Options, SavedHistoryPutsTheHostFirstAndDropsWhatNoLongerFits) {
    // "b" is already listed and moves to the front; "" never counts; only
    // the values within the limit of 3 are read and rewritten.
    const QStringList old{"a", "b", "", "c", "d"};
    for (int i = 0; i < old.size(); ++i) {
        lt::registry::SetString(Hive::CurrentUser, kHistoryKey, QString::number(i), old[i]);
        if (!old[i].isEmpty()) VNCOptions().WriteHostSettings(old[i]);
    }
    SaveHistory(QStringLiteral("b"), 3);
    QStringList now;
    for (int i = 0; i < 5; ++i) {
        QString host;
        if (lt::registry::GetString(Hive::CurrentUser, kHistoryKey, QString::number(i), host) == S_OK)
            now << host;
        else
            now << QStringLiteral("-");
    }
    EXPECT_EQ(now, (QStringList{"b", "a", "-", "c", "d"}));
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + "\\b"), S_OK);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + "\\d"), S_OK);

    // Within the limit: the one that no longer fits loses its subkey.
    SaveHistory(QStringLiteral("new"), 2);
    QString first, second, third;
    EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, kHistoryKey, "0", first), S_OK);
    EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, kHistoryKey, "1", second), S_OK);
    EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, kHistoryKey, "2", third), S_FALSE);
    EXPECT_EQ(first, "new");
    EXPECT_EQ(second, "b");
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + "\\a"), S_FALSE);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, kHistoryKey + "\\b"), S_OK);

    // Above 1024 nothing is done.
    SaveHistory(QStringLiteral("ignored"), 1025);
    EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, kHistoryKey, "0", first), S_OK);
    EXPECT_EQ(first, "new");
}

TEST_F(Options, DefaultPasswordIsASealedSetting) {
    EXPECT_EQ(ReadDefaultPassword(), "804279");
    ASSERT_TRUE(WriteDefaultPassword("804279"));
    QTemporaryDir logs;
    VncLog().OpenFile(logs.filePath("v.log"));
    InitVncViewer(nullptr);
    EXPECT_EQ(ViewerApp()->options.defaultPassword, "804279");
    ViewerApp()->options.WriteGeneralSettings();
    ReleaseVncViewer();
    for (const QString& path :
         {lt::registry::StoragePath(Hive::CurrentUser, kSettingsKey), logs.filePath("v.log")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains("804279")) << path.toStdString();
        EXPECT_FALSE(
            bytes.contains(QByteArray("8\0"
                                      "0\0"
                                      "4\0"
                                      "2\0"
                                      "7\0"
                                      "9\0",
                                      12)))
            << path.toStdString();
    }
    ASSERT_TRUE(WriteDefaultPassword("other"));
    EXPECT_EQ(ReadDefaultPassword(), "other");
}

}  // namespace
