/*
 * Asks the desktop to reveal a file through one of two first attempts, an installed function or a
 * blocking D-Bus call, and falls back to ShellExec on the containing folder when that attempt
 * returns false.
 */
#include "libs/showinfolder.h"

#include "store/shellexec.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QUrl>

namespace gw {

namespace {

bool showOverDBus(const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString()} << QString();
    // Blocks the caller for at most 5000 ms; an error or a timeout comes back as another message
    // type and counts as not shown.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

FileManagerShow& installed()
{
    static FileManagerShow show;
    return show;
}

} // namespace

FileManagerShow setFileManagerShow(FileManagerShow show)
{
    FileManagerShow previous = std::move(installed());
    // A moved-from std::function has an unspecified state, so this assignment gives the slot a
    // definite value again.
    installed() = std::move(show);
    return previous;
}

bool showinfolder(const QString& file)
{
    const bool shown = installed() ? installed()(file) : showOverDBus(file);
    if (shown)
        return true;
    // A result of 33 or more counts as opened, 32 or less as failed.
    return ShellExec(QFileInfo(file).absolutePath()) > 32;
}

} // namespace gw
