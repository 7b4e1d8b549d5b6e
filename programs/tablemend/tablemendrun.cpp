/*
 * Reads the repair program's command line, decides whether a database file may be repaired, and
 * runs the repair. A file is refused when the settings that belong to its data folder place the
 * library on a server, or when the folder's lock is not granted. usePermission only asks, while
 * repair checks again and holds the lock as it works. The salvage itself is done by
 * salvageDatabase.
 */
#include "programs/tablemend/tablemendrun.h"

#include "shell/inifile.h"
#include "store/connection/databasesetting.h"
#include "store/connection/uselock.h"

#include <QDir>
#include <QFileInfo>

namespace gw::tablemend {

Command parseCommand(const QStringList& arguments)
{
    Command command;
    QStringList args = arguments;
    // --batch counts only as the first word; after a file name it is an unknown argument.
    if (!args.isEmpty() && args.first() == QLatin1String("--batch")) {
        command.mode = Command::Mode::Batch;
        args.removeFirst();
        if (args.size() != 1) {
            command.mode = Command::Mode::Usage;
            command.problem = args.isEmpty() ? QStringLiteral("--batch needs the database file.")
                                             : QStringLiteral("--batch takes one database file.");
            return command;
        }
        command.file = args.first();
        return command;
    }
    // A path with spaces and no quotes arrives as several words: three or more are refused here,
    // and two are refused below unless the second is "true".
    if (args.size() > 2 || (!args.isEmpty() && args.first().startsWith(QLatin1String("--")))) {
        command.mode = Command::Mode::Usage;
        command.problem = QStringLiteral("Unknown arguments: %1").arg(args.join(QLatin1Char(' ')));
        return command;
    }
    if (!args.isEmpty())
        command.file = args.first();
    if (args.size() == 2) {
        if (args.at(1).compare(QLatin1String("true"), Qt::CaseInsensitive) != 0) {
            command.mode = Command::Mode::Usage;
            command.problem = QStringLiteral("Unknown arguments: %1").arg(args.join(QLatin1Char(' ')));
            return command;
        }
        command.fromProgram = true;
    }
    return command;
}

QString usageText()
{
    return QStringLiteral("Usage: tablemend [DATABASE [true]]\n"
                          "       tablemend --batch DATABASE\n"
                          "Repairs a damaged Gigwright database: every row that can still be read is saved into a\n"
                          "new file, which takes the damaged file's place; the damaged file is kept beside it.\n");
}

namespace {

// Gives a path a form that can be compared as text, with links resolved so that two ways to one
// folder match. canonicalFilePath is empty for a path that does not exist, and then the cleaned
// absolute path stands in.
QString samePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The DATABASE setting of the settings file whose data folder holds the file; "" without one.
QString databaseSettingFor(const QString& file)
{
    const QString dataFolder = samePath(QFileInfo(file).absolutePath());
    // Tried in this order: the working folder, the folder above the data folder, the data folder
    // itself. The first settings file that points to this data folder decides.
    const QStringList candidates = {QDir::currentPath(), QFileInfo(dataFolder).absolutePath(), dataFolder};
    for (const QString& folder : candidates) {
        const QString settings = ini::findOnDisk(QDir(folder).filePath(QStringLiteral("GIGWRIGHT.INI")));
        QString text;
        ini::Charset charset = ini::Charset::Utf8;
        if (settings.isEmpty() || !ini::readText(settings, &text, &charset))
            continue;
        QString data = ini::readValue(text, databaseSettingSection(), QStringLiteral("DATAPATH"));
        // A relative path counts from the settings file's folder. With no DATAPATH, a settings
        // file in /gigs means /gigs/Data, so it belongs to a database in that folder and to no
        // other.
        data = data.isEmpty() ? QStringLiteral("Data") : QDir::fromNativeSeparators(data);
        if (samePath(QDir(QFileInfo(settings).absolutePath()).absoluteFilePath(data)) == dataFolder)
            return ini::readValue(text, databaseSettingSection(), databaseSettingKey());
    }
    return {};
}

} // namespace

// Returns "" when the repair may go on. That includes a setting that cannot be parsed, so only one
// clearly naming a server stops the repair.
QString serverLibraryRefusal(const QString& file)
{
    DatabaseSetting setting;
    if (!parseDatabaseSetting(databaseSettingFor(file), &setting) || !setting.onServer())
        return {};
    return QStringLiteral("The library of this data folder is on a database server. The repair program mends only a "
                          "library in the file gigwright.db.");
}

QString usePermission(const QString& file, bool fromProgram)
{
    const QString server = serverLibraryRefusal(file);
    if (!server.isEmpty())
        return server;
    // A repair started by Gigwright asks for no lock, here or in repair.
    if (fromProgram)
        return {};
    // The lock object lasts only until this function returns, so a granted answer holds for the
    // moment of asking. repair therefore takes a lock of its own.
    ExclusiveUse use(nullptr, useLockPath(QFileInfo(file).absolutePath()));
    if (use.granted())
        return {};
    return QStringLiteral("Another copy of Gigwright is using this data folder. "
                          "Close every copy of Gigwright and try again.");
}

SalvageReport repair(const QString& file, bool fromProgram, const SalvageProgress& progress)
{
    const QString server = serverLibraryRefusal(file);
    if (!server.isEmpty()) {
        SalvageReport refused;
        refused.error = server;
        return refused;
    }
    if (!fromProgram) {
        // Held for the whole repair, so nobody opens the database while it is replaced.
        ExclusiveUse use(nullptr, useLockPath(QFileInfo(file).absolutePath()));
        if (!use.granted()) {
            SalvageReport refused;
            refused.error = usePermission(file, false);
            return refused;
        }
        // This call must stay inside the block, because use ends with it.
        return salvageDatabase(file, progress);
    }
    return salvageDatabase(file, progress);
}

// For scripts and the program that started the repair: 1 only for a failed one, and 0 for any
// other outcome. main keeps 2 for a wrong command line.
int exitStatus(const SalvageReport& report)
{
    return report.outcome == SalvageReport::Outcome::Failed ? 1 : 0;
}

} // namespace gw::tablemend
