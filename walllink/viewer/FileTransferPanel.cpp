#include "FileTransferPanel.h"

#include <algorithm>
#include <cstring>

#include "ClientConnection.h"
#include "TextConvert.h"
#include "ViewerLog.h"
#include "walllink/WallLinkText.h"

namespace walllink {

namespace {

uint16_t U16(const uint8_t* b) {
    return uint16_t(b[0] << 8 | b[1]);
}

QString Ansi(const std::vector<char>& bytes) {
    std::vector<char16_t> wide(bytes.size() + 1);
    std::vector<char> text(bytes);
    text.push_back(0);
    if (ToWide(int(wide.size()), text.data(), wide.data()) >= 0) return QString::fromUtf16(wide.data());
    return QString::fromLatin1(text.data());
}

}  // namespace

void FileTransferItemInfo::Add(const QString& name, const QString& size, uint32_t modified) {
    m_items.push_back({name.left(255), size.left(17), modified});
}

void FileTransferItemInfo::Sort() {
    const QString folder = QStringLiteral("<Folder>");
    std::stable_sort(m_items.begin(), m_items.end(), [&](const Item& a, const Item& b) {
        const bool fa = a.size == folder, fb = b.size == folder;
        if (fa != fb) return fa;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

FileTransferPanel::FileTransferPanel(ClientConnection& session)
    : m_session(session),
      m_nameTitle(LanguageText("WallLink_FT_Name")),
      m_sizeTitle(LanguageText("WallLink_FT_Size")) {}

void FileTransferPanel::ReadFileListData() {
    uint8_t head[8];
    m_session.ReadFully(8, head);
    const uint8_t flags = head[1];
    const uint16_t count = U16(head + 2), dataSize = U16(head + 4);
    if ((flags & 0x80) && !m_folderTreeRequest) return;
    std::vector<uint8_t> entries(size_t(count) * 8);
    m_session.ReadFully(entries.size(), entries.data());
    std::vector<char> names(dataSize);
    m_session.ReadFully(names.size(), names.data());
    m_remote.Clear();
    size_t at = 0;
    for (uint16_t i = 0; i < count && at < names.size(); ++i) {
        const uint8_t* e = &entries[size_t(i) * 8];
        const int32_t size =
            int32_t(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
        const uint32_t modified = uint32_t(e[4]) << 24 | uint32_t(e[5]) << 16 | uint32_t(e[6]) << 8 | e[7];
        const auto end = std::find(names.begin() + long(at), names.end(), '\0');
        const std::vector<char> name(names.begin() + long(at), end);
        at = size_t(end - names.begin()) + 1;
        m_remote.Add(Ansi(name), size == -1 ? QStringLiteral("<Folder>") : QString::number(size), modified);
    }
    m_remote.Sort();
}

void FileTransferPanel::ReadDownloadData() {
    uint8_t head[6];
    m_session.ReadFully(6, head);
    const uint16_t realSize = U16(head + 2), compressedSize = U16(head + 4);
    if (m_firstChunk) {
        m_chunkSize = compressedSize;
        // No file is made for data this viewer did not ask for.
        m_firstChunk = false;
        m_downloadActive = true;
    }
    if (realSize != 0 || compressedSize != 0) {
        std::vector<uint8_t> data(compressedSize);
        m_session.ReadFully(data.size(), data.data());
        SendDownloadCancel(LanguageText("WallLink_FT_Cancel_Transfer"));
        return;
    }
    uint8_t modified[4];
    m_session.ReadFully(4, modified);
    // The end of a file that was never created.
    const QString text = LanguageText("WallLink_FT_Could_not_create_file");
    SendDownloadCancel(text);
    m_session.PostBox(LanguageText("WallLink_FT_Download_Failed"), text);
}

void FileTransferPanel::ReadUploadCancel() {
    CloseDownload();
    uint8_t head[4];
    m_session.ReadFully(4, head);
    std::vector<char> reason(U16(head + 2));
    m_session.ReadFully(reason.size(), reason.data());
}

void FileTransferPanel::ReadDownloadFailure() {
    const bool active = m_downloadActive;
    CloseDownload();
    uint8_t head[4];
    m_session.ReadFully(4, head);
    std::vector<char> bytes(U16(head + 2));
    m_session.ReadFully(bytes.size(), bytes.data());
    if (!active) return;
    const QString failed = LanguageText("WallLink_FT_Download_Failed");
    const QString reason = Ansi(bytes);
    m_status = QStringLiteral("%1: %2").arg(failed, reason);
    m_session.PostBox(failed, m_status);
    VncLog().Print(1, "Download failed: %s\n", qUtf8Printable(reason));
}

void FileTransferPanel::CloseDownload() {
    if (!m_downloadActive) return;
    m_downloadActive = false;
    m_firstChunk = true;
}

void FileTransferPanel::SendDownloadCancel(const QString& reason) {
    const std::u16string wide = reason.toStdU16String();
    std::vector<char> ansi(wide.size() * 4 + 1);
    int length = ToAnsi(int(ansi.size()), wide.c_str(), ansi.data());
    if (length < 0) length = 0;
    std::vector<uint8_t> msg(4 + size_t(length));
    msg[0] = 134;
    msg[2] = uint8_t(length >> 8);
    msg[3] = uint8_t(length);
    std::memcpy(msg.data() + 4, ansi.data(), size_t(length));
    m_session.WriteFully(msg.size(), msg.data());
    m_status = reason;
    CloseDownload();
}

}  // namespace walllink
