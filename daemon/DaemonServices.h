// The daemon's network services as the frame sees them: the protocol server
// with its remote-desktop bridge and the FTP polling, started, stopped and
// fed through this seam. Until they are built, CNoServices runs nothing and
// the main program's answers for controllers are dropped.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"

struct SLiveServiceSettings {
    QString receiveFolder;
    int32_t port = 0;
    QString vncPassword;  // of the remote-desktop sessions
};

struct SFtpPollSettings {
    QString localFolder;
    QString ledName;
    int32_t programIntervalS = 0;
    int32_t commandIntervalS = 0;
    QString server;
    int32_t port = 0;
    QString user;
    QString password;
};

struct SNetServiceSettings {
    bool liveEnabled = false;
    bool ftpEnabled = false;
    SLiveServiceSettings live;
    SFtpPollSettings ftp;
};

// Called on the frame's thread only.
class IDaemonServices {
public:
    virtual ~IDaemonServices() = default;
    virtual HRESULT StartRemoteService(const SLiveServiceSettings& settings) = 0;
    virtual HRESULT StopRemoteService() = 0;
    virtual HRESULT StartFtpService(const SFtpPollSettings& settings) = 0;
    virtual void StopFtpService() = 0;
    // Whether the service manager exists (the answers of kinds 3, 6, 8, 11,
    // 14 and 15 are acted on only then).
    virtual bool ServiceManagerExists() const = 0;
    // The tray icon shows while the protocol server exists; busy while a
    // connected controller is logged on.
    virtual bool ProtocolServerExists() const = 0;
    virtual bool AnyControllerLoggedOn() const = 0;
    // An answer of the main program for a controller (kind 3, 6, 8, 11, 14 or
    // 15), its length already checked against its block.
    virtual void OnPlayerAnswer(uint32_t kind, const uint8_t* block, uint32_t bytes) = 0;
};

class CNoServices : public IDaemonServices {
public:
    HRESULT StartRemoteService(const SLiveServiceSettings&) override { return S_FALSE; }
    HRESULT StopRemoteService() override { return S_FALSE; }
    HRESULT StartFtpService(const SFtpPollSettings&) override { return S_FALSE; }
    void StopFtpService() override {}
    bool ServiceManagerExists() const override { return false; }
    bool ProtocolServerExists() const override { return false; }
    bool AnyControllerLoggedOn() const override { return false; }
    void OnPlayerAnswer(uint32_t, const uint8_t*, uint32_t) override {}
};

// The last applied configuration, for the life of the process, and the
// starts and stops that take the services from it to a new one. Always 0.
class CServicePolicy {
public:
    explicit CServicePolicy(IDaemonServices* services) : m_services(services) {}
    HRESULT ApplyServicePolicy(const SNetServiceSettings& next);
    const SNetServiceSettings& LastApplied() const { return m_last; }

private:
    IDaemonServices* m_services;
    SNetServiceSettings m_last;
};
