/*
 * Supplies the chroma side of the shared calibration dialog: nine channels for each pixel, read
 * from and written to a CChromaCorrectCoef lent by the callback. Static tables describe the tabs,
 * buttons, file dialogs and file readers, and the base class reaches the data through the
 * overrides. FetchSet has to succeed before the values, records, reset or file operations are
 * used, because they dereference m_set unchecked. Card and module writes go out through the
 * callback, while AddModuleChromaCoefs feeds the sending engine one module block at a time.
 */
#include "ChroamCalibration.h"

#include <QPushButton>
#include <algorithm>

#include "Library.h"
#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune {

namespace {
const char* const kTabTexts[9] = {"Rr", "Rg", "Rb", "Gr", "Gg", "Gb", "Br", "Bg", "Bb"};
// One colour per tab in the order of kTabTexts, so index / 3 picks red, green or blue: tab 5,
// "Gb", gives 5 / 3 = 1, green.
constexpr uint32_t kColours[9] = {CCalibrationDlg::kRed,   CCalibrationDlg::kRed,   CCalibrationDlg::kRed,
                                  CCalibrationDlg::kGreen, CCalibrationDlg::kGreen, CCalibrationDlg::kGreen,
                                  CCalibrationDlg::kBlue,  CCalibrationDlg::kBlue,  CCalibrationDlg::kBlue};
constexpr int kWriteButtons[4] = {CCalibrationDlg::kWriteAll, CCalibrationDlg::kWriteSelected,
                                  CCalibrationDlg::kModulesSelected, CCalibrationDlg::kModulesAll};
using Set = CChromaCorrectCoef;
// Gains of 1 for the nine components, handed to the readers that load a region.
constexpr float kGains[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// Label and pattern alternate between the bars, and a double bar ends the list. An extension
// offered here needs a row for the same operation in kFileRows.
constexpr char kF1[] =
    "9fCoef (*.9fCoef)|*.9fCoef|Coef Files (*.ccCoef, *.qs7)|*.ccCoef;*.qs7|Riadiant Coef (*.txt)|*.txt|"
    "3fCoef (*.3fCoef)|*.3fCoef|All Files (*.*)|*.*||";
constexpr char kF2[] = "9fCoef (*.9fCoef)|*.9fCoef|All Files (*.*)|*.*||";
constexpr char kF3[] =
    "9fCoef (*.9fCoef)|*.9fCoef|Coef Files (*.ccCoef, *.qs7)|*.ccCoef;*.qs7|All Files (*.*)|*.*||";
// Entries are positional and the array is sized by FileOp::kCount, so a new or moved FileOp needs
// its dialog moved with it.
constexpr SFileDialog kFileDialogs[int(FileOp::kCount)] = {
    {FileRequest::kOpen, kF1, "*.9fCoef", nullptr}, {FileRequest::kSave, kF2, "new", "9fCoef"},
    {FileRequest::kOpen, kF3, "*.9fCoef", nullptr}, {FileRequest::kOpen, kF2, "*.9fCoef", nullptr},
    {FileRequest::kSave, kF2, nullptr, "9fCoef"},   {FileRequest::kSave, kF2, "new", "9fCoef"},
};
// Pairs an operation and an extension with the set's method that does the work. Whole-map rows
// ignore the rectangle and the flags, and the export rows for a region ignore the flags. Plain txt
// goes through LoadFromTxt, a different reader from the LoadFromTxtFile used for ccCoef and qs7.
const SFileRow<Set> kFileRows[] = {
    {FileOp::kImport, "9fCoef",
     [](Set& s, const char* p, const RECT&, const int*) {
         return s.LoadFromCompressed9FloatsLumiCoefFile(p);
     }},
    {FileOp::kImport, "ccCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromTxtFile(p); }},
    {FileOp::kImport, "qs7",
     [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromTxtFile(p); }},
    {FileOp::kImport, "3fCoef",
     [](Set& s, const char* p, const RECT&, const int*) {
         return s.LoadFromCompressed3FloatsTo9FloatsLumiCoefFile(p);
     }},
    {FileOp::kImport, "txt", [](Set& s, const char* p, const RECT&, const int*) { return s.LoadFromTxt(p); }},
    {FileOp::kExport, "9fCoef",
     [](Set& s, const char* p, const RECT&, const int*) { return s.CompressTo9FloatsLumiCoefFile(p); }},
    {FileOp::kImportArea, "9fCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromCompressed9FloatsLumiCoefFileByRegion(p, r, f, kGains);
     }},
    {FileOp::kImportArea, "ccCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromTxtFileByRegion(p, r, f, kGains);
     }},
    {FileOp::kImportArea, "qs7",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromTxtFileByRegion(p, r, f, kGains);
     }},
    {FileOp::kImportByCard, "9fCoef",
     [](Set& s, const char* p, const RECT& r, const int* f) {
         return s.LoadFromCompressed9FloatsLumiCoefFileByRegion(p, r, f, kGains);
     }},
    {FileOp::kExportArea, "9fCoef",
     [](Set& s, const char* p, const RECT& r, const int*) {
         return s.CompressTo9FloatsLumiCoefFileByRegion(p, r);
     }},
    {FileOp::kExportCards, "9fCoef",
     [](Set& s, const char* p, const RECT& r, const int*) {
         return s.CompressTo9FloatsLumiCoefFileByRegion(p, r);
     }},
};
// Records and RecordBytes expose the set as raw bytes, and the module blocks are measured with the
// same size, so padding or a changed member has to stop the build.
static_assert(sizeof(SChroma) == 36, "a chroma record is nine floats");

