// Coefficient files as they come from disk, in every form the maps read.
// What a reader takes must write and read back alike.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zk4common/CoefMaps.h"

namespace {

// Compares the sizes first, so the byte count taken from one map holds for both. An empty map has
// no first parameter to point at, hence the return before GetParamBuf. The comparison is of raw
// bytes: a NaN matches itself when its bits are kept, which a float comparison would deny.
template <class Map>
bool Same(Map& a, Map& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    if (!a.GetWidth() || !a.GetHeight()) return true;
    return std::memcmp(a.GetParamBuf(0, 0), b.GetParamBuf(0, 0),
                       size_t(a.GetWidth()) * a.GetHeight() * sizeof *a.GetParamBuf(0, 0)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Memory-backed where there is one: every save is synced to its disk.
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/coef-fuzz-XXXXXX")
                                                       : QDir::tempPath() + "/coef-fuzz-XXXXXX");
    static const std::string in = (dir.path() + "/in").toStdString();
    static const std::string out = (dir.path() + "/out").toStdString();
    {
        // The block closes the file, and so flushes it, before a reader opens it again by path.
        QFile file(QString::fromStdString(in));
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const char* p = in.c_str();
    const RECT region{2, 2, 6, 5};

    using ColourLoad = HRESULT (CHueTuneCoef::*)(const char*);
    using ColourSave = HRESULT (CHueTuneCoef::*)(const char*) const;
    // Each loader stands beside the method that writes its format; nullptr marks a format that is
    // only read here.
    const std::pair<ColourLoad, ColourSave> colour[] = {
        {&CHueTuneCoef::LoadFromFile, &CHueTuneCoef::SaveToFile},
        {&CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile, &CHueTuneCoef::CompressTo3FloatsLumiCoefFile},
        {&CHueTuneCoef::LoadFromCompressed3byesLumiCoefFile, nullptr},
        {&CHueTuneCoef::LoadFromCompressed9FloatsTo3FloatsLumiCoefFile, nullptr},
        {&CHueTuneCoef::LoadFromTxtFile, nullptr},
    };
    // A binary colour file of an unknown version is a map of its header's
    // size without data: keep those small here.
    const bool hugeBinary =
        size >= 24 && uint32_t(data[20] | data[21] << 8) * uint32_t(data[22] | data[23] << 8) > (1u << 16);
    for (const auto& [load, save] : colour) {
        // Bytes 20 to 23 are taken as two little-endian 16-bit sizes: 256 by 256 gives 65536 and
        // is still tried, 257 by 256 is skipped. The other loaders run on such input all the same.
        if (hugeBinary && load == &CHueTuneCoef::LoadFromFile) continue;
        CHueTuneCoef map;
        map.ChangeWidthHeight(8, 6);
        if ((map.*load)(p) != S_OK) continue;
        // Called before the check for a saver, so that maps from the formats that are only read go
        // through it too.
        map.Get4BytesCoef();
        if (!save || !map.GetWidth() || !map.GetHeight()) continue;
        CHueTuneCoef back;
        // The order matters: the loader reads the output file only once the save has succeeded,
        // and the maps are compared only after both. An abort is what the fuzzer records as a
        // finding.
        if ((map.*save)(out.c_str()) != S_OK || (back.*load)(out.c_str()) != S_OK || !Same(map, back))
            std::abort();
    }
    {
        // The region, columns 2 to 6 and rows 2 to 5, lies inside the 8 by 6 map. The four loads
        // share that map, so each one starts from what the previous one left. Their results are
        // ignored, since refusing the input is a valid outcome.
        CHueTuneCoef map;
        map.ChangeWidthHeight(8, 6);
        map.LoadFromCompressed3FloatsLumiCoefFileByRegion(p, region, 1, 1, 1, 1, 1, 1);
        map.LoadFromCompressed3byesLumiCoefFileByRegion(p, region, 1, 1, 1, 1, 1, 1);
        map.LoadFromTxtFileByRegion(p, region, 1, 1, 1, 1, 1, 1);
        map.LoadFromQS7FileByRegion(p, region, 1, 1, 1, 1, 1, 1);
    }

    using ChromaLoad = HRESULT (CChromaCorrectCoef::*)(const char*);
    using ChromaSave = HRESULT (CChromaCorrectCoef::*)(const char*) const;
    const std::pair<ChromaLoad, ChromaSave> chroma[] = {
        {&CChromaCorrectCoef::LoadFromFile, &CChromaCorrectCoef::SaveToFile},
        {&CChromaCorrectCoef::LoadFromCompressed9FloatsLumiCoefFile,
         &CChromaCorrectCoef::CompressTo9FloatsLumiCoefFile},
        {&CChromaCorrectCoef::LoadFromCompressed3FloatsTo9FloatsLumiCoefFile, nullptr},
        {&CChromaCorrectCoef::LoadFromTxtFile, nullptr},
        {&CChromaCorrectCoef::LoadFromTxt, nullptr},
    };
    for (const auto& [load, save] : chroma) {
        CChromaCorrectCoef map;
        map.ChangeWidthHeight(8, 6);
        if ((map.*load)(p) != S_OK || !save || !map.GetWidth() || !map.GetHeight()) continue;
        CChromaCorrectCoef back;
        if ((map.*save)(out.c_str()) != S_OK || (back.*load)(out.c_str()) != S_OK || !Same(map, back))
            std::abort();
    }
    {
        CChromaCorrectCoef map;
        map.ChangeWidthHeight(8, 6);
        map.LoadFromCompressed9FloatsLumiCoefFileByRegion(p, region, nullptr, nullptr);
        map.LoadFromTxtFileByRegion(p, region, nullptr, nullptr);
    }

    // GenCoef runs whether or not the load succeeded, so it also meets the state that a refused
    // file leaves behind.
    CAreaCoefData area;
    area.LoadFromFile(p);
    area.GenCoef(0.9f);
    return 0;
}
