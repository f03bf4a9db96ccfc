#include "ltapp/remote/TdnCommand.h"

#include <array>

namespace {

// The helper answers S_FALSE for a missing element; here that is a failure.
HRESULT Missing(HRESULT hr) {
    return hr == S_FALSE ? E_FAIL : hr;
}

// A structured parameter's children in document order, each bound to its
// field, so that saving and loading walk one table.
struct SIntField {
    const char* name;
    int32_t* field;
};

template <size_t N>
HRESULT SaveFields(CXMLHelper& xml, XmlNode node, const std::array<SIntField, N>& fields, XmlNode* params) {
    HRESULT hr = xml.InsertChildNode(node, "Params", nullptr, "", params);
    if (LT_FAILED(hr)) return hr;
    for (const SIntField& f : fields) {
        hr = xml.InsertChildNode(*params, f.name, nullptr, *f.field);
        if (LT_FAILED(hr)) return hr;
    }
    return hr;
}

// Reads every child present; the status is that of the last one read.
template <size_t N>
HRESULT LoadFields(CXMLHelper& xml, XmlNode node, const std::array<SIntField, N>& fields, XmlNode* params) {
    HRESULT hr = Missing(xml.GetChildNode(node, "Params", params));
    if (LT_FAILED(hr)) return hr;
    for (const SIntField& f : fields) hr = Missing(xml.GetChildValue(*params, f.name, f.field));
    return hr;
}

}  // namespace

template <class T>
HRESULT CTdnCmdParamSingle<T>::SaveXml(CXMLHelper& xml, XmlNode node) {
    return xml.InsertChildNode(node, "Params", nullptr, value);
}
template <class T>
HRESULT CTdnCmdParamSingle<T>::LoadXml(CXMLHelper& xml, XmlNode node) {
    return Missing(xml.GetChildValue(node, "Params", &value));
}
template class CTdnCmdParamSingle<int32_t>;
template class CTdnCmdParamSingle<QString>;

HRESULT CTdnCmdParamLogon::SaveXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    HRESULT hr = xml.InsertChildNode(node, "Params", nullptr, "", &params);
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(params, "User", nullptr, user);
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(params, "Psw", nullptr, password);
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(params);
    return hr;
}
HRESULT CTdnCmdParamLogon::LoadXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    HRESULT hr = Missing(xml.GetChildNode(node, "Params", &params));
    if (LT_FAILED(hr)) return hr;
    xml.GetChildValue(params, "User", &user);
    return Missing(xml.GetChildValue(params, "Psw", &password));
}

HRESULT CTdnCmdShowColor::SaveXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    HRESULT hr = SaveFields(
        xml, node, std::array<SIntField, 4>{{{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}},
        &params);
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(params, "color", nullptr, color, CXMLHelper::kHex);
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(params);
    return hr;
}
HRESULT CTdnCmdShowColor::LoadXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    const HRESULT hr = LoadFields(
        xml, node, std::array<SIntField, 4>{{{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}},
        &params);
    if (!params) return hr;
    return Missing(xml.GetChildValue(params, "color", &color, CXMLHelper::kHex));
}

HRESULT CTdnCmdShowLogo::SaveXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    HRESULT hr = SaveFields(
        xml, node, std::array<SIntField, 4>{{{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}},
        &params);
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(params);
    return hr;
}
HRESULT CTdnCmdShowLogo::LoadXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    return LoadFields(
        xml, node, std::array<SIntField, 4>{{{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}},
        &params);
}

HRESULT CTdnCmdChangeScrnSize::SaveXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    HRESULT hr = SaveFields(
        xml, node,
        std::array<SIntField, 5>{
            {{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}, {"scrnIndex", &scrnIndex}}},
        &params);
    if (LT_SUCCEEDED(hr)) hr = xml.EndAddChild(params);
    return hr;
}
HRESULT CTdnCmdChangeScrnSize::LoadXml(CXMLHelper& xml, XmlNode node) {
    XmlNode params;
    return LoadFields(
        xml, node,
        std::array<SIntField, 5>{
            {{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}, {"scrnIndex", &scrnIndex}}},
        &params);
}

HRESULT CTdnCommand::Build(CXMLHelper& xml) const {
    XmlNode root;
    HRESULT hr = Missing(xml.LoadXMLString(QStringLiteral("<TdnCommand></TdnCommand>"), &root));
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(root, "Type", nullptr, m_type);
    if (LT_SUCCEEDED(hr) && m_param) hr = m_param->SaveXml(xml, root);
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CTdnCommand::SaveXmlFile(const QString& path) const {
    CXMLHelper xml;
    HRESULT hr = Build(xml);
    if (LT_SUCCEEDED(hr)) hr = xml.Save(path);
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CTdnCommand::GetXmlString(QString* text) const {
    if (!text) return E_POINTER;
    CXMLHelper xml;
    HRESULT hr = Build(xml);
    if (LT_SUCCEEDED(hr)) hr = xml.GetXMLString(text);
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CTdnCommand::LoadXmlString(const QString& text) {
    CXMLHelper xml;
    XmlNode root;
    const HRESULT hr = Missing(xml.LoadXMLString(text, &root));
    if (LT_FAILED(hr)) return hr;
    return ReadXml(xml, root);
}

HRESULT CTdnCommand::ReadXml(CXMLHelper& xml, XmlNode node) {
    QString type;
    const HRESULT hr = Missing(xml.GetChildValue(node, "Type", &type));
    if (LT_FAILED(hr)) return hr;
    m_type = type;
    m_param.reset();
    if (m_type == QLatin1String("TideCmd_SetBright") || m_type == QLatin1String("TideCmd_SetColorTemp"))
        m_param = std::make_unique<CTdnCmdParamSingle<int32_t>>();
    else if (m_type == QLatin1String("TideCmd_Logon"))
        m_param = std::make_unique<CTdnCmdParamLogon>();
    else if (m_type == QLatin1String("TideCmd_SetAreaColor"))
        m_param = std::make_unique<CTdnCmdShowColor>();
    else if (m_type == QLatin1String("TideCmd_ShowLogo"))
        m_param = std::make_unique<CTdnCmdShowLogo>();
    else if (m_type == QLatin1String("TideCmd_ChangeScrnSize"))
        m_param = std::make_unique<CTdnCmdChangeScrnSize>();
    else if (m_type == QLatin1String("TideCmd_PlayProgram"))
        m_param = std::make_unique<CTdnCmdParamSingle<QString>>();
    return m_param ? m_param->LoadXml(xml, node) : hr;
}
