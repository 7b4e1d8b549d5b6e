// safecopy: backs up and restores the data of the working folder it runs in. With no arguments
// it shows its window; --batch --backup FOLDER [--attachments] and --batch --restore ARCHIVE run
// without one (messages on standard error; exit status 0 only when the backup was written and
// checked, or the restore was done and checked).

#include "core/dialogs.h"
#include "programs/safecopy/safecopyjob.h"
#include "programs/safecopy/safecopywindow.h"
#include "shell/qtdialogs.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace gw::safecopy;

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

const char* kUsage = "Usage: safecopy\n"
                     "       safecopy --batch --backup FOLDER [--attachments]\n"
                     "       safecopy --batch --restore ARCHIVE\n"
                     "Run in Gigwright's working folder (the folder holding GIGWRIGHT.INI).\n";

int batch(const QStringList& args)
{
    const Places places = placesOf(QDir::currentPath());
    if (args.size() >= 2 && args.at(0) == QLatin1String("--backup")
        && (args.size() == 2 || (args.size() == 3 && args.at(2) == QLatin1String("--attachments")))) {
        const Result result = makeBackup(places, args.at(1), args.size() == 3);
        if (!result.ok) {
            say(result.error.isEmpty() ? QStringLiteral("The backup was cancelled.") : result.error);
            return 1;
        }
        say(QStringLiteral("The backup %1 was written and checked.").arg(QDir::toNativeSeparators(result.archive)));
        return 0;
    }
    if (args.size() == 2 && args.at(0) == QLatin1String("--restore")) {
        const Result result = restoreBackup(places, args.at(1));
        if (!result.ok) {
            say(result.error.isEmpty() ? QStringLiteral("The restore was cancelled.") : result.error);
            return 1;
        }
        say(QStringLiteral("The backup was restored. The data as it was before is in %1.")
                .arg(QDir::toNativeSeparators(result.keptCopy)));
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (!args.isEmpty() && args.first() == QLatin1String("--batch")) {
        QCoreApplication app(argc, argv);
        return batch(args.mid(1));
    }
    if (!args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("safecopy"));
    gw::setDialogs(std::make_unique<gw::QtDialogs>());
    SafecopyWindow window(placesOf(QDir::currentPath()));
    window.show();
    const int code = app.exec();
    gw::setDialogs(nullptr);
    return code;
}
