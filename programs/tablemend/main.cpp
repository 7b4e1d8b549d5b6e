// tablemend: repairs a damaged Gigwright database. With no file it asks for one; with a file it
// opens on it; with "true" after the file (as Gigwright's error handler starts it) the repair
// begins at once. --batch repairs without a window and prints the report.

#include "core/dialogs.h"
#include "programs/tablemend/tablemendrun.h"
#include "programs/tablemend/tablemendwindow.h"
#include "shell/qtdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace gw::tablemend;

static int runBatch(const QString& file)
{
    QTextStream out(stdout);
    const gw::SalvageReport report = repair(file, false);
    for (const QString& line : report.text())
        out << line << '\n';
    out.flush();
    return exitStatus(report);
}

int main(int argc, char** argv)
{
    // Read the command line before any window system is needed, so --batch runs anywhere.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Command command = parseCommand(arguments);
    if (command.mode == Command::Mode::Usage) {
        std::fprintf(stderr, "%s\n%s", qPrintable(command.problem), qPrintable(usageText()));
        return 2;
    }
    if (command.mode == Command::Mode::Batch) {
        QCoreApplication app(argc, argv);
        return runBatch(command.file);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tablemend"));
    gw::setDialogs(std::make_unique<gw::QtDialogs>());
    TablemendWindow window;
    window.setFromProgram(command.fromProgram);
    if (!command.file.isEmpty())
        window.setFile(command.file);
    window.show();
    if (command.fromProgram)
        window.startRepair();
    const int code = app.exec();
    gw::setDialogs(nullptr);
    // The error handler reads the exit status: 0 only when a sound database is in place.
    return command.fromProgram ? window.exitStatus() : code;
}
