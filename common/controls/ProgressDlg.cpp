#include "zk4controls/ProgressDlg.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {

// Template 5000 in dialog units; control ids 5003 (text) and 5004 (bar) name
// the controls for the translation keys built from them.
constexpr int kDialogId = 5000;
constexpr int kInfoTextId = 5003;
constexpr int kProgressId = 5004;

class CProgressDlg final : public QDialog, public IProgressDlg {
public:
    explicit CProgressDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint) {
        setObjectName(QStringLiteral("IDD_%1").arg(kDialogId));
        setProperty("dialogId", kDialogId);
        setModal(false);
        // Dialog units of the platform's default dialog font: a quarter of the
        // average character width, an eighth of the character height.
        const QFontMetrics fm(font());
        const auto ux = [&](int du) { return int(std::lround(du * fm.averageCharWidth() / 4.0)); };
        const auto uy = [&](int du) { return int(std::lround(du * fm.height() / 8.0)); };
        setFixedSize(ux(236), uy(54));
        m_info = new QLabel(this);
        m_info->setObjectName(QStringLiteral("IDC_%1").arg(kInfoTextId));
        m_info->setProperty("controlId", kInfoTextId);
        m_info->setGeometry(ux(4), uy(8), ux(220), uy(8));
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("IDC_%1").arg(kProgressId));
        m_bar->setProperty("controlId", kProgressId);
        m_bar->setGeometry(ux(4), uy(23), ux(226), uy(10));
        m_bar->setTextVisible(false);
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        setWindowTitle(m_title);
        m_info->setText(m_infoText);
    }

    HRESULT Begin() override {
        if (Foreign([this] { Begin(); })) return S_OK;
        show();
        m_bar->setValue(0);
        QCoreApplication::processEvents();
        return S_OK;
    }

    HRESULT Progress(float fraction, int32_t kind) override {
        if (m_mask != -1 && (kind & m_mask) == 0) return S_OK;
        if (Foreign([this, fraction, kind] { Progress(fraction, kind); })) return S_OK;
        // lround rounds halves away from zero; the float is widened first, so
        // 0.555f (0.55500001...) gives 56.
        const long value = std::lround(double(fraction) * 100.0);
        m_bar->setValue(int(std::clamp(value, 0L, 100L)));
        QCoreApplication::processEvents();
        return S_OK;
    }

    HRESULT End(HRESULT result) override {
        if (Foreign([this, result] { End(result); })) return S_OK;
        if (LT_SUCCEEDED(result)) m_bar->setValue(100);
        return S_OK;
    }

    HRESULT SetTitle(const QString& text) override {
        if (Foreign([this, text] { SetTitle(text); })) return S_OK;
        m_title = text;
        setWindowTitle(text);
        return S_OK;
    }

    HRESULT SetInfoText(const QString& text) override {
        if (Foreign([this, text] { SetInfoText(text); })) return S_OK;
        m_infoText = text;
        m_info->setText(text);
        return S_OK;
    }

    HRESULT CenterWindow(QWidget* window) override {
        if (Foreign([this, w = QPointer<QWidget>(window)] { CenterWindow(w); })) return S_OK;
        QWidget* over = window ? window : parentWidget();
        QRect area;
        if (over)
            area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
        else if (QScreen* s = screen())
            area = s->availableGeometry();
        if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
        return S_OK;
    }

    HRESULT SetWatchMask(int32_t mask) override {
        m_mask = mask;
        return S_OK;
    }

private:
    // A report from another thread is queued to the dialog's own thread:
    // widgets and the event loop may only be touched there.
    template <class F>
    bool Foreign(F call) {
        if (QThread::currentThread() == thread()) return false;
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        return true;
    }

    QString m_title;
    QString m_infoText;
    QLabel* m_info = nullptr;
    QProgressBar* m_bar = nullptr;
    std::atomic<int32_t> m_mask{-1};
};

}  // namespace

HRESULT CreateProcessDlg(IProgressDlg** dialog, QWidget* parent) {
    if (!dialog) return lt::E_PARAM;
    try {
        // Widgets exist only on the application's thread.
        QCoreApplication* app = QCoreApplication::instance();
        if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) return E_FAIL;
        auto* dlg = new CProgressDlg(parent);
        dlg->winId();  // make the native window now, hidden, as the template asks
        *dialog = dlg;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DestroyProcessDlg(IProgressDlg* dialog) {
    if (!dialog) return S_OK;
    auto* dlg = static_cast<CProgressDlg*>(dialog);
    if (QThread::currentThread() == dlg->thread())
        delete dlg;
    else
        dlg->deleteLater();  // a widget may only die on its own thread
    return S_OK;
}
