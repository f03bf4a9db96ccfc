// Coefficient files in and out of the two point-by-point tools: every
// extension each operation takes reaches its reader or writer, areas land
// where the area dialog says, cards are written file by file, and a file the
// tools cannot take changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "DialogHost.h"
#include "Library.h"
#include "TestCallbacker.h"
#include "dialogs/ChroamCalibration.h"
#include "dialogs/DlgManualCorrection.h"
#include "dialogs/RegionInfoDlg.h"
#include "huetune/HueTune.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::huetune::test {
namespace {

using Dlg = CCalibrationDlg;
using Prompter = lt::test::CScriptedPrompter;

class CoefFiles : public DialogTest {
protected:
    // Also called by tests at the start of a case, to put both sets back to 0.5 after the previous
    // case changed them.
    void SetUp() override {
        DialogTest::SetUp();
        if (HasFatalFailure()) return;
        CardName("card%d.9fCoef");
        // Every value 0.5, so a pixel a file sets or resets shows.
        cb.chroma.SetParam(0, 0, kWidth, kHeight, Half());
        cb.coef.SetParam(0, 0, kWidth, kHeight, S3FloatCoef{0.5f, 0.5f, 0.5f});
    }
    // The language file, with the per-card file name text given.
    void CardName(const char* text) {
        // Loads the whole set of texts again, so a test can switch the file name pattern between
        // cases. %d stands for the card number, counted from 1. The prompts are fixed here because
        // tests compare messages with these exact words.
        UseLanguage(QByteArray("HueTune_DlgManualCorrection_AllCard=All\n"
                               "HueTune_DlgManualCorrection_CardIndex=Card %d\n"
                               "HueTune_DlgManualCorrection_ccCoef_Name=") +
                    text +
                    "\n"
                    "HueTune_DlgManualCorrection_SelectExportArea=Select an area to export\n"
                    "IDS_FILE_FORMAT_PROMPT_INFO=Unknown file format\n");
    }
    // 0.5 in all nine components differs from both the 0 the test files carry and the 0 or 1 of
    // the identity, so an untouched pixel can be told from a written or reset one.
    static SChroma Half() {
        SChroma m;
        for (float& c : m.c) c = 0.5f;
        return m;
    }
    // Channel 0 of the set: Rr, or red.
    float First(bool chroma, int x, int y) const {
        // Lets one check serve both tools: component 0 of the chroma matrix and red of the colour
        // record are the values the source files below change.
        return chroma ? cb.chroma.GetParamComponent(0, x, y) : cb.coef.GetParam(x, y).red;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // The next area dialog: what its edits showed, then the edits given
    // (null keeps one), the boxes (when given) and OK or Cancel.
    QStringList m_areaShown;
    // Call it before the click that opens the dialog. The click blocks in the modal loop, and the
    // zero timer fires inside that loop to fill in and close the dialog.
    void AnswerArea(std::vector<const char*> edits, bool ok, std::vector<int> boxes = {}) {
        m_areaShown.clear();
        // Edits and boxes are captured by value, since the timer fires after this function has
        // returned and its arguments are gone.
        QTimer::singleShot(0, [this, edits, ok, boxes] {
            // When another window or none is active, nothing is answered and m_areaShown stays
            // empty, which the callers' comparison of the shown texts then reports.
            auto* area = dynamic_cast<CRegionInfoDlg*>(QApplication::activeModalWidget());
            if (!area) return;
            for (int i = 0; i < 4; ++i)
                m_areaShown << (area->Edit(i)->isVisibleTo(area) ? area->Edit(i)->text() : QString());
            // A list shorter than four leaves the remaining edits as the dialog filled them; an
            // empty list accepts the proposed area unchanged. The boxes work the same way.
            for (size_t i = 0; i < edits.size(); ++i)
                if (edits[i]) area->Edit(int(i))->setText(QString::fromLatin1(edits[i]));
            for (size_t i = 0; i < boxes.size(); ++i) area->Box(int(i))->setChecked(boxes[i] != 0);
            if (ok)
                area->accept();
            else
                area->reject();
        });
    }
};

// Sources of w x h whose pixel (2, 3) has 0 in channel 0; every other pixel
// the default record.
CChromaCorrectCoef ChromaSource(int w, int h) {
    // Channel 0 of the default record is 1, so the 0 at (2, 3) proves that the file's content
    // arrived and at the right place, not merely that a reset took place.
    CChromaCorrectCoef s;
    s.ChangeWidthHeight(w, h);
    s.SetParamComponent(0, 2, 3, 0.0f);
    return s;
}
CHueTuneCoef ColourSource(int w, int h) {
    CHueTuneCoef s;
    s.ChangeWidthHeight(w, h);
    s.SetRedParam(2, 3, 0.0f);
    return s;
}

TEST_F(CoefFiles, WholeImportsReachEveryReaderAndResetWhatTheFileDoesNotCover) {
    {
        // Row 4, column 3 from 1: pixel (2, 3).
        QFile f(Path(QStringLiteral("outside.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // After row and column come the nine matrix values: the identity with its first value 0
        // instead of 1, the same pixel that ChromaSource produces.
        f.write("4, 3, 0, 0, 0, 0, 1, 0, 0, 0, 1\r\n");
    }
    // Each entry pairs an extension with the writer of that format. The entries also cross over:
    // the chroma tool takes a colour file and the colour tool takes a chroma file.
    struct Case {
        bool chroma;
        const char* name;
        std::function<HRESULT(const char*)> write;  // null: written above
        int fileWidth, fileHeight;
    } cases[] = {
        {true, "a.9fCoef",
         [](const char* p) { return ChromaSource(32, 16).CompressTo9FloatsLumiCoefFile(p); }, 32, 16},
        {true, "a.ccCoef", [](const char* p) { return ChromaSource(32, 16).SaveToTxtFile(p); }, 32, 16},
        {true, "a.qs7", [](const char* p) { return ChromaSource(32, 16).SaveToTxtFile(p); }, 32, 16},
        {true, "a.3fCoef",
         [](const char* p) { return ColourSource(32, 16).CompressTo3FloatsLumiCoefFile(p); }, 32, 16},
        {true, "outside.txt", nullptr, kWidth, kHeight},
        // Wider than the screen: cut to it.
        {true, "wide.9fCoef",
         [](const char* p) { return ChromaSource(80, 40).CompressTo9FloatsLumiCoefFile(p); }, 80, 40},
        {false, "a.3fCoef",
         [](const char* p) { return ColourSource(32, 16).CompressTo3FloatsLumiCoefFile(p); }, 32, 16},
        {false, "a.3BCoef", [](const char* p) { return ColourSource(32, 16).CompressTo3byesLumiCoefFile(p); },
         32, 16},
        {false, "a.ccCoef", [](const char* p) { return ColourSource(32, 16).SaveToTxtFile(p); }, 32, 16},
        {false, "a.qs7", [](const char* p) { return ColourSource(32, 16).SaveToTxtFile(p); }, 32, 16},
        {false, "a.9fCoef",
         [](const char* p) { return ChromaSource(32, 16).CompressTo9FloatsLumiCoefFile(p); }, 32, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chroma ? "chroma " : "colour ") + c.name);
        // Without a fresh start, the 0 at (2, 3) and the 1 elsewhere would still be there from the
        // previous case, and an import that did nothing would pass.
        SetUp();
        const QString path = Path(QString::fromLatin1(c.name));
        if (c.write) {
            ASSERT_EQ(c.write(QFile::encodeName(path).constData()), S_OK);
        }
        Prompter prompter;
        prompter.ScriptFiles({path});
        auto d = Open(c.chroma);
        Click(*d, Dlg::kImport);
        // Exactly one request means the import asked for a file and for nothing else; the name and
        // filter checked next are what the tool proposed.
        ASSERT_EQ(prompter.Requests().size(), 1u);
        const FileRequest asked = prompter.Requests()[0].file;
        EXPECT_EQ(asked.mode, FileRequest::kOpen);
        EXPECT_EQ(asked.name, c.chroma ? QStringLiteral("*.9fCoef") : QString());
        EXPECT_TRUE(asked.filter.startsWith(c.chroma ? QStringLiteral("9fCoef (*.9fCoef)|")
                                                     : QStringLiteral("Coef Files (*.3fCoef; *.9fCoef;")));
        EXPECT_TRUE(prompter.Messages().isEmpty());
        // The set keeps the screen's size whatever the file's size, both for the 32 x 16 files and
        // for the 80 x 40 one.
        EXPECT_EQ(c.chroma ? cb.chroma.GetWidth() : cb.coef.GetWidth(), kWidth);
        EXPECT_EQ(c.chroma ? cb.chroma.GetHeight() : cb.coef.GetHeight(), kHeight);
        EXPECT_FLOAT_EQ(First(c.chroma, 2, 3), 0.0f);
        // The grid is checked besides the set, because the dialog has to show the imported values
        // and not just store them.
        EXPECT_FLOAT_EQ(Cell(*d, 2, 3), 0.0f);
        // Inside the file the file's default, outside it the default record.
        EXPECT_FLOAT_EQ(First(c.chroma, 10, 10), 1.0f);
        // Row 100 lies below the 16 or 40 rows of the written sources. Column 40 is also right of
        // a 32-wide file; for a file at least as wide as the screen, column 63 is used and the row
        // alone puts the pixel outside.
        EXPECT_FLOAT_EQ(First(c.chroma, c.fileWidth < kWidth ? 40 : 63, 100), 1.0f);
        EXPECT_FLOAT_EQ(Cell(*d, 40, 100), 1.0f);
        // Channel 1 is 0 in the identity. A reset that touched channel 0 alone would leave 0.5
        // here.
        if (c.chroma) {
            EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(1, 40, 100), 0.0f);
        }
    }
}

TEST_F(CoefFiles, AnImportThatCannotBeReadChangesNothing) {
    // The content is valid and written by the real writer, so the capital letters of the extension
    // are the one reason left for refusing it.
    ASSERT_EQ(ChromaSource(8, 8).CompressTo9FloatsLumiCoefFile(
                  QFile::encodeName(Path(QStringLiteral("x.9FCOEF"))).constData()),
              S_OK);
    {
        QFile f(Path(QStringLiteral("bad.9fCoef")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a coefficient file at all, not even its signature");
    }
    // An unknown extension is reported to the user, while a missing file, a damaged file and
    // Cancel end without a message from the tool.
    struct Case {
        const char* name;  // null: Cancel
        bool told;
    } cases[] = {
        {"x.9FCOEF", true},  // extensions are compared as written
        {"missing.9fCoef", false},
        {"bad.9fCoef", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "cancel");
        Prompter prompter;
        // With no file scripted, the prompter's answer stands for Cancel.
        if (c.name) prompter.ScriptFiles({Path(QString::fromLatin1(c.name))});
        auto d = Open(true);
        Click(*d, Dlg::kImport);
        EXPECT_EQ(prompter.Messages(),
                  c.told ? QStringList{QStringLiteral("Unknown file format")} : QStringList{});
        // No SetUp between the cases: each must leave the 0.5 in place, so the next one starts
        // from the same state.
        EXPECT_FLOAT_EQ(First(true, 2, 3), 0.5f);
        EXPECT_FLOAT_EQ(Cell(*d, 2, 3), 0.5f);
        EXPECT_EQ(cb.chroma.GetWidth(), kWidth);
    }
}

TEST_F(CoefFiles, WholeExportsReadBackThroughTheMatchingReader) {
    cb.chroma.SetParamComponent(0, 2, 3, 0.0f);
    cb.coef.SetRedParam(2, 3, 0.0f);
    // The readers are called directly, not through the dialog, so an export is judged by the file
    // alone. Each puts its results into v and w and returns the reader's own code.
    struct Case {
        bool chroma;
        const char* name;
        std::function<HRESULT(const char*, float&, int&)> read;  // channel 0 of (2, 3), the width
    } cases[] = {
        {true, "out.9fCoef",
         [](const char* p, float& v, int& w) {
             CChromaCorrectCoef s;
             const HRESULT hr = s.LoadFromCompressed9FloatsLumiCoefFile(p);
             v = s.GetParamComponent(0, 2, 3), w = s.GetWidth();
             return hr;
         }},
        {false, "out.3fCoef",
         [](const char* p, float& v, int& w) {
             CHueTuneCoef s;
             const HRESULT hr = s.LoadFromCompressed3FloatsLumiCoefFile(p);
             v = s.GetParam(2, 3).red, w = s.GetWidth();
             return hr;
         }},
        {false, "out.3BCoef",
         [](const char* p, float& v, int& w) {
             CHueTuneCoef s;
             const HRESULT hr = s.LoadFromCompressed3byesLumiCoefFile(p);
             v = s.GetParam(2, 3).red, w = s.GetWidth();
             return hr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        Prompter prompter;
        prompter.ScriptFiles({path});
        auto d = Open(c.chroma);
        Click(*d, Dlg::kExport);
        ASSERT_EQ(prompter.Requests().size(), 1u);
        const FileRequest asked = prompter.Requests()[0].file;
        EXPECT_EQ(asked.mode, FileRequest::kSave);
        EXPECT_EQ(asked.name, QStringLiteral("new"));
        EXPECT_EQ(asked.defaultExtension, c.chroma ? QStringLiteral("9fCoef") : QStringLiteral("3fCoef"));
        // Neither start value can pass the checks below, so a reader that reports success without
        // filling anything in is caught.
        float v = -1;
        int w = 0;
        ASSERT_EQ(c.read(QFile::encodeName(path).constData(), v, w), S_OK);
        EXPECT_FLOAT_EQ(v, 0.0f);
        EXPECT_EQ(w, kWidth);
    }
    // The chroma tool writes no colour file.
    Prompter prompter;
    // The extension of the chosen path decides the format, so a colour extension in the chroma
    // tool must end in the message with no file left behind.
    prompter.ScriptFiles({Path(QStringLiteral("no.3fCoef"))});
    auto d = Open(true);
    Click(*d, Dlg::kExport);
    EXPECT_EQ(prompter.Messages(), QStringList{QStringLiteral("Unknown file format")});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.3fCoef"))));
}

TEST_F(CoefFiles, AnAreaImportLandsAtTheEnteredStartWithTheTickedChannelsOnly) {
    CChromaCorrectCoef source;
    source.ChangeWidthHeight(4, 4);
    // The one pixel that is not the identity sits at (1, 0), off the source's corner, so the
    // landing place shows the start and the offset inside the file added together. Channel 4 holds
    // 0.3, unlike any other channel.
    source.SetParam(1, 0, SChroma{{0.1f, 0.1f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.1f, 0.1f}});
    ASSERT_EQ(source.SaveToTxtFile(QFile::encodeName(Path(QStringLiteral("area.ccCoef"))).constData()), S_OK);
    // Entered starts count from 1. In the first case x "0" becomes 1, which is column 0, plus
    // source column 1 gives 1; y "3" is row 2. In the second case the kept 5 and 7 give column 4 +
    // 1 = 5 and row 6.
    struct Case {
        RECT selection;
        const char *x, *y;
        QString shownX, shownY;
        int landX, landY;  // 0-based
    } cases[] = {
        {{1, 1, 1, 1}, "0", "3", "1", "1", 1, 2},  // empty selection; 0 taken as 1
        {{5, 7, 9, 9}, nullptr, nullptr, "5", "7", 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownX.toStdString());
        SetUp();
        Prompter prompter;
        prompter.ScriptFiles({Path(QStringLiteral("area.ccCoef"))});
        auto d = Open(true);
        d->Grid()->SetSelection(c.selection);
        // Nine boxes, one for each matrix component, with just number 4 ticked. The answer is
        // prepared before the click because the click does not return until the dialog closes.
        AnswerArea({c.x, c.y}, true, {0, 0, 0, 0, 1, 0, 0, 0, 0});
        Click(*d, Dlg::kImportArea);
        // A start only.
        EXPECT_EQ(m_areaShown, (QStringList{c.shownX, c.shownY, QString(), QString()}));
        ASSERT_EQ(prompter.Requests().size(), 1u);
        EXPECT_EQ(prompter.Requests()[0].file.name, QStringLiteral("*.9fCoef"));
        const SChroma got = cb.chroma.GetParam(c.landX, c.landY);
        // Channel 4 takes the file's 0.3 and the other eight keep 0.5, although the file has
        // different values for them.
        for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(got.c[k], k == 4 ? 0.3f : 0.5f) << k;
        // The file lists only pixels that are not the identity.
        EXPECT_FLOAT_EQ(cb.chroma.GetParamComponent(4, c.landX - 1, c.landY), 0.5f);
    }
    // Cancel in the area dialog asks for no file.
    Prompter prompter;
    auto d = Open(true);
    // Cancelling comes before the file prompt, so no file is scripted and the request list must
    // stay empty.
    AnswerArea({}, false);
    Click(*d, Dlg::kImportArea);
    EXPECT_TRUE(prompter.Requests().empty());
}

TEST_F(CoefFiles, ACardImportTakesTheEnteredStartAndTheCardsSize) {
    ThreeCards();
    CHueTuneCoef source;
    source.ChangeWidthHeight(32, 100);
    // Two marks: the corner shows where the area starts, and (20, 50) shows how far it reaches.
    source.SetRedParam(0, 0, 0.2f);
    source.SetRedParam(20, 50, 0.3f);
    ASSERT_EQ(source.SaveToTxtFile(QFile::encodeName(Path(QStringLiteral("card.qs7"))).constData()), S_OK);
    Prompter prompter;
    prompter.ScriptFiles({Path(QStringLiteral("card.qs7"))});
    auto d = Open(false);
    // Entry 0 of the list stands for all cards, so index 2 is the second card. Its area starts at
    // column 32, shown as 33, and measures 32 x 100.
    static_cast<QComboBox*>(d->Control(Dlg::kCardList))->setCurrentIndex(2);
    AnswerArea({"3", "4", "1", "1"}, true);
    Click(*d, Dlg::kImportByCard);
    EXPECT_EQ(m_areaShown, (QStringList{"33", "1", "32", "100"}));
    // Start 3, 4 is pixel (2, 3) from 0, where the source's corner lands. Source pixel (20, 50)
    // lands at (22, 53), which a 1 x 1 area would have cut off.
    EXPECT_FLOAT_EQ(cb.coef.GetParam(2, 3).red, 0.2f);
    // Past the entered 1 x 1: the size was not taken.
    EXPECT_FLOAT_EQ(cb.coef.GetParam(22, 53).red, 0.3f);
    EXPECT_FLOAT_EQ(Cell(*d, 22, 53), 0.3f);
    // One column left of the start: had the card's own position or a start counted from 0 been
    // used, the values around here would differ.
    EXPECT_FLOAT_EQ(cb.coef.GetParam(1, 3).red, 0.5f);
}

CChromaCorrectCoef ReadChroma(const QString& path) {
    CChromaCorrectCoef s;
    // EXPECT instead of ASSERT, because a fatal assertion can be used only in functions that
    // return void. After a failed read the caller still gets an object, and its own size checks go
    // on.
    EXPECT_EQ(s.LoadFromCompressed9FloatsLumiCoefFile(QFile::encodeName(path).constData()), S_OK)
        << path.toStdString();
    return s;
}

TEST_F(CoefFiles, AnAreaExportWritesExactlyTheAreaAndProposesItsName) {
    ThreeCards();
    // Marks the top left pixel of each exported area: (4, 2) for the selection starting at 5, 3
    // and (10, 100) for the third card, shown as 11, 101.
    cb.chroma.SetParamComponent(0, 4, 2, 0.1f);
    cb.chroma.SetParamComponent(0, 10, 100, 0.2f);
    Prompter prompter;
    auto d = Open(true);
    // Nothing selected.
    d->Grid()->SetSelection(RECT{1, 1, 1, 1});
    // The export is asked for by message here, as the grid would, and must stop with the prompt
    // before any area dialog or file request.
    MessageBus::Send(d.get(), kMsgGridExport, 0, 0);
    EXPECT_EQ(prompter.Messages(), QStringList{QStringLiteral("Select an area to export")});

    // A selection's right and bottom are exclusive: 5, 3, 15, 7 gives width 15 - 5 = 10 and height
    // 7 - 3 = 4. The proposed name holds the same four numbers as the dialog.
    struct Case {
        const char* what;
        int card;  // entry of the card list; 0 with a selection
        QStringList shown;
        QString name;
        int width, height;
        float corner;
    } cases[] = {
        {"selection", 0, {"5", "3", "10", "4"}, "(5,3,10,4)", 10, 4, 0.1f},
        {"card 3", 3, {"11", "101", "20", "30"}, "(11,101,20,30)", 20, 30, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prompter files;
        const QString path = Path(QStringLiteral("%1.9fCoef").arg(c.card));
        files.ScriptFiles({path});
        static_cast<QComboBox*>(d->Control(Dlg::kCardList))->setCurrentIndex(c.card);
        // Set for the card case too, where the expected area is still the card's: the selection
        // must not influence an export by card.
        d->Grid()->SetSelection(RECT{5, 3, 15, 7});
        AnswerArea({}, true);
        Click(*d, c.card ? Dlg::kExportByCard : Dlg::kExportArea);
        EXPECT_EQ(m_areaShown, c.shown);
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_EQ(files.Requests()[0].file.name, c.name);
        EXPECT_EQ(files.Requests()[0].file.defaultExtension, QStringLiteral("9fCoef"));
        const CChromaCorrectCoef read = ReadChroma(path);
        // The file has the size of the area, not of the screen, and its pixel (0, 0) is the area's
        // corner. The 0.5 beside it rules out a shift by one column.
        EXPECT_EQ(read.GetWidth(), c.width);
        EXPECT_EQ(read.GetHeight(), c.height);
        EXPECT_FLOAT_EQ(read.GetParamComponent(0, 0, 0), c.corner);
        EXPECT_FLOAT_EQ(read.GetParamComponent(0, 1, 0), 0.5f);
    }
}

TEST_F(CoefFiles, ExportingAllCardsWritesOneFileACardIntoTheChosenFolder) {
    ThreeCards();
    // Each card's corner its own value.
    const float corners[3] = {0.1f, 0.2f, 0.3f};
    const int cornerAt[3][2] = {{0, 0}, {32, 0}, {10, 100}};
    for (int i = 0; i < 3; ++i) {
        cb.chroma.SetParamComponent(0, cornerAt[i][0], cornerAt[i][1], corners[i]);
        cb.coef.SetRedParam(cornerAt[i][0], cornerAt[i][1], corners[i]);
    }
    struct Case {
        bool chroma;
        const char* text;
        const char* chosen;
        bool written;
    } cases[] = {
        {true, "card%d.9fCoef", "new.9fCoef", true},  {false, "card%d.3fCoef", "new.3fCoef", true},
        {true, "card%d.9fCoef", "new.3fCoef", false},  // not the tool's own kind
        {true, "../x%d", "new.9fCoef", false},         // names must stay in the folder
        {true, "a/b%d", "new.9fCoef", false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.chosen);
        CardName(c.text);
        const QString folder = Path(QStringLiteral("run%1").arg(++run));
        // The subfolder exists, so a name such as "a/b1" could really be written there. Its
        // refusal must come from the check of the name and not from a missing folder.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a")));
        Prompter prompter;
        // The chosen path supplies the folder and the kind of file; the names of the written files
        // come from the language text.
        prompter.ScriptFiles({folder + u'/' + QString::fromLatin1(c.chosen)});
        auto d = Open(c.chroma);
        Click(*d, Dlg::kExportByCard);
        ASSERT_FALSE(prompter.Requests().empty());
        EXPECT_EQ(prompter.Requests()[0].form, "ChooseFile");
        EXPECT_EQ(prompter.Requests()[0].file.name, QStringLiteral("new"));
        // A refused export must leave nothing in the folder, in its subfolder or one level up,
        // where "../x1" would have landed.
        if (!c.written) {
            EXPECT_EQ(prompter.Messages(), QStringList{QStringLiteral("Unknown file format")});
            EXPECT_TRUE(QDir(folder + QStringLiteral("/a")).isEmpty());
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
            EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x1"))));
            continue;
        }
        EXPECT_TRUE(prompter.Messages().isEmpty());
        const int sizes[3][2] = {{32, 100}, {32, 100}, {20, 30}};
        for (int n = 1; n <= 3; ++n) {
            const QString name =
                QString::fromLatin1(c.text).replace(QStringLiteral("%d"), QString::number(n));
            const QByteArray path = QFile::encodeName(folder + u'/' + name);
            // Start values that match no card, so a read that fills in nothing fails the
            // comparisons.
            float corner = -1, next = -1;
            int w = 0, h = 0;
            if (c.chroma) {
                const CChromaCorrectCoef read = ReadChroma(folder + u'/' + name);
                corner = read.GetParamComponent(0, 0, 0), next = read.GetParamComponent(0, 1, 1);
                w = read.GetWidth(), h = read.GetHeight();
            } else {
                CHueTuneCoef read;
                EXPECT_EQ(read.LoadFromCompressed3FloatsLumiCoefFile(path.constData()), S_OK);
                corner = read.GetParam(0, 0).red, next = read.GetParam(1, 1).red;
                w = read.GetWidth(), h = read.GetHeight();
            }
            EXPECT_EQ(w, sizes[n - 1][0]) << n;
            EXPECT_EQ(h, sizes[n - 1][1]) << n;
            EXPECT_FLOAT_EQ(corner, corners[n - 1]) << n;
            EXPECT_FLOAT_EQ(next, 0.5f) << n;
        }
        // Three files for three cards, so the chosen name "new" itself was not written as a
        // fourth.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    }
}

}  // namespace
}  // namespace lt::huetune::test
