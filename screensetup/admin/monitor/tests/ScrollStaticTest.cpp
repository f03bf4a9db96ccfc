// The tip line's marquee offscreen: its run and re-entry, the stop on hover,
// and which addresses from the deployment's settings a click opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "FlatBackdrop.h"
#include "ScrollStatic.h"

using namespace lt::screensetup;

// Takes the desktop's URLs in place of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

namespace {

const QColor kText(255, 0, 0);
const QColor kBack(229, 229, 229);

// Members are destroyed in reverse order: the line goes first, then the catcher, then the
// temporary folder holding its settings.
class ScrollStaticTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application has to exist before the line is made, since Qt aborts when a widget is
        // built without one.
        lt::screensetup::test::MakeOffscreenApplication("screensetup_scroll_static_tests");
        ASSERT_TRUE(m_home.isValid());
        QDir(m_home.path()).mkpath(QStringLiteral("data"));
        qputenv("LUMENTIDE_HOME", (m_home.path() + QLatin1Char('/')).toUtf8());
        m_line = std::make_unique<CScrollStatic>();
        m_line->resize(100, 20);
        m_line->textColour = kText;
        m_line->backColour = kBack;
        m_line->SetText(QString::fromUtf16(u"接收卡温度过高，请检查风扇与供电线路"));
        // The file scheme is caught too, so a file address opened by mistake is counted here and
        // starts nothing on the desktop.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "Open");
    }
    // URL handlers belong to the whole process while the catcher dies with the fixture, so each
    // scheme is released here.
    void TearDown() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        qunsetenv("LUMENTIDE_HOME");
    }
    // Truncating leaves just this one address in the file, whatever the case before wrote.
    void SetAddress(const QString& address) {
        QFile ini(m_home.filePath(QStringLiteral("data/defaults.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[Links]\nTipLineAddress=" + address + "\n").toUtf8());
    }
    // Columns of the shown picture that carry text pixels.
    int TextColumns() const {
        // grab() paints the widget without it being shown. A column counts once, at its first
        // pixel that differs from the background, so blended glyph edges count as text.
        const QImage shot = m_line->grab().toImage();
        int columns = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(x, y) != kBack) {
                    ++columns;
                    break;
                }
        return columns;
    }

    QTemporaryDir m_home;
    UrlCatcher m_catcher;
    std::unique_ptr<CScrollStatic> m_line;
};

TEST_F(ScrollStaticTest, RunsLeftAndReentersFromTheRight) {
    const int width = m_line->TextWidth();
    ASSERT_GT(width, 200);
    EXPECT_EQ(m_line->x, 0);
    EXPECT_GT(TextColumns(), 90);
    m_line->Tick();
    EXPECT_EQ(m_line->x, -1);
    while (m_line->x > -float(width)) m_line->Tick();
    // Steps of 1 from 0 reach the whole number -width exactly, so floats can be compared for
    // equality. There the text's right end touches the left edge and no column shows; the next
    // tick jumps to 100, not 99.
    EXPECT_EQ(m_line->x, -float(width));
    EXPECT_EQ(TextColumns(), 0);
    m_line->Tick();
    EXPECT_EQ(m_line->x, 100);
    m_line->Tick();
    EXPECT_EQ(m_line->x, 99);
}

TEST_F(ScrollStaticTest, TimerRunsUntilThePointerPassesOver) {
    // Nothing here calls Tick, so x can pass -3 only through the line's own timer, which needs the
    // event loop that qWaitFor runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_line->x < -3; }, 2000));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, {});
    // sendEvent delivers at once, so the hover state can be read on the next line.
    QApplication::sendEvent(m_line.get(), &move);
    EXPECT_TRUE(m_line->Hovered());
    EXPECT_FALSE(m_line->Running());
    const float stopped = m_line->x;
    QTest::qWait(100);
    EXPECT_EQ(m_line->x, stopped);
}

TEST_F(ScrollStaticTest, ClickOpensOnlyAWebAddress) {
    const struct {
        const char* address;
        bool opens;
    } cases[] = {{"https://example.org/help", true},
                 {"http://example.org/", true},
                 {"", false},
                 {"file:///bin/sh", false},
                 {"/bin/sh", false},
                 {"https://", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        SetAddress(QString::fromLatin1(c.address));
        m_catcher.opened.clear();
        // A click that opens turns the text purple, which would otherwise carry over into the next
        // case.
        m_line->textColour = kText;
        QTest::mouseClick(m_line.get(), Qt::LeftButton, {}, QPoint(10, 10));
        // This has to be an ASSERT, as front() below needs an element.
        ASSERT_EQ(m_catcher.opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(m_catcher.opened.front(), QUrl(QString::fromLatin1(c.address)));
        }
        EXPECT_EQ(m_line->textColour, c.opens ? QColor(0x80, 0x00, 0x80) : kText);
    }
}

}  // namespace

#include "ScrollStaticTest.moc"
