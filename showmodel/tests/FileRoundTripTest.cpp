// Files read and written again give recorded bytes: the fuzz corpus and
// scrambled copies of it (children reordered, fields repeated with other
// values, unknown elements), through each of the four readers. The digests
// were taken from the reader that looked every field up from the first child.
// Copies whose texts need escapes, control characters, non-ASCII and
// blanks (tests/data/texts) were recorded from the save that built the
// whole document before writing it.
#include <QCryptographicHash>
#include <cctype>

#include "FileHelpers.h"

using namespace smtest;

namespace {

enum class Reader { Project, Region, Notice, Score };

// The status of the load, then the saved file (empty when nothing was saved).
std::pair<HRESULT, QByteArray> LoadAndSave(Reader reader, const QString& in, const QString& out,
                                           bool asTemplate) {
    HRESULT hr = E_FAIL;
    HRESULT saved = E_FAIL;
    switch (reader) {
        case Reader::Project: {
            Ptr<IProject> p = MakeProject();
            hr = LoadProject(p.Get(), in);
            if (LT_SUCCEEDED(hr)) saved = SaveProject(p.Get(), out, asTemplate ? 1 : 0);
            break;
        }
        case Reader::Region: {
            Ptr<IRegion> r = MakeRegion();
            hr = LoadRegionFromFile(in, r.Get());
            if (LT_SUCCEEDED(hr)) saved = SaveRegion2File(out, r.Get(), asTemplate ? 1 : 0);
            break;
        }
        case Reader::Notice: {
            Ptr<INotifyData> n;
            Prj_CreateNotifyData(n.Put());
            hr = LoadNotify(n.Get(), in);
            if (LT_SUCCEEDED(hr)) saved = SaveNotify(n.Get(), out);
            break;
        }
        case Reader::Score: {
            Ptr<IScoreData> s;
            Prj_CreateScoreData(s.Put());
            // The document's own item stays before the file's: fix its id.
            Ptr<IScore> own;
            if (LT_SUCCEEDED(s->GetScore(own.Put())) && own)
                As<IItem>(own)->SetId(Id("5C0DE000-0000-4000-8000-000000000001"));
            hr = LoadScoreData(s.Get(), in);
            if (LT_SUCCEEDED(hr)) saved = SaveScoreData(s.Get(), out);
            break;
        }
    }
    return {hr, saved == S_OK ? ReadAll(out) : QByteArray()};
}

struct RoundTrip {
    const char* file;  // under the corpus folder, or "scrambled/..." under the test data
    Reader reader;
    HRESULT load;
    const char* sha256;       // of the saved file; "" when nothing is saved
    bool asTemplate = false;  // projects and regions saved without their items
};

std::ostream& operator<<(std::ostream& os, const RoundTrip& c) {
    return os << c.file << " as " << int(c.reader) << (c.asTemplate ? " template" : "");
}

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FileRoundTrip, SavesTheRecordedBytes) {
    const RoundTrip& c = GetParam();
    const QString in = QStringLiteral(LT_SHOWMODEL_SOURCE "/") + QString::fromUtf8(c.file);
    ASSERT_TRUE(QFile::exists(in)) << in.toStdString();
    QTemporaryDir dir;
    const QString out = dir.filePath("saved");
    const auto [hr, bytes] = LoadAndSave(c.reader, in, out, c.asTemplate);
    EXPECT_EQ(hr, c.load);
    const QByteArray digest =
        bytes.isEmpty() ? QByteArray() : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(digest.toStdString(), c.sha256) << "saved:\n" << bytes.left(4000).toStdString();
}

