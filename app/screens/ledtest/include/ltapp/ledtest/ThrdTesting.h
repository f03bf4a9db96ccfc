// The LED test thread: one test picture per screen window, drawn by the
// current pattern drawer on the UI thread and handed at the frame rate to the
// frame receiver and into the windows by the pacing thread.
#pragma once

#include <QPoint>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ltapp/ledtest/TestPatterns.h"
#include "ltapp/output/FrameProviders.h"

namespace lt::output {
class CScreenWnd;
}

namespace lt::ledtest {

class CThrdTesting final : public lt::output::CFrameProvider {
public:
    CThrdTesting();
    ~CThrdTesting() override;

    // UI thread. One picture and one copy buffer per window, of the window's
    // size now; netCardSender: the network adapter is the sender, so the
    // pointer sprite goes into what the cards get. The pacing start's answer.
    HRESULT Start(const std::vector<lt::output::CScreenWnd*>& windows, IScrnBufReciever* receiver,
                  float framePeriodMs, bool netCardSender);
    // Where window i now lies (UI thread, when the windows move).
    void MoveWindow(int32_t index, QPoint topLeft);

    // UI thread: the drawer of the test type, none for another type.
    void SetDrawerType(int32_t type);
    CShowDrawer* Drawer() const { return m_drawer.get(); }
    // UI thread: every picture redrawn in order, each under its lock.
    void RedrawAll();
    size_t SourceCount() const { return m_sources.size(); }
    CTestShowSource* Source(size_t i) const { return m_sources[i].get(); }

    // Pacing thread.
    HRESULT DrawFrame() override;

private:
    struct SScreen {
        lt::output::CScreenWnd* window = nullptr;
        std::vector<uint8_t> copy;
        std::atomic<int64_t> origin{0};
    };
    IScrnBufReciever* m_receiver = nullptr;
    bool m_netCardSender = false;
    std::vector<std::unique_ptr<SScreen>> m_screens;
    std::vector<std::unique_ptr<CTestShowSource>> m_sources;
    std::unique_ptr<CShowDrawer> m_drawer;
};

}  // namespace lt::ledtest