// Runs during static initialisation and puts Run in the tool table under this dialog's id.
// ToolMaker therefore has to work before main, whatever order the files are initialised in.
[[maybe_unused]] const bool kRegistered = [] {
    ToolMaker(kChromaDialogId) = &CChroamCalibration::Run;
    return true;
}();
}  // namespace

// The 9 and the 4 count kTabTexts and kWriteButtons and have to follow those arrays. The indexes
// 0, 4 and 8 are the tabs Rr, Gg and Bb.
const SCalibrationTable CChroamCalibration::kTable{
    kChromaDialogId, "Chroma Calibration", 9, kTabTexts,    false,   kColours, {0, 4, 8},
    false,           kWriteButtons,        4, kFileDialogs, "9fCoef"};

CChroamCalibration::CChroamCalibration(IHueTuneCallbacker* callback, QWidget* parent)
    : CCalibrationDlg(kTable, callback, parent) {
    // The cast is unchecked, so kChipTune has to name a push button that exists once the base
    // constructor is done.
    connect(static_cast<QPushButton*>(Control(kChipTune)), &QPushButton::clicked, this,
            &CChroamCalibration::RunChipTune);
}

void CChroamCalibration::Run(IHueTuneCallbacker* callback) {
    CChroamCalibration dialog(callback);
    if (dialog.Create()) dialog.exec();
}

// The set is borrowed and not deleted here. m_set changes only on success, so a failed fetch
// leaves the former pointer in place.
bool CChroamCalibration::FetchSet() {
    CChromaCorrectCoef* set = nullptr;
    if (LT_FAILED(Callback()->GetChromaCoef(&set)) || !set) return false;
    m_set = set;
    return true;
}

int CChroamCalibration::SetWidth() const {
    return m_set ? m_set->GetWidth() : 0;
}

int CChroamCalibration::SetHeight() const {
    return m_set ? m_set->GetHeight() : 0;
}

float CChroamCalibration::Value(int channel, int x, int y) const {
    return m_set->GetParamComponent(channel, x, y);
}

bool CChroamCalibration::Store(int channel, int x, int y, float value) {
    return m_set->SetParamComponentEx(channel, x, y, value) == 1;
}

void CChroamCalibration::ResetSet() {
    m_set->Reset();
}

uint8_t* CChroamCalibration::Records() {
    return reinterpret_cast<uint8_t*>(m_set->GetParamBuf(0, 0));
}

size_t CChroamCalibration::RecordBytes() const {
    return sizeof(SChroma);
}

HRESULT CChroamCalibration::WriteCards(uint16_t card) {
    // The last argument is 1 only for a write to all cards on a screen that InitExtra found to be
    // all JX6; a write to card 3 of that screen still passes 0.
    return Callback()->WriteChromaCoefToRcvCard(this, card, Port(), card == kAllCards && m_allJx6 ? 1 : 0);
}

std::optional<HRESULT> CChroamCalibration::RunFile(FileOp op, const QString& extension, const char* path,
                                                   const RECT& rect, const int* flags) {
    return RunFileRow(kFileRows, *m_set, op, extension, path, rect, flags);
}

// Clears the engine's chroma data, then adds the chosen modules. The set is asked from the
// callback again, so this does not depend on FetchSet.
HRESULT CChroamCalibration::AddModuleChromaCoefs(int card) {
    HRESULT hr = Zk4ClearChromaCCoefData();
    if (LT_FAILED(hr)) return hr;
    CChromaCorrectCoef* set = nullptr;
    if (LT_FAILED(Callback()->GetChromaCoef(&set)) || !set) return hr;
    const MoudleTable& table = ModuleTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // A card index past the end of the table matches nothing, and hr then still holds the
        // status of the clear.
        if (card >= 0 && size_t(card) != i) continue;
        for (const UMoudleInfo& m : table[i]->modules) {
            CChromaCorrectCoef block;
            if (!ChromaModuleBlock(*set, m, block)) continue;
            const SChroma* records = block.GetParamBuf(0, 0);
            // Multiplied in 64 bits so a large module cannot overflow int. The cap 0x48000 is
            // 294912 bytes, or 8192 records of 36: a 64 x 64 module sends 147456 bytes, a 128 x
            // 128 one is cut to its first 8192 records.
            const int64_t bytes =
                std::min<int64_t>(int64_t(m.width) * m.height * int64_t(sizeof(SChroma)), 0x48000);
            hr = Zk4AddMoudleChromaCCoef16(int(i), m.group, m.position, m.x, m.y, m.x + m.width,
                                           m.y + m.height, records, int(bytes));
        }
    }
    return hr;
}

HRESULT CChroamCalibration::WriteModules() {
    return Callback()->WriteChromaCoefToModules(this, Port());
}

void CChroamCalibration::InitExtra() {
    // The template hides its real-time choice.
    Control(kRealTime)->hide();
    // Read once for WriteCards; without a screen it stays false.
    m_allJx6 = Screen() && Screen()->IsAllJx6Rcv();
}

}  // namespace lt::huetune
