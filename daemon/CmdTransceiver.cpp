#include "CmdTransceiver.h"

#include <string_view>

#include "lt/quuid.h"
#include "ltapp/remote/TdnCommand.h"

const GUID kFtpSenderId = {0x7C003C9D, 0x6097, 0x4C8B, {0x9C, 0x00, 0xD7, 0xDC, 0xD1, 0x73, 0xDB, 0xA5}};

CCmdTransceiver::~CCmdTransceiver() {
    ClearIncoming();
}

HRESULT CCmdTransceiver::PushIncoming(const GUID& sender, const GUID& command, const QString& playerName,
                                      const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return lt::E_PARAM;
    if (m_limit && Count() >= m_limit && !(sender == kFtpSenderId)) return kQueueFull;  // no copy made
    auto record = std::make_unique<STdnCmdData>();
    record->sender = sender;
    record->command = command;
    record->playerName = playerName;
    record->data.assign(data, data + length);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_limit && m_incoming.size() >= m_limit && !(sender == kFtpSenderId)) return kQueueFull;
    m_incoming.push_back(std::move(record));
    return S_OK;
}

std::unique_ptr<STdnCmdData> CCmdTransceiver::PopIncoming() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_incoming.empty()) return nullptr;
    std::unique_ptr<STdnCmdData> oldest = std::move(m_incoming.front());
    m_incoming.pop_front();
    return oldest;
}

HRESULT CCmdTransceiver::ClearIncoming() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.clear();
    return S_OK;
}

size_t CCmdTransceiver::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_incoming.size();
}

void CCmdTransceiver::SetLimit(size_t limit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = limit;
}

HRESULT QueueFtpCommandFile(CCmdTransceiver& queue, const QString& path) {
    CXMLHelper xml;
    XmlNode root;
    // A broken file loads as an empty document (status 1): nothing to queue.
    if (xml.Load(path, &root) != S_OK || !root || root.name() != std::string_view("TdnCommand"))
        return E_FAIL;
    CTdnCommand command;
    if (HRESULT hr = command.ReadXml(xml, root); LT_FAILED(hr)) return hr;
    QString text;
    if (HRESULT hr = command.GetXmlString(&text); LT_FAILED(hr)) return hr;
    return queue.PushIncoming(kFtpSenderId, lt::NewRandomGuid(), QString(),
                              reinterpret_cast<const uint8_t*>(text.utf16()), int32_t(2 * (text.size() + 1)));
}
