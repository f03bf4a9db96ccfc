// The chroma tool (template 2000): the 3 x 3 matrix of every pixel, one
// component a tab, each column of the matrix held to a sum of at most 1.
#pragma once

#include "CalibrationDlg.h"

class CChromaCorrectCoef;

namespace lt::huetune {

class CChroamCalibration final : public CCalibrationDlg {
public:
    static const SCalibrationTable kTable;

    explicit CChroamCalibration(IHueTuneCallbacker* callback, QWidget* parent = nullptr);
    // Builds, runs modally and destroys the tool; nothing without a set.
    static void Run(IHueTuneCallbacker* callback);
    // One block per addressed module of the card table: card is a table
    // index, -1 every card. The status of the last add.
    HRESULT AddModuleChromaCoefs(int card);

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
    HRESULT AddModuleBlocks(int card) override { return AddModuleChromaCoefs(card); }
    HRESULT WriteModules() override;
    std::optional<HRESULT> RunFile(FileOp op, const QString& extension, const char* path, const RECT& rect,
                                   const int* flags) override;
    void InitExtra() override;

private:
    CChromaCorrectCoef* m_set = nullptr;
    bool m_allJx6 = false;
};

}  // namespace lt::huetune
