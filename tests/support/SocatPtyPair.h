// Two pseudo-terminals joined by socat: what one side writes the other reads,
// as over a null-modem cable. Started by the constructor, killed (by its own
// process id) by the destructor.
#pragma once

#include <sys/types.h>
#include <string>

namespace lt::test {

class CSocatPtyPair {
public:
    CSocatPtyPair();
    ~CSocatPtyPair();
    CSocatPtyPair(const CSocatPtyPair&) = delete;
    CSocatPtyPair& operator=(const CSocatPtyPair&) = delete;

    // False (with the reason) when socat is missing or did not come up.
    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    // The folder holding the two links; the host side is HostPath(), the
    // card side CardPath(). HostPattern() is a LUMENTIDE_COM_DEVICE template
    // that maps COM1 to the host side.
    const std::string& Folder() const { return m_folder; }
    std::string HostPath() const { return m_folder + "/tty0"; }
    std::string CardPath() const { return m_folder + "/card"; }
    std::string HostPattern() const { return m_folder + "/tty%d"; }

private:
    pid_t m_pid = -1;
    bool m_ok = false;
    std::string m_folder;
    std::string m_error;
};

}  // namespace lt::test
