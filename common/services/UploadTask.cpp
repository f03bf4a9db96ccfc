/*
 * Keeps three small records as XML files: a table id, an upload task and a list of program files.
 * Save builds a fresh document under a fixed root name and writes it out; Load looks the same
 * child names up again. Load does not examine the result of opening the file: on failure the root
 * stays null, and the lookup that follows returns an error.
 */
#include "zk4common/UploadTask.h"

#include "lt/guid.h"
#include "lt/quuid.h"
#include "zk4common/XMLHelper.h"

namespace {

// The declaration names the encoding in upper case, unlike the helper's default.
HRESULT StartDocument(CXMLHelper& xml, const char* root, XmlNode* node) {
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1></%1>").arg(QLatin1String(root));
    const HRESULT hr = xml.LoadXMLString(text, node);
    // LoadXMLString reports trouble as S_FALSE, which counts as a success code; E_FAIL makes the
    // callers stop.
    return hr == S_OK ? S_OK : E_FAIL;
}

QString NewId() {
    return QString::fromStdString(lt::GuidToString(lt::NewRandomGuid()));
}

}  // namespace

HRESULT CTimingCmdTableId::CreateNew() {
    m_id = NewId();
    return S_OK;
}

HRESULT CTimingCmdTableId::Save(const QString& path) const {
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = StartDocument(xml, "TimingCmdTableID", &root);
    if (LT_FAILED(hr)) return hr;
    hr = xml.InsertChildNode(root, "ID", nullptr, m_id);
    if (LT_FAILED(hr)) return hr;
    return xml.Save(path);
}

HRESULT CTimingCmdTableId::Load(const QString& path) {
    CXMLHelper xml;
    XmlNode root;
    xml.Load(path, &root);
    // A root without an ID gives S_FALSE and leaves m_id as it was.
    return xml.GetChildValue(root, "ID", &m_id);
}

HRESULT CUploadProgramTask::CreateNew() {
    m_id = NewId();
    return S_OK;
}

HRESULT CUploadProgramTask::Save(const QString& path) const {
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = StartDocument(xml, "UploadProgramTask", &root);
    if (LT_FAILED(hr)) return hr;
    hr = xml.InsertChildNode(root, "ID", nullptr, m_id);
    if (LT_FAILED(hr)) return hr;
    hr = xml.InsertChildNode(root, "PlayAfterDownload", nullptr, m_playAfterDownload);
    if (LT_FAILED(hr)) return hr;
    return xml.Save(path);
}

HRESULT CUploadProgramTask::Load(const QString& path) {
    CXMLHelper xml;
    XmlNode root;
    xml.Load(path, &root);
    const HRESULT hr = xml.GetChildValue(root, "ID", &m_id);
    // S_FALSE for a missing ID is no failure, so the second value is still read and its result
    // becomes the answer.
    if (LT_FAILED(hr)) return hr;
    return xml.GetChildValue(root, "PlayAfterDownload", &m_playAfterDownload);
}

CUploadFtpProgFileList::~CUploadFtpProgFileList() = default;

// Takes ownership: the object is freed with the list, so the caller must not delete it. Null is
// ignored.
void CUploadFtpProgFileList::Add(SUploadFtpProgFile* file) {
    if (!file) return;
    m_files.emplace_back(file);
    m_totalSize += file->size;
}

// The list keeps ownership of the returned object; an index outside the list gives null.
const SUploadFtpProgFile* CUploadFtpProgFileList::GetFile(int32_t index) const {
    return index >= 0 && size_t(index) < m_files.size() ? m_files[size_t(index)].get() : nullptr;
}

HRESULT CUploadFtpProgFileList::Save(const QString& path) const {
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = StartDocument(xml, "ProgFileList", &root);
    if (LT_FAILED(hr)) return hr;
    hr = xml.InsertChildNode(root, "TotalSize", nullptr, m_totalSize);
    if (LT_FAILED(hr)) return hr;
    for (const auto& f : m_files) {
        XmlNode node;
        hr = xml.InsertChildNode(root, "File", nullptr, "", &node);
        if (LT_FAILED(hr)) return hr;
        xml.InsertChildNode(node, "MD5Name", nullptr, f->md5Name);
        xml.InsertChildNode(node, "OriginName", nullptr, f->originName);
        xml.InsertChildNode(node, "Size", nullptr, f->size);
        // Comes after the last child, so that the closing tag stands on its own line, level with
        // the start tag.
        xml.EndAddChild(node);
    }
    return xml.Save(path);
}

HRESULT CUploadFtpProgFileList::Load(const QString& path) {
    CXMLHelper xml;
    XmlNode root;
    xml.Load(path, &root);
    // The total is taken as stored, not added up from the entries. This result is also the answer
    // when there are no entries.
    HRESULT hr = xml.GetChildValue(root, "TotalSize", &m_totalSize);
    std::vector<XmlNode> nodes;
    if (LT_FAILED(xml.GetChildNodeList(root, "File", &nodes))) return hr;
    for (XmlNode node : nodes) {
        auto file = std::make_unique<SUploadFtpProgFile>();
        hr = xml.GetChildValue(node, "MD5Name", &file->md5Name);
        if (LT_FAILED(hr)) return hr;
        hr = xml.GetChildValue(node, "OriginName", &file->originName);
        if (LT_FAILED(hr)) return hr;
        hr = xml.GetChildValue(node, "Size", &file->size);
        if (LT_FAILED(hr)) return hr;
        // An entry joins only after its three lookups passed; on a failure the earlier entries
        // stay and the current one is freed.
        m_files.push_back(std::move(file));
    }
    return hr;
}
