// What the engine and client suites share: an engine sink and a client sink
// that record what arrives on any thread.
#pragma once

#include <QFile>
#include <QString>
#include <cstring>
#include <mutex>
#include <vector>

#include "FtpxLib.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/WaitFor.h"
#include "walllink/FTPClient.h"

namespace ftptest {

using lt::testing::FtpServer;

inline QByteArray Pattern(int size, int seed = 0) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + 3 + seed) % 251);
    return b;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

struct EngineSink : IFtpxNotify {
    std::mutex lock;
    std::vector<HRESULT> connects;
    std::vector<std::pair<HRESULT, STransTask>> progress;
    HRESULT OnConnectState(HRESULT status, uint32_t) override {
        std::lock_guard<std::mutex> g(lock);
        connects.push_back(status);
        return status;
    }
    HRESULT OnListResult(HRESULT, const QString&, std::vector<SRemoteItem>&, uint32_t) override {
        return S_OK;
    }
    HRESULT OnProgress(HRESULT status, const STransTask& job, uint32_t) override {
        std::lock_guard<std::mutex> g(lock);
        progress.emplace_back(status, job);
        return S_OK;
    }
    HRESULT OnLog(const QString&, uint32_t) override { return S_OK; }
    size_t Connects() {
        std::lock_guard<std::mutex> g(lock);
        return connects.size();
    }
    // The last report of a job, state 0 when none came.
    STransTask Last(const QString& id) {
        std::lock_guard<std::mutex> g(lock);
        STransTask none;
        none.state = 0;
        for (auto it = progress.rbegin(); it != progress.rend(); ++it)
            if (it->second.id == id) return it->second;
        return none;
    }
};

struct Report {
    uint32_t handle;
    int32_t code;
    QByteArray data;
    QString Text() const {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2 - 1);
    }
    float Fraction() const {
        float f;
        std::memcpy(&f, data.constData() + 20, 4);
        return f;
    }
    uint32_t Finished() const {
        uint32_t v;
        std::memcpy(&v, data.constData() + 16, 4);
        return v;
    }
};

struct ClientSink : IFTPClientNotify {
    std::mutex lock;
    std::vector<Report> reports;
    std::function<void(const Report&)> onProgress;
    HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) override {
        Report r{handle, code,
                 code == kFtpListResult ? QByteArray() : QByteArray(static_cast<const char*>(data), length)};
        if (code == kFtpProgress && onProgress) onProgress(r);
        std::lock_guard<std::mutex> g(lock);
        reports.push_back(r);
        return S_OK;
    }
    std::vector<Report> Of(int32_t code) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Report> out;
        for (const Report& r : reports)
            if (r.code == code) out.push_back(r);
        return out;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return reports.size();
    }
    bool WaitFinished(int ms) {
        return lt::test::WaitFor(
            [&] {
                for (const Report& r : Of(kFtpProgress))
                    if (r.Finished()) return true;
                return false;
            },
            ms);
    }
};

}  // namespace ftptest
