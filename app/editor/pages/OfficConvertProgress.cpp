#include "ltapp/editor/pages/OfficConvertProgress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ltapp/ui/LangText.h"

namespace lt::editor {

namespace {
constexpr int kDialogId = 333;
constexpr int kBarId = 1690;
constexpr int kBarEnd = 1000;
}  // namespace

COfficConvertProgress::COfficConvertProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD333"));
    auto* layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    lt::ui::SetControlId(m_bar, kBarId);
    m_bar->setRange(0, kBarEnd);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    resize(320, 60);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
}

// The generation holds the event loop: the window is shown and repainted
// by letting the loop run without user input (no click or key reaches the
// page meanwhile).
void COfficConvertProgress::Flush() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_bar->repaint();
}

HRESULT COfficConvertProgress::Begin() {
    show();
    Flush();
    return S_OK;
}

HRESULT COfficConvertProgress::Progress(float value, int32_t) {
    const long at = std::lround(double(value) * 100.0);
    m_bar->setValue(int(std::clamp<long>(at, 0, kBarEnd)));
    Flush();
    return S_OK;
}

HRESULT COfficConvertProgress::End(HRESULT) {
    m_bar->setValue(kBarEnd);
    Flush();
    return S_OK;
}

}  // namespace lt::editor
