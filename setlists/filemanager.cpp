/*
 * Tries the desktop's file manager through a replaceable function and falls back to opening the
 * containing folder when that returns false. ShellExec reports success with a result above 32.
 */
#include "setlists/filemanager.h"

#include "store/shellexec.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace gw {

namespace {

bool showItemsOverDBus(const QUrl& item)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{item.toString()} << QString();
    // Blocks the caller for at most 5000 ms. An error or a timeout comes back as another message
    // type, which leads to the folder instead.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

ShowItemsCall& showItems()
{
    static ShowItemsCall call = showItemsOverDBus;
    return call;
}

} // namespace

ShowItemsCall setShowItemsCall(ShowItemsCall call)
{
    // The old function is returned so that a test can put it back.
    ShowItemsCall old = showItems();
    showItems() = call ? std::move(call) : ShowItemsCall(showItemsOverDBus);
    return old;
}

bool showinfilemanager(const QString& path)
{
    const QFileInfo info(path);
    if (showItems()(QUrl::fromLocalFile(info.absoluteFilePath())))
        return true;
    // No file manager took it: the folder that holds the item, opened as any folder is.
    return ShellExec(info.absolutePath()) > 32;
}

} // namespace gw
