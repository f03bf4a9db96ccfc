// What the XML helper and the stream writer share, so that a document built
// node by node and one written as it is made hold the same text.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lt/compat.h"
#include "lt/guid.h"

namespace zk4xml {

// A name that makes well-formed output: pugixml writes whatever it is given.
bool IsXmlName(const char* name);

// The value forms of CXMLHelper's header.
std::string Format(const QString& v);
std::string Format(int32_t v);
std::string Format(bool v);
std::string Format(double v);
std::string Format(float v);
std::string Format(int64_t v);
std::string Format(const GUID& v);
std::string FormatWord(uint32_t v, int form);
// False for a time that is no date: nothing is written then.
bool Format(const FILETIME& v, std::string& out);

// A line end and depth tabs (2 + depth characters); scratch holds it past
// the depths kept ready.
const char* Indent(size_t depth, std::string& scratch);

}  // namespace zk4xml
