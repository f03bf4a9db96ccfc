/*
 * Builds a set of pugixml parse flags, and saves a document by serialising it whole into memory
 * before one write to a temporary file that is renamed over the target.
 */
#include "XmlPeer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace lt::bench {

unsigned HelperParseFlags() {
    // parse_default includes parse_eol, so it is masked out after the others are joined.
    return (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
            pugi::parse_doctype | pugi::parse_ws_pcdata) &
           ~pugi::parse_eol;
}

namespace {
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};
}  // namespace

bool WriteXmlDurably(const pugi::xml_document& doc, const std::string& path) {
    StringWriter w;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        w.text += "\r\n";
    }
    const std::string temp = path + ".peer-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, w.text.data(), w.text.size()) == ssize_t(w.text.size());
    ok = ok && ::fsync(fd) == 0;
    // Closes even after a failed write or flush; with ok on the left the descriptor would leak.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    // "a/b.xml" gives "a/"; a bare "b.xml" gives npos + 1 = 0, an empty folder, opened as ".".
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

}  // namespace lt::bench
