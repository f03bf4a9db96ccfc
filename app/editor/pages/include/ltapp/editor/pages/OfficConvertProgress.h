// The small progress window of page-picture generation. The page-picture
// generators report from 0 to 10 (page i of n reports i x 10 / n); the bar
// runs from 0 to 1000. Its watcher calls come on the interface thread, which
// the generation holds: each lets the window paint before it returns.
#pragma once

#include <QDialog>

#include "zk4common/ProgressWatcher.h"

class QProgressBar;

namespace lt::editor {

class COfficConvertProgress final : public QDialog, public IProgressWatcher {
    Q_OBJECT
public:
    explicit COfficConvertProgress(QWidget* parent = nullptr);

    QProgressBar* Bar() const { return m_bar; }

    // Shows the window.
    HRESULT Begin() override;
    // The bar at round(value x 100), half away from zero; kind is not used.
    HRESULT Progress(float value, int32_t kind) override;
    // The bar full.
    HRESULT End(HRESULT result) override;

private:
    void Flush();
    QProgressBar* m_bar;
};

}  // namespace lt::editor
