// The viewer's own failures. They never leave WallLink: whoever catches one
// shows it (a box through the host's prompter) on its own thread.
#pragma once

#include <QString>

namespace walllink {

class Exception {
public:
    explicit Exception(QString text = {}) : m_text(std::move(text)) {}
    virtual ~Exception() = default;
    virtual void Show() const {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

// Ends what it interrupts without telling the operator.
class QuietException : public Exception {
public:
    using Exception::Exception;
};

class WarningException : public Exception {
public:
    using Exception::Exception;
    void Show() const override;
};

class ErrorException : public Exception {
public:
    using Exception::Exception;
    void Show() const override;
};

class AuthException : public WarningException {
public:
    using WarningException::WarningException;
    void Show() const override;
};

}  // namespace walllink
