// The receiving end of a transfer connection: begin, data, end and done.
// A file arrives as "<target>.tmp" holding the bytes so far and the 16-byte
// fingerprint of the file being sent, so an interrupted transfer of the same
// content resumes from it, whatever connection brings it. Every file is
// reached from its folder one component at a time without following a link,
// and only a complete file of the announced fingerprint is put in place.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "P2PServer.h"
#include "ltplatform/diag/Diag.h"

class CFileReceiver : public IFileReceiver {
public:
    // mayTransfer tells whether a connection (its peer) may send files;
    // programFolder (ending in '/') is where "$InstallerPath$" points.
    CFileReceiver(SFileReceiverContext context, std::function<bool(uint32_t)> mayTransfer,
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
    // The folder a wire path is beneath and the components below it.
    static bool Resolve(const QString& wirePath, const QString& receiveFolder, const QString& programFolder,
                        QString& base, QStringList& parts);
    void OnBeginFile(const uint8_t* body, int32_t n);
    void OnFileData(const uint8_t* body, int32_t n);
    void OnEndFile();
    void Reply(int32_t exists, int64_t offset, int32_t error);
    // The file is not taken: counted, logged (once a second at most per
    // connection, a controller may send many) and answered with E_FAIL.
    void Refuse(const QString& wire, const char* why, int64_t offset = 0);
    // Puts the resume record (the fingerprint) behind the bytes held, unless it is there.
    bool WriteTrailer();
    // The trailer written first, so the partial file can be resumed.
    void ClosePartial();

    SFileReceiverContext m_context;
    std::function<bool(uint32_t)> m_mayTransfer;
    QString m_programFolder;
    bool m_admitted = false;
    int m_dir = -1;  // the folder of the open partial file
    int m_fd = -1;   // the open partial file, locked against other writers
    std::string m_partialName, m_targetName;
    QString m_wire;      // the path the controller named
    int64_t m_size = 0;  // announced
    // Bytes of the file held in the partial (where the next data may go at
    // most), and where its trailer stands (-1: not behind the bytes held).
    int64_t m_held = 0;
    int64_t m_trailerAt = -1;
    std::array<uint8_t, 16> m_fingerprint{};
    lt::diag::CRateGate m_logGate;
};
