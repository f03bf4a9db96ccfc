// Collects the messages of one logging category while it lives, from every
// thread, and passes the rest on to the handler that was in place.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <cstring>
#include <mutex>

namespace lt::test {

class CLogCapture {
public:
    explicit CLogCapture(const char* category) : m_category(category) {
        std::lock_guard<std::mutex> g(Lock());
        Current() = this;
        m_previous = qInstallMessageHandler(&Handle);
    }
    ~CLogCapture() {
        std::lock_guard<std::mutex> g(Lock());
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The warnings (and worse) of the category so far.
    QStringList Warnings() const {
        std::lock_guard<std::mutex> g(Lock());
        return m_warnings;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static CLogCapture*& Current() {
        static CLogCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard<std::mutex> g(Lock());
            CLogCapture* self = Current();
            if (!self) return;
            if (context.category && std::strcmp(context.category, self->m_category) == 0) {
                if (type != QtDebugMsg && type != QtInfoMsg) self->m_warnings << text;
                return;
            }
            previous = self->m_previous;
        }
        if (previous) previous(type, context, text);
    }

    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_warnings;
};

}  // namespace lt::test
