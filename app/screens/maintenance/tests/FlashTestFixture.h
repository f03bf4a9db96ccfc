// What the flash test suites share: one application, a program folder with a
// language file whose texts show their keys, the messages shown (the
// question's answer chosen by the test), the files chosen, and the titles
// and bar values of every progress dialog that appears.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "ltapp/maintenance/FlashOPTest.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"

namespace lt::maintenance::test {

using Bytes = std::vector<uint8_t>;

// A 256-byte page beginning with head, erased after it.
inline Bytes Page(std::initializer_list<uint8_t> head) {
    Bytes b(256, 0xFF);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

// Watches the progress dialogs (template 5000) of the whole application.
class CProgressWatch : public QObject {
public:
    QStringList titles;
    int highest = -1;
    // Runs on the interface thread as a title is set, the writer waiting.
    std::function<void(const QString&)> onTitle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->objectName() != u"IDD_5000") return false;
        if (event->type() == QEvent::WindowTitleChange && !w->windowTitle().isEmpty()) {
            titles << w->windowTitle();
            if (onTitle) onTitle(w->windowTitle());
        } else if (event->type() == QEvent::Show) {
            for (QProgressBar* bar : w->findChildren<QProgressBar*>()) {
                if (m_bars.contains(bar)) continue;
                m_bars.insert(bar);
                connect(bar, &QObject::destroyed, this, [this, bar] { m_bars.remove(bar); });
                connect(bar, &QProgressBar::valueChanged, this,
                        [this](int v) { highest = std::max(highest, v); });
            }
        }
        return false;
    }

private:
    QSet<QObject*> m_bars;
};

template <class Base>
class FlashTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 0;
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(
            "[String]\n"
            "IDS_Lumentide_FlashOPTest_Read256B=Read256B\n"
            "IDS_Lumentide_FlashOPTest_Read1kB=Read1kB\n"
            "Progres...=Sending progress\n");
        lang.close();
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << (m.key.isEmpty() ? m.text : m.key);
            return (m.buttons & QMessageBox::Cancel) ? answer : QMessageBox::Ok;
        });
        qApp->installEventFilter(&watch);
        SetProtocolWaitPercent(0);
    }
    void TearDown() override {
        m_dialog.reset();
        qApp->removeEventFilter(&watch);
        ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
        SetProtocolWaitPercent(100);
        Base::TearDown();
    }

    CFlashOPTest& Dialog() {
        if (!m_dialog) m_dialog = std::make_unique<CFlashOPTest>();
        return *m_dialog;
    }
    void Set(int control, const QString& text) { Dialog().Edit(control)->setText(text); }
    void Set(int control, int value) { Set(control, QString::number(value)); }
    void Tick(int control, bool on = true) { Dialog().Check(control)->setChecked(on); }
    void SetData(const QString& text) { Dialog().DataEdit()->setPlainText(text); }
    QString Data() { return Dialog().DataEdit()->toPlainText(); }
    // Presses the button and waits until its operation is done; the messages
    // shown from then on are in shown.
    bool Press(int control, int ms = 60000) {
        shown.clear();
        QPushButton* b = Dialog().Button(control);
        if (!b) return false;
        b->click();
        return lt::test::WaitFor([&] { return Dialog().IsIdle(); }, ms);
    }
    QString Home(const QString& name) const { return m_home.filePath(name); }
    static bool WriteBytes(const QString& path, const Bytes& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(bytes.data()),
                                                       qint64(bytes.size())) == qint64(bytes.size());
    }
    static Bytes ReadBytes(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray a = f.readAll();
        return Bytes(a.begin(), a.end());
    }
    static Bytes Pattern(size_t n, uint8_t seed) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 13 + seed + (i >> 8));
        return b;
    }

    QTemporaryDir m_home;
    lt::test::CScriptedPrompter prompter;
    CProgressWatch watch;
    std::unique_ptr<CFlashOPTest> m_dialog;
    QStringList shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

using FlashTest = FlashTestOn<::testing::Test>;

}  // namespace lt::maintenance::test
