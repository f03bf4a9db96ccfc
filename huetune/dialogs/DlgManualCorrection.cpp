/*
 * Supplies the colour side of the shared calibration dialog: a red, green and blue gain for each
 * pixel, held in a CHueTuneCoef lent by the callback. As in the chroma tool, static tables
 * describe the tabs, dialogs and file formats, and the overrides give the base class access to the
 * data. FetchSet has to succeed before values, records, reset, files or the real-time picture are
 * used. AddModuleCoefs converts the float gains to the 16-bit layout of the sending engine, module
 * by module, and RealTimeChosen sends the whole set as a picture.
 */
#include "DlgManualCorrection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Library.h"
#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune {

namespace {
// The position in this array is the channel number that Value and Store receive: 0 red, 1 green, 2
// blue.
const char* const kTabTexts[3] = {"HueTune_DlgManualCorrection_Red", "HueTune_DlgManualCorrection_Green",
                                  "HueTune_DlgManualCorrection_Blue"};
constexpr uint32_t kColours[3] = {CCalibrationDlg::kRed, CCalibrationDlg::kGreen, CCalibrationDlg::kBlue};
// This tool offers two write buttons, and the count 2 in kTable has to follow this array.
constexpr int kWriteButtons[2] = {CCalibrationDlg::kWriteAll, CCalibrationDlg::kWriteSelected};
using Set = CHueTuneCoef;
constexpr char kF4[] =
    "Coef Files (*.3fCoef; *.9fCoef; *.3BCoef; *.ccCoef; *.qs7)|*.3fCoef; *.9fCoef; *.3BCoef; *.ccCoef; "
    "*.qs7|"
    "All Files (*.*)|*.*||";
constexpr char kF5[] = "3fCoef (*.3fCoef)|*.3fCoef|3BCoef (*.3BCoef)|*.3BCoef|All Files (*.*)|*.*||";
constexpr char kF6[] =
    "3fCoef (*.3fCoef)|*.3fCoef|3BCoef (*.3BCoef)|*.3BCoef|Coef Files (*.ccCoef, *.qs7)|*.ccCoef;*.qs7|"
    "All Files (*.*)|*.*||";
// Import by card has rows for 3fCoef and qs7 only, so its filter names just these two; the area
// import accepts 3BCoef and ccCoef as well.
constexpr char kF7[] = "Coef File(*.3fCoef; *.qs7)|*.3fCoef; *.qs7|All Files (*.*)|*.*||";
constexpr char kF8[] = "3fCoef (*.3fCoef)|*.3fCoef|All Files (*.*)|*.*||";
// Positional, one dialog for each FileOp value. The extension in the last column belongs to the
// save dialogs; the open dialogs leave it null.
constexpr SFileDialog kFileDialogs[int(FileOp::kCount)] = {
    {FileRequest::kOpen, kF4, nullptr, nullptr},    {FileRequest::kSave, kF5, "new", "3fCoef"},
    {FileRequest::kOpen, kF6, "*.3fCoef", nullptr}, {FileRequest::kOpen, kF7, nullptr, nullptr},
    {FileRequest::kSave, kF5, nullptr, "3fCoef"},   {FileRequest::kSave, kF8, "new", "3fCoef"},
};
// The area readers take the red, green and blue boxes and a gain of 1.0 each.
const SFileRow<Set> kFileRows[] = {
    {FileOp::kImport, "3fCoef",
     [](Set& s, const char* p, const RECT&, const int*) {
         return s.LoadFromCompressed3FloatsLumiCoefFile(p);
     }},
    {FileOp::kImport, "3BCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromCompressed3byesLumiCoefFile(p); }},
    {FileOp::kImport, "ccCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromTxtFile(p); }},
    {FileOp::kImport, "qs7",
     [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromTxtFile(p); }},
    {FileOp::kImport, "9fCoef",
     [](Set& s, const char* p, const RECT&, const int*) {
         return s.LoadFromCompressed9FloatsTo3FloatsLumiCoefFile(p);
     }},
    {FileOp::kExport, "3fCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.CompressTo3FloatsLumiCoefFile(p); }},
    {FileOp::kExport, "3BCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.CompressTo3byesLumiCoefFile(p); }},
    {FileOp::kImportArea, "3fCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromCompressed3FloatsLumiCoefFileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kImportArea, "3BCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromCompressed3byesLumiCoefFileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kImportArea, "ccCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromTxtFileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kImportArea, "qs7",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromTxtFileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kImportByCard, "3fCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromCompressed3FloatsLumiCoefFileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kImportByCard, "qs7",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         // The by-card import reads qs7 with its own method, while the area import above reads the
         // same extension with LoadFromTxtFileByRegion. The two rows are not interchangeable.
         return s.LoadFromQS7FileByRegion(p, r, f[0], f[1], f[2], 1, 1, 1);
     }},
    {FileOp::kExportArea, "3fCoef",
     [](Set& s, const char* p, const RECT& r, const int*) {
         return s.CompressTo3FloatsLumiCoefFileByRegion(p, r);
     }},
    {FileOp::kExportArea, "3BCoef",
     [](Set& s, const char* p, const RECT& r, const int*) {
         return s.CompressTo3byesLumiCoefFileByRegion(p, r);
     }},
    {FileOp::kExportCards, "3fCoef",
     [](Set& s, const char* p, const RECT& r, const int*) {
         return s.CompressTo3FloatsLumiCoefFileByRegion(p, r);
     }},
};
// AddModuleCoefs walks the records as an array and the base class gets them as raw bytes, so the
// size is fixed at build time.
static_assert(sizeof(S3FloatCoef) == 12, "a colour record is three floats");

// Registers Run before main starts. Nothing reads the constant itself; its initialiser exists for
// the side effect.
[[maybe_unused]] const bool kRegistered = [] {
    ToolMaker(kManualDialogId) = &CDlgManualCorrection::Run;
    return true;
}();
}  // namespace

const SCalibrationTable CDlgManualCorrection::kTable{kManualDialogId,
                                                     "Colour Correction",
                                                     3,
                                                     kTabTexts,
                                                     true,
                                                     kColours,
                                                     {0, 1, 2},
                                                     true,
                                                     kWriteButtons,
                                                     2,
                                                     kFileDialogs,
                                                     "3fCoef"};

CDlgManualCorrection::CDlgManualCorrection(IHueTuneCallbacker* callback, QWidget* parent)
    : CCalibrationDlg(kTable, callback, parent) {}

void CDlgManualCorrection::Run(IHueTuneCallbacker* callback) {
    CDlgManualCorrection dialog(callback);
    if (dialog.Create()) dialog.exec();
}

// Keeps a borrowed pointer, replaced only when the callback succeeds and returns a set.
bool CDlgManualCorrection::FetchSet() {
    CHueTuneCoef* set = nullptr;
    if (LT_FAILED(Callback()->GetCorrectCoef(&set)) || !set) return false;
    m_set = set;
    return true;
}

// Answers 0 while there is no set, so the size can be asked before FetchSet.
int CDlgManualCorrection::SetWidth() const {
    return m_set ? m_set->GetWidth() : 0;
}

int CDlgManualCorrection::SetHeight() const {
    return m_set ? m_set->GetHeight() : 0;
}

// A channel other than 0 or 1 reads blue, and Store makes the same choice, so both have to keep
// the same order.
float CDlgManualCorrection::Value(int channel, int x, int y) const {
    const S3FloatCoef p = m_set->GetParam(x, y);
    return channel == 0 ? p.red : channel == 1 ? p.green : p.blue;
}

bool CDlgManualCorrection::Store(int channel, int x, int y, float value) {
    if (channel == 0)
        m_set->SetRedParam(x, y, value);
    else if (channel == 1)
        m_set->SetGreenParam(x, y, value);
    else
        m_set->SetBuleParam(x, y, value);
    // False whatever was stored, where the chroma tool reports whether its set answered 1.
    return false;
}

void CDlgManualCorrection::ResetSet() {
    // Fills the whole map with a default-constructed record, so the defaults of S3FloatCoef decide
    // what a reset means.
    m_set->SetParam(0, 0, m_set->GetWidth(), m_set->GetHeight(), S3FloatCoef{});
}

uint8_t* CDlgManualCorrection::Records() {
    return reinterpret_cast<uint8_t*>(m_set->GetParamBuf(0, 0));
}

size_t CDlgManualCorrection::RecordBytes() const {
    return sizeof(S3FloatCoef);
}

HRESULT CDlgManualCorrection::WriteCards(uint16_t card) {
    return Callback()->WriteCoefToRcvCard(this, card, Port());
}

std::optional<HRESULT> CDlgManualCorrection::RunFile(FileOp op, const QString& extension, const char* path,
                                                     const RECT& rect, const int* flags) {
    return RunFileRow(kFileRows, *m_set, op, extension, path, rect, flags);
}

namespace {
// Maps a gain of 0 to 1 onto 0 to 65535, rounding to nearest: 0.5 gives 32767.5 and so 32768, and
// 1.2 is held to 65535. The finite test has to come before the clamp, because clamp lets NaN
// through and lround has no defined result for it. Infinity becomes 0 as well, not full scale.
uint16_t Engine16(float v) {
    return uint16_t(std::lround(double(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f)) * 65535.0));
}
}  // namespace

// Clears the engine's coefficients, then cuts the block of each chosen module out of the set,
// packs it and adds it. The set comes from the callback and not from m_set, so FetchSet is not
// needed first.
HRESULT CDlgManualCorrection::AddModuleCoefs(int card) {
    HRESULT hr = Zk4ClearCCCoefData();
    if (LT_FAILED(hr)) return hr;
    CHueTuneCoef* set = nullptr;
    if (LT_FAILED(Callback()->GetCorrectCoef(&set)) || !set) return hr;
    // The line arrangement is applied to this copy, not to the set the dialog edits. It has to be
    // done before the blocks are cut, because m.x and m.y are used as positions in the arranged
    // map. Without a screen the copy is used as it is.
    CHueTuneCoef arranged(*set);
    if (Screen()) arranged.ProcessForLineArrange(Screen()->GetLineDirection());
    const MoudleTable& table = ModuleTable();
    // The engine takes a module's pixels 8 bytes each: big-endian blue,
    // green, red and 0xFFFF, at most 64 KB.
    constexpr int64_t kMaxBytes = 0x10000;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < table.size(); ++i) {
        // A negative card takes the whole table. The table index i is also the card number passed
        // to the engine.
        if (card >= 0 && size_t(card) != i) continue;
        for (const UMoudleInfo& m : table[i]->modules) {
            // Modules without a group or position address cannot be targeted, and an empty one has
            // no pixels to send.
            if (m.group == UMoudleInfo::kNoAddress || m.position == UMoudleInfo::kNoAddress || m.width <= 0 ||
                m.height <= 0)
                continue;
            CHueTuneCoef block;
            block.ChangeWidthHeight(m.width, m.height);
            block.ImportFrom(arranged, m.x, m.y);
            const S3FloatCoef* records = block.GetParamBuf(0, 0);
            if (!records) continue;
            // The limit is 0x10000 / 8 = 8192 pixels: a 128 x 64 module just fits, and a 128 x 128
            // one sends its first 8192 records. The product is taken in 64 bits to keep it from
            // overflowing.
            const int64_t pixels = std::min<int64_t>(int64_t(m.width) * m.height, kMaxBytes / 8);
            // Sized anew for each module, since bytes.size() is the length given to the engine;
            // the vector outside the loop lets the storage be reused.
            bytes.assign(size_t(pixels) * 8, 0);
            for (int64_t p = 0; p < pixels; ++p) {
                uint8_t* o = bytes.data() + p * 8;
                const uint16_t v[4] = {Engine16(records[p].blue), Engine16(records[p].green),
                                       Engine16(records[p].red), 0xFFFF};
                for (int c = 0; c < 4; ++c) {
                    // High byte first, whatever the byte order of the host. Red 1.0, green 0.5 and
                    // blue 0 come out as 00 00 80 00 FF FF FF FF.
                    o[2 * c] = uint8_t(v[c] >> 8);
                    o[2 * c + 1] = uint8_t(v[c]);
                }
            }
            hr = Zk4AddCCCoef16(int(i), m.group, m.position, bytes.data(), int(bytes.size()));
        }
    }
    return hr;
}

HRESULT CDlgManualCorrection::WriteModules() {
    return Callback()->WriteCoefToModules(this, Port());
}

void CDlgManualCorrection::RealTimeChosen() {
    // Get4BytesCoef may give null, and then nothing is sent.
    if (const uint8_t* coef = m_set->Get4BytesCoef()) Zk4SendScreenCorrectCoef(1, coef);
}

}  // namespace lt::huetune
