// Commands that controllers send to players and timed tables fire: a type
// text (the command name) and an optional parameter object, stored and sent
// as the XML document
//   <TdnCommand><Type>name</Type>[<Params>...</Params>]</TdnCommand>
// The main program and the daemon compile these classes in.
//
// Status: 0 on success; negative when a text does not parse, an element is
// missing or a value does not convert.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "lt/hresult.h"
#include "zk4common/XMLHelper.h"

// The parameter of a command: writes and reads its "Params" element under
// the command's root node.
class CTdnCmdParam {
public:
    virtual ~CTdnCmdParam() = default;
    // Appends "Params" under node; the status of the last helper call.
    virtual HRESULT SaveXml(CXMLHelper& xml, XmlNode node) = 0;
    // Reads "Params" under node into the object.
    virtual HRESULT LoadXml(CXMLHelper& xml, XmlNode node) = 0;
};

// A number ("%d") or a text as the text of "Params" itself.
template <class T>
class CTdnCmdParamSingle : public CTdnCmdParam {
public:
    HRESULT SaveXml(CXMLHelper& xml, XmlNode node) override;
    HRESULT LoadXml(CXMLHelper& xml, XmlNode node) override;
    T value{};
};

// User name and password of a logon ("User", "Psw").
class CTdnCmdParamLogon : public CTdnCmdParam {
public:
    HRESULT SaveXml(CXMLHelper& xml, XmlNode node) override;
    HRESULT LoadXml(CXMLHelper& xml, XmlNode node) override;
    QString user;
    QString password;
};

// A rectangle of the calibration picture filled with one colour; "color" is
// written "0x%08X".
class CTdnCmdShowColor : public CTdnCmdParam {
public:
    HRESULT SaveXml(CXMLHelper& xml, XmlNode node) override;
    HRESULT LoadXml(CXMLHelper& xml, XmlNode node) override;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t color = 0;
};

// The rectangle of the calibration picture the logo is drawn into.
class CTdnCmdShowLogo : public CTdnCmdParam {
public:
    HRESULT SaveXml(CXMLHelper& xml, XmlNode node) override;
    HRESULT LoadXml(CXMLHelper& xml, XmlNode node) override;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// A new place and size for one screen output window.
class CTdnCmdChangeScrnSize : public CTdnCmdParam {
public:
    HRESULT SaveXml(CXMLHelper& xml, XmlNode node) override;
    HRESULT LoadXml(CXMLHelper& xml, XmlNode node) override;
    int32_t x = 0, y = 0, width = 0, height = 0, scrnIndex = 0;
};

class CTdnCommand {
public:
    CTdnCommand() = default;
    explicit CTdnCommand(const QString& type) : m_type(type) {}

    QString GetType() const { return m_type; }
    void SetType(const QString& type) { m_type = type; }
    // The parameter object, owned by the command; may be null.
    CTdnCmdParam* GetParam() const { return m_param.get(); }
    void SetParam(std::unique_ptr<CTdnCmdParam> param) { m_param = std::move(param); }

    // Builds the document and saves it; the first failing status, else 0.
    HRESULT SaveXmlFile(const QString& path) const;
    // The same document as text.
    HRESULT GetXmlString(QString* text) const;
    // Parses text; a text that does not parse leaves the command unchanged.
    HRESULT LoadXmlString(const QString& text);
    // Reads a command from a "TdnCommand" element: a missing "Type" leaves
    // type and parameter as they were; the parameter kind follows the type
    // text exactly (case counts); unknown names get no parameter.
    HRESULT ReadXml(CXMLHelper& xml, XmlNode node);

private:
    HRESULT Build(CXMLHelper& xml) const;

    QString m_type;
    std::unique_ptr<CTdnCmdParam> m_param;
};
