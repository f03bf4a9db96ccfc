#include "ChroamCalibration.h"

#include <QPushButton>

#include "Library.h"
#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/RcvCardsInfo.h"

namespace lt::huetune {

namespace {
const char* const kTabTexts[9] = {"Rr", "Rg", "Rb", "Gr", "Gg", "Gb", "Br", "Bg", "Bb"};
constexpr uint32_t kColours[9] = {CCalibrationDlg::kRed,   CCalibrationDlg::kRed,   CCalibrationDlg::kRed,
                                  CCalibrationDlg::kGreen, CCalibrationDlg::kGreen, CCalibrationDlg::kGreen,
                                  CCalibrationDlg::kBlue,  CCalibrationDlg::kBlue,  CCalibrationDlg::kBlue};
constexpr int kWriteButtons[4] = {CCalibrationDlg::kWriteAll, CCalibrationDlg::kWriteSelected,
                                  CCalibrationDlg::kModulesSelected, CCalibrationDlg::kModulesAll};
static_assert(sizeof(SChroma) == 36, "a chroma record is nine floats");

[[maybe_unused]] const bool kRegistered = [] {
    ToolMaker(kChromaDialogId) = &CChroamCalibration::Run;
    return true;
}();
}  // namespace

const SCalibrationTable CChroamCalibration::kTable{
    kChromaDialogId, "Chroma Calibration", 9, kTabTexts, false, kColours, {0, 4, 8}, false, kWriteButtons, 4};

CChroamCalibration::CChroamCalibration(IHueTuneCallbacker* callback, QWidget* parent)
    : CCalibrationDlg(kTable, callback, parent) {
    connect(static_cast<QPushButton*>(Control(kChipTune)), &QPushButton::clicked, this,
            &CChroamCalibration::RunChipTune);
}

void CChroamCalibration::Run(IHueTuneCallbacker* callback) {
    CChroamCalibration dialog(callback);
    if (dialog.Create()) dialog.exec();
}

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
    return Callback()->WriteChromaCoefToRcvCard(this, card, Port(), card == kAllCards && m_allJx6 ? 1 : 0);
}

void CChroamCalibration::InitExtra() {
    // The template hides its real-time choice.
    Control(kRealTime)->hide();
    m_allJx6 = Screen() && Screen()->IsAllJx6Rcv();
}

}  // namespace lt::huetune
