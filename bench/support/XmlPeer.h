// What pugixml alone costs for the work the file layers do on top of it:
// the peers the load and save benchmarks are measured against.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace lt::bench {

// The parse flags the XML helper loads files with (whitespace kept, line
// ends as read).
unsigned HelperParseFlags();

// The document written as the helper's save writes a file, with the atomic
// writer's flushes: to a temporary file beside path, flushed to disk,
// renamed over path, then the folder flushed. False on failure.
bool WriteXmlDurably(const pugi::xml_document& doc, const std::string& path);

}  // namespace lt::bench
