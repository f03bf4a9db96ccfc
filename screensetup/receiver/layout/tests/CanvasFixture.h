// A canvas on a page widget, over a layout that belongs to the test host's
// parameter set.
#pragma once

#include "Fixture.h"
#include "RcvLayoutWnd.h"

namespace lt::screensetup::test {

class CanvasTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_canvas = new CRcvLayoutWnd(&m_page);
        m_canvas->resize(400, 300);
        m_canvas->SetLayout(&m_layout);
    }

    QWidget m_page;
    CRcvLayout m_layout{&m_host.RcvParam()};
    CRcvLayoutWnd* m_canvas = nullptr;
};

}  // namespace lt::screensetup::test
