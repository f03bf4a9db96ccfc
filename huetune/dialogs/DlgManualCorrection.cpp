#include "DlgManualCorrection.h"

#include "Library.h"
#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/CoefMaps.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune {

namespace {
const char* const kTabTexts[3] = {"HueTune_DlgManualCorrection_Red", "HueTune_DlgManualCorrection_Green",
                                  "HueTune_DlgManualCorrection_Blue"};
constexpr uint32_t kColours[3] = {CCalibrationDlg::kRed, CCalibrationDlg::kGreen, CCalibrationDlg::kBlue};
constexpr int kWriteButtons[2] = {CCalibrationDlg::kWriteAll, CCalibrationDlg::kWriteSelected};
static_assert(sizeof(S3FloatCoef) == 12, "a colour record is three floats");

[[maybe_unused]] const bool kRegistered = [] {
    ToolMaker(kManualDialogId) = &CDlgManualCorrection::Run;
    return true;
}();
}  // namespace

const SCalibrationTable CDlgManualCorrection::kTable{
    kManualDialogId, "Colour Correction", 3, kTabTexts, true, kColours, {0, 1, 2}, true, kWriteButtons, 2};

CDlgManualCorrection::CDlgManualCorrection(IHueTuneCallbacker* callback, QWidget* parent)
    : CCalibrationDlg(kTable, callback, parent) {}

void CDlgManualCorrection::Run(IHueTuneCallbacker* callback) {
    CDlgManualCorrection dialog(callback);
    if (dialog.Create()) dialog.exec();
}

bool CDlgManualCorrection::FetchSet() {
    CHueTuneCoef* set = nullptr;
    if (LT_FAILED(Callback()->GetCorrectCoef(&set)) || !set) return false;
    m_set = set;
    return true;
}

int CDlgManualCorrection::SetWidth() const {
    return m_set ? m_set->GetWidth() : 0;
}

int CDlgManualCorrection::SetHeight() const {
    return m_set ? m_set->GetHeight() : 0;
}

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
    return false;
}

void CDlgManualCorrection::ResetSet() {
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

void CDlgManualCorrection::RealTimeChosen() {
    if (const uint8_t* coef = m_set->Get4BytesCoef()) Zk4SendScreenCorrectCoef(1, coef);
}

}  // namespace lt::huetune
