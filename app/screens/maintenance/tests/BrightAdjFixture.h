// What the brightness dialog's suites share over the maintenance fixture:
// the texts the dialog shows in its controls, and its controls by number.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <memory>

#include "HWSetFixture.h"
#include "ltapp/maintenance/BrightAdj.h"
#include "ltapp/maintenance/BrightCurve.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"

namespace lt::maintenance::test {

template <class Base>
class BrightAdjTestOn : public HWSetTestOn<Base> {
protected:
    void SetUp() override {
        HWSetTestOn<Base>::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        // The language file is read at every lookup.
        QFile lang(this->Home(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::Append));
        for (const char* key :
             {"IDS_FUNC_NOTFOUND_BRIGHT", "IDS_FUNC_VER_BRIGHT", "IDS_BRIGHT_SAVE",
              "IDS_BRIGHT_NO_SC_CANNOT_MANUAL", "IDS_BRIGHT_MANUAL_TUNE", "IDS_BRIGHT_SC_AUTO_TUNE",
              "IDS_BrightAdj_Auto_Tune", "IDS_BrightAdj_Not_Auto_Tune"})
            lang.write(QByteArray(key) + '=' + key + '\n');
        lang.close();
        m_state = output::SendingCardState();
        m_brightness = output::PlaybackValues().brightness.load();
        BrightCurve() = SBrightCurve{};
        output::SetFunCardConfig({});
    }
    void TearDown() override {
        m_bright.reset();
        output::SendingCardState() = m_state;
        output::PlaybackValues().brightness = m_brightness;
        output::PlaybackValues().useColorTemp = false;
        output::PlaybackValues().colorTemp = 6500;
        BrightCurve() = SBrightCurve{};
        HWSetTestOn<Base>::TearDown();
    }
    CBrightAdj& Bright() {
        if (!m_bright) m_bright = std::make_unique<CBrightAdj>(this->m_config);
        return *m_bright;
    }
    template <class T>
    T* Control(int id) {
        for (T* c : Bright().template findChildren<T*>())
            if (ui::ControlId(c) == id) return c;
        return nullptr;
    }
    QString Text(int id) {
        if (auto* g = Control<QGroupBox>(id)) return g->title();
        if (auto* e = Control<QLineEdit>(id)) return e->text();
        return {};
    }

    std::unique_ptr<CBrightAdj> m_bright;
    output::SSendingCardState m_state;
    float m_brightness = 1.0f;
};

}  // namespace lt::maintenance::test
