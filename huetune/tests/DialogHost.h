// What the tests of the point-by-point tools hold for them: settings in a
// folder of the test's own, the callbacker that hands them out with a
// language file, card records as detection gives them, and the dialogs'
// controls. A mixin, so that fixtures on other bases share it.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "TestCallbacker.h"
#include "dialogs/CalibrationDlg.h"
#include "zk4common/Zk4Config.h"

namespace lt::huetune::test {

// A card record from its detection answer: type, then its rectangle.
CRcvCardInfo* DetectedCard(uint8_t type, int x, int y, int w, int h);

class CDialogHost {
protected:
    // The application when none runs yet, and the settings with the
    // sending card off.
    void StartHost();
    // A new language file of these lines under [String], handed to the
    // library.
    void UseLanguage(const QByteArray& lines);
    // Three cards of the Jx6 family over the 64 x 200 screen.
    void ThreeCards();
    // A tool created and shown; the colour tool or the chroma tool.
    template <class D>
    std::unique_ptr<D> Open() {
        auto dialog = std::make_unique<D>(&cb);
        EXPECT_TRUE(dialog->Create());
        dialog->show();
        return dialog;
    }
    std::unique_ptr<CCalibrationDlg> Open(bool chroma);
    static void Click(CCalibrationDlg& d, int id);
    static float Cell(CCalibrationDlg& d, int x, int y);

    QTemporaryDir m_dir;
    CZk4Config m_config;
    CTestCallbacker cb;

private:
    int m_languages = 0;
};

// The screen of the dialog tests: 64 x 200.
class DialogTest : public ::testing::Test, protected CDialogHost {
protected:
    static constexpr int kWidth = 64, kHeight = 200;
    void SetUp() override {
        StartHost();
        if (HasFatalFailure()) return;
        cb.coef.ChangeWidthHeight(kWidth, kHeight);
        cb.chroma.ChangeWidthHeight(kWidth, kHeight);
    }
};

}  // namespace lt::huetune::test
