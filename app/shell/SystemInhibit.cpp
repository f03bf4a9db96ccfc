/*
 * Keeps the machine awake while a SystemInhibit object lives, and can ask logind to restart it or
 * power it off. The constructor tries the session's screen saver, logind and X11 DPMS one after
 * the other, and each leaves its own mark in a member when it succeeds. The destructor reads these
 * marks and takes back just what was obtained.
 */
#include "SystemInhibit.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QLoggingCategory>

// Xlib's macros (Bool, Status, ...) clash with Qt's names: after Qt.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace lt::shell {
namespace {

Q_LOGGING_CATEGORY(lcSystemPower, "lt.shell.power", QtWarningMsg)

Display* X11Display() {
    // The native interface is null when Qt runs on another platform than X11, such as Wayland;
    // callers then skip the DPMS part.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

HRESULT RequestSystemPower(bool reboot) {
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) return E_FAIL;
    // No introspection first: a bus without logind answers at once.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        reboot ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
    call << false;  // not interactive: nobody is there to answer a prompt
    // The calling thread waits here for up to 5 seconds. An error or a timeout comes back as
    // another message type than a reply and ends in E_FAIL.
    const QDBusMessage reply = system.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage) return S_OK;
    qCWarning(lcSystemPower) << (reboot ? "reboot" : "power-off") << "refused:" << reply.errorName()
                             << reply.errorMessage();
    return E_FAIL;
}

SystemInhibit::SystemInhibit() {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), session);
        if (saver.isValid()) {
            QDBusReply<uint32_t> r = saver.call(QStringLiteral("Inhibit"), QStringLiteral("Lumentide"),
                                                QStringLiteral("Playing to the LED wall"));
            // The cookie is the only handle for taking the inhibit back. It stays 0, which stands
            // for none, when the call fails.
            if (r.isValid()) m_cookie = r.value();
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        QDBusInterface logind(QStringLiteral("org.freedesktop.login1"),
                              QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), system);
        if (logind.isValid()) {
            QDBusReply<QDBusUnixFileDescriptor> r = logind.call(
                QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("Lumentide"),
                QStringLiteral("Playing to the LED wall"), QStringLiteral("block"));
            // logind holds the lock for as long as a copy of this descriptor is open. The reply
            // closes its own copy when it goes out of scope, so without dup the inhibitor would
            // end right here.
            if (r.isValid() && r.value().isValid()) m_sleepFd = ::dup(r.value().fileDescriptor());
        }
    }
    if (Display* d = X11Display()) {
        int event = 0, error = 0;
        if (DPMSQueryExtension(d, &event, &error) && DPMSCapable(d)) {
            CARD16 level = 0;
            BOOL on = False;
            // DPMS is touched only when it is on, and m_dpmsWasOn records that. A user who had
            // switched it off does not find it on afterwards.
            if (DPMSInfo(d, &level, &on) && on) {
                m_dpmsWasOn = true;
                DPMSDisable(d);
                // DPMSDisable waits for no answer, so the request could sit in Xlib's buffer; the
                // flush sends it now.
                XFlush(d);
            }
        }
    }
}

SystemInhibit::~SystemInhibit() {
    if (m_cookie != 0) {
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
        // This goes over the same shared session connection that asked for the inhibit, with the
        // cookie it was given.
        if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), m_cookie);
    }
    // Closing the last copy of the descriptor is what releases the logind lock; there is no call
    // for it.
    if (m_sleepFd >= 0) ::close(m_sleepFd);
    if (m_dpmsWasOn)
        if (Display* d = X11Display()) {
            DPMSEnable(d);
            XFlush(d);
        }
}

}  // namespace lt::shell