// The corpus files and the golden file through each reader that loads
// something from them.
const RoundTrip kRoundTrips[] = {
    {"fuzz/project_corpus/every_kind.tdn", Reader::Project, S_OK,
     "07af0656d7e5298404f22603624f083d935d2d47ec177d3d84386cf37a44a438"},
    {"fuzz/project_corpus/fixture.tdn", Reader::Project, S_OK,
     "0e83d4152da3d482feeb1f39859dc9f354244065a0c72de2aa0b4715b1c99198"},
    {"fuzz/project_corpus/notice.xml", Reader::Notice, S_OK,
     "02372aecfc321073b0d5b8bb500d74d72cd1d63d6b93480219d630ec9b783a90"},
    {"fuzz/project_corpus/notice.xml", Reader::Score, S_OK,
     "92d96e232933457669c49a0d530dc3517629bbb30c9566eba7863b4b44c139bb"},
    {"fuzz/project_corpus/region.xml", Reader::Region, S_OK,
     "25d1e1c1b634fb73aa3bccba80566377b13a2d78cb9639a4401cf1989b2b3d60"},
    {"fuzz/project_corpus/score.xml", Reader::Notice, S_OK,
     "d990fd1f5ad8dd0723bc04809a8ee8166d0890c2ba7c67e09df55f3c3e506601"},
    {"fuzz/project_corpus/score.xml", Reader::Score, S_OK,
     "0a6109d4ec28fd6a41bb6d3168a4df8411da0bda536dc0db6014ba94f1939655"},
    {"tests/data/fixture.tdn", Reader::Project, S_OK,
     "0e83d4152da3d482feeb1f39859dc9f354244065a0c72de2aa0b4715b1c99198"},
    {"tests/data/scrambled/every_kind.tdn", Reader::Project, S_OK,
     "495792a7085d3a7435ebed4bb7cf7a5a5bc05ea6af563fcafb9b69671dd00da3"},
    {"tests/data/scrambled/region.xml", Reader::Region, S_OK,
     "1a6c2f7540d58f92699a41335e21b04b2595903980cf4d72b324d2de83516d0c"},
    {"tests/data/scrambled/notice.xml", Reader::Notice, S_OK,
     "a78ae5241894a9929f8c07be6a17115e2d7918fa0f500c90129981d92a4aa2dd"},
    {"tests/data/scrambled/notice.xml", Reader::Score, S_OK,
     "9b149840b4496813335cbc66687e425758d755dcec02b96c51898ec0a4c96f3d"},
    {"tests/data/scrambled/score.xml", Reader::Notice, S_OK,
     "6d2d7131d9c61906e9785f9f8e631707b57490c64e0b34ccc1761c40357bb714"},
    {"tests/data/scrambled/score.xml", Reader::Score, S_OK,
     "ed9b44c280ffcc86026ceb2c066f7c4bc6f887fde1f8fadadf9ba91f6365259c"},
    {"fuzz/project_corpus/every_kind.tdn", Reader::Project, S_OK,
     "4347153b8596c423f305a7606580bc34901b9021a1bb5a9e80d379abc98ddf7c", true},
    {"fuzz/project_corpus/region.xml", Reader::Region, S_OK,
     "70435b73a7ab1ff4fb578057ffee2ea7a39837d088bcefd7d13138f770848066", true},
    {"tests/data/texts/every_kind.tdn", Reader::Project, S_OK,
     "fe76b7db99330c86c8c68dd2fe638530de5dd02f64fd286469876ea6ea1c416e"},
    {"tests/data/texts/every_kind.tdn", Reader::Project, S_OK,
     "2dd45f13c2805235e64fed631c001ae0f9253f7eee162168781fbd84b2ccf0e7", true},
    {"tests/data/texts/region.xml", Reader::Region, S_OK,
     "75c9cd9172298abe62b8d6a2cb139f047bf146f9d2fa5b0924ec28cb19e2467e"},
    {"tests/data/texts/notice.xml", Reader::Notice, S_OK,
     "be8492a313c664f3a7ea41d8a8f688b7f1ead9c680d780c74ab2aeea2af80ab6"},
    {"tests/data/texts/score.xml", Reader::Score, S_OK,
     "1176d630bddfcb70326d5721b275a8673d24fc24e0af5643e41939a27a7cb0fc"},
};

std::string CaseName(const ::testing::TestParamInfo<RoundTrip>& info) {
    static const char* const readers[] = {"Project", "Region", "Notice", "Score"};
    std::string name = std::string(info.param.file) + "_as_" + readers[int(info.param.reader)] +
                       (info.param.asTemplate ? "_template" : "");
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(CorpusAndScrambled, FileRoundTrip, ::testing::ValuesIn(kRoundTrips), CaseName);

}  // namespace
