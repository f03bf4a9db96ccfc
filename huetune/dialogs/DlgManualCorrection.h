// The colour tool (template 9017): the red, green and blue gains of every
// pixel, one a tab; in real time the set goes to the wall as a coefficient
// picture when chosen and once a second after.
#pragma once

#include "CalibrationDlg.h"

class CHueTuneCoef;

namespace lt::huetune {

class CDlgManualCorrection final : public CCalibrationDlg {
public:
    static const SCalibrationTable kTable;

    explicit CDlgManualCorrection(IHueTuneCallbacker* callback, QWidget* parent = nullptr);
    // Builds, runs modally and destroys the tool; nothing without a set.
    static void Run(IHueTuneCallbacker* callback);
    // One block per addressed module of the card table: card is a table
    // index, -1 every card. The status of the last add.
    HRESULT AddModuleCoefs(int card);

protected:
    bool FetchSet() override;
    int SetWidth() const override;
    int SetHeight() const override;
    float Value(int channel, int x, int y) const override;
    bool Store(int channel, int x, int y, float value) override;
    void ResetSet() override;
    uint8_t* Records() override;
    size_t RecordBytes() const override;
    HRESULT WriteCards(uint16_t card) override;
    HRESULT AddModuleBlocks(int card) override { return AddModuleCoefs(card); }
    HRESULT WriteModules() override;
    std::optional<HRESULT> RunFile(FileOp op, const QString& extension, const char* path, const RECT& rect,
                                   const int* flags) override;
    void RealTimeChosen() override;

private:
    CHueTuneCoef* m_set = nullptr;
};

}  // namespace lt::huetune
