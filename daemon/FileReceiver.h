// The receiving end of a transfer connection: begin, data, end and done.
// A file arrives as "<target>.tmp" holding the bytes so far and the 16-byte
// fingerprint of the file being sent, so an interrupted transfer of the same
// content resumes from it, whatever connection brings it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "P2PServer.h"

class CFileReceiver : public IFileReceiver {
public:
    // loggedOnFrom tells whether a controller from an address is logged on;
    // programFolder (ending in '/') is where "$InstallerPath$" points.
    CFileReceiver(SFileReceiverContext context, std::function<bool(uint32_t)> loggedOnFrom,
                  QString programFolder);
    ~CFileReceiver() override;

    bool OnFileMessage(const uint8_t* payload, int32_t length) override;
    void OnConnectionClosed() override;

    // The local file a wire path names, inside its folder; empty when refused.
    static QString ResolveTarget(const QString& wirePath, const QString& receiveFolder,
                                 const QString& programFolder);
    // The 16-byte fingerprint of a file; false when it cannot be read.
    static bool Fingerprint(const QString& path, std::array<uint8_t, 16>& out);

private:
    void OnBeginFile(const uint8_t* body, int32_t n);
    void OnFileData(const uint8_t* body, int32_t n);
    void OnEndFile();
    void Reply(int32_t exists, int64_t offset, int32_t error);
    void ClosePartial();

    SFileReceiverContext m_context;
    std::function<bool(uint32_t)> m_loggedOnFrom;
    QString m_programFolder;
    int m_fd = -1;  // the open partial file, locked against other writers
    QString m_partialPath;
    std::array<uint8_t, 16> m_fingerprint{};
};
