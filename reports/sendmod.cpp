#include "reports/sendmod.h"

#include "shell/gkmenucommands.h"

#include "core/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace gw {

QStringList sendmodArguments(const SendmodRequest& request)
{
    QStringList args{QStringLiteral("--run"), request.pcTempRun};
    // The settings window takes nothing else.
    if (request.pcTempRun == QLatin1String(kSendmodSetup))
        return args;
    if (!request.pcAttachment.isEmpty())
        args << QStringLiteral("--attachment") << request.pcAttachment;
    args << QStringLiteral("--subject") << request.pcSubject;
    args << QStringLiteral("--address-book")
         << (request.plAddressBook ? QStringLiteral("true") : QStringLiteral("false"));
    return args;
}

QString sendmodProgram()
{
    // Where every separate program is found: the working folder's copy, else the installed one.
    return findtool(QStringLiteral("sendmod"));
}

bool runSendmod(const QString& program, const SendmodRequest& request, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(sendmodArguments(request));
    // The e-mail program keeps its settings and address book in the working folder.
    process.setWorkingDirectory(g().progpath.isEmpty() ? QDir::currentPath() : g().progpath);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        *error = process.errorString();
        return false;
    }
    // The e-mail program's window is modal to this program: keep painting, take no input.
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(50))
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace gw
