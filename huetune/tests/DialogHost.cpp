/*
 * Builds the surroundings that a calibration dialog needs before a test opens it. StartHost has to
 * run first, since it fills the settings that cb then points to. UseLanguage and ThreeCards add to
 * the same cb, Open hands it to a dialog, and Click and Cell then work on that dialog.
 */
#include "DialogHost.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "Library.h"
#include "dialogs/ChroamCalibration.h"
#include "dialogs/DlgManualCorrection.h"
#include "huetune/HueTune.h"

namespace lt::huetune::test {

CRcvCardInfo* DetectedCard(uint8_t type, int x, int y, int w, int h) {
    uint8_t a[CRcvCardInfo::kAnswerBytes] = {};
    a[1] = type;
    auto be16 = [&a](int at, int v) {
        a[at] = uint8_t(v >> 8);
        a[at + 1] = uint8_t(v);
    };
    be16(17, x);
    be16(19, y);
    // The answer holds corners, not sizes: x 32 with w 32 stores 64, as 0x00 and 0x40 in bytes 21
    // and 22.
    be16(21, x + w);
    be16(23, y + h);
    auto* card = new CRcvCardInfo;
    card->InitRcvBuf08(a, int(sizeof a), nullptr);
    return card;
}

void CDialogHost::StartHost() {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    m_config.Init(m_dir.filePath(QStringLiteral("LUMENTIDE.cfg")));
    m_config.SetIsUseSendCard(0);
    cb.config = &m_config;
}

void CDialogHost::UseLanguage(const QByteArray& lines) {
    // The counter rises before it is used, so the first file is Multi_eng1.ini and a later call
    // writes a new one.
    const QString lang = m_dir.filePath(QStringLiteral("Multi_eng%1.ini").arg(++m_languages));
    QFile f(lang);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[String]\n" + lines);
    f.close();
    cb.languagePath = lang;
    SetColLanguagePara(&cb);
}

void CDialogHost::ThreeCards() {
    cb.screen.AddRcvCardInfo(DetectedCard(4, 0, 0, 32, 100));
    cb.screen.AddRcvCardInfo(DetectedCard(4, 32, 0, 32, 100));
    cb.screen.AddRcvCardInfo(DetectedCard(4, 10, 100, 20, 30));
}

std::unique_ptr<CCalibrationDlg> CDialogHost::Open(bool chroma) {
    if (chroma) return Open<CChroamCalibration>();
    return Open<CDlgManualCorrection>();
}

void CDialogHost::Click(CCalibrationDlg& d, int id) {
    static_cast<QPushButton*>(d.Control(id))->click();
}

float CDialogHost::Cell(CCalibrationDlg& d, int x, int y) {
    const float* v = d.Grid()->Data().GetCellDataEx(x, y);
    // -1 stands for a cell the grid has no data for.
    return v ? *v : -1.0f;
}

}  // namespace lt::huetune::test
