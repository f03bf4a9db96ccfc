// Command blocks as the daemon hands them to the main window, and an endpoint
// named as the daemon, in a runtime folder of the test's own, that records
// the window's answers (kinds 3 and 14).
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "MainDialog.h"
#include "MainDialogRemote.h"
#include "lt/endian.h"
#include "ltapp/remote/TideCommandExecutor.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/DaemonBlocks.h"

namespace lt::shell::test {

constexpr GUID kController = {0x0A0B0C0D, 0x1112, 0x1314, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}};
constexpr GUID kCommandId = {0x31323334, 0x4142, 0x4344, {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58}};

struct SReceived {
    uint32_t kind;
    uint32_t wParam;
    QByteArray block;
};

inline QByteArray CommandBlock(const QString& document, const GUID& sender = kController) {
    const auto* text = reinterpret_cast<const uint8_t*>(document.utf16());
    const std::vector<uint8_t> b =
        lt::daemon::WriteCommand(sender, kCommandId, text, uint32_t(document.size() * 2));
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

inline QString Doc(const QString& type, const QString& params = {}) {
    return "<TdnCommand><Type>" + type + "</Type>" + params + "</TdnCommand>";
}

inline int32_t ResultOf(const SReceived& r) {
    return int32_t(lt::ReadLE32(reinterpret_cast<const uint8_t*>(r.block.constData()) + 34));
}

class CDaemonAnswers {
public:
    // Before the window is made, so that it registers here.
    void Open() {
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        ASSERT_EQ(m_daemon.Open(
                      lt::copydata::kDaemonEndpoint,
                      [this](const lt::copydata::SIncoming& in) -> int64_t {
                          if (in.kind == lt::daemon::kStatusAnswer || in.kind == lt::daemon::kDataAnswer)
                              received.push_back(
                                  {in.kind, in.wParam,
                                   QByteArray(reinterpret_cast<const char*>(in.data), qsizetype(in.size))});
                          return 1;
                      }),
                  S_OK);
    }
    void Close() {
        m_daemon.Close();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    // The block as the daemon's row hands it on; the answers it brought.
    std::vector<SReceived> Block(CMainDialog& window, const QByteArray& block) {
        received.clear();
        ITideCommandHost* host = CommandHostOf(window);
        EXPECT_NE(host, nullptr);
        if (host) lt::remote::HandleDaemonCommandBlock(block, *host);
        lt::test::Pump(50);
        return received;
    }

    std::vector<SReceived> received;

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    lt::copydata::CEndpoint m_daemon;
};

}  // namespace lt::shell::test
