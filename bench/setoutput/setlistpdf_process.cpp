// Prints one set list to PDF as the program does and ends: the work of the PDF button, as a
// process of its own. Arguments: the benchmark folder and the set list's key. Writes the PDF's
// path to standard output; exit status 0 when the PDF was written.

#include "marathonset.h"

#include "core/globals.h"
#include "setlists/printset.h"
#include "store/shellexec.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QUrl>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QString error;
    if (!gwbench::openPrepared(args[1], &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    // The viewer the PDF would open in: the written file is reported instead.
    QString written;
    gw::setShellBackend({[&written](const QUrl& url) {
                             written = url.toLocalFile();
                             return true;
                         },
                         [](const QString&, const QStringList&, const QString&) { return true; }});
    gw::Workspace ws(QStringLiteral("printset"));
    gw::PrintSetChoices choices;
    choices.plRandomFilename = true;
    gw::printset(ws, args[2].toLongLong(), true, choices);
    QTextStream(stdout) << written << '\n';
    return !written.isEmpty() && QFile::exists(written) ? 0 : 1;
}
