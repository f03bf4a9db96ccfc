// The file-transfer messages of a session. This viewer asks for no listing,
// download or upload, but a server of the Tight extensions may send them:
// each is read whole so the stream stays in step, and download data nobody
// asked for is cancelled.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace walllink {

class ClientConnection;

// One list of folder entries: folders first, then by name without case.
class FileTransferItemInfo {
public:
    struct Item {
        QString name;  // up to 255 units
        QString size;  // the size in decimal, or "<Folder>"
        uint32_t modified = 0;
    };
    virtual ~FileTransferItemInfo() = default;
    void Add(const QString& name, const QString& size, uint32_t modified);
    void Clear() { m_items.clear(); }
    void Sort();
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};

class FileTransferPanel {
public:
    explicit FileTransferPanel(ClientConnection& session);

    // The server's messages 130 to 133, type byte included.
    void ReadFileListData();
    void ReadDownloadData();
    void ReadUploadCancel();
    void ReadDownloadFailure();
    // Ends a download in progress; also when the connection closes.
    void CloseDownload();

    const FileTransferItemInfo& RemoteList() const { return m_remote; }
    const QString& StatusText() const { return m_status; }
    bool DownloadActive() const { return m_downloadActive; }

private:
    void SendDownloadCancel(const QString& reason);

    ClientConnection& m_session;
    FileTransferItemInfo m_local, m_remote;
    QString m_nameTitle, m_sizeTitle;
    QString m_localFolder, m_fileName;
    bool m_firstChunk = true;
    bool m_downloadActive = false;
    // Set only by a download this viewer asked for; it asks for none.
    bool m_downloadRequested = false;
    bool m_folderTreeRequest = false;
    uint16_t m_chunkSize = 0;
    QString m_status;
};

}  // namespace walllink
