/*
 * Reads the program's arguments as name and value pairs and refuses the whole command line at the
 * first mistake. Pairs may come in any order, so the rules about which ones belong together are
 * checked after the loop. A refused command keeps the values read before the mistake, so callers
 * must test ok() before they use it.
 */
#include "programs/sendmod/commandline.h"

#include <QSet>

namespace gw::sendmod {

Command parseCommand(const QStringList& arguments)
{
    Command command;
    QSet<QString> seen;
    // Sets the reason and returns a copy of the command, so each check can refuse in one
    // statement.
    const auto refuse = [&](const QString& problem) {
        command.problem = problem;
        return command;
    };
    // Stepping by two keeps values from being read as names: "--subject --run" makes "--run" the
    // subject.
    for (int i = 0; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        static const QStringList known = {QStringLiteral("--run"), QStringLiteral("--attachment"),
                                          QStringLiteral("--subject"), QStringLiteral("--address-book")};
        if (!known.contains(name))
            return refuse(QStringLiteral("Unknown argument: %1").arg(name));
        if (seen.contains(name))
            return refuse(QStringLiteral("%1 is given more than once.").arg(name));
        seen.insert(name);
        // The argument after a name is its value, whatever it looks like.
        if (i + 1 >= arguments.size())
            return refuse(QStringLiteral("%1 needs a value.").arg(name));
        const QString& value = arguments.at(i + 1);
        if (name == QLatin1String("--run")) {
            if (value != QLatin1String("frmsendnew") && value != QLatin1String("frmsendsetup"))
                return refuse(QStringLiteral("--run takes frmsendnew or frmsendsetup, not %1.").arg(value));
            command.run = value;
        } else if (name == QLatin1String("--attachment")) {
            // An empty path is refused because an empty attachment in the command means that none
            // was given.
            if (value.isEmpty())
                return refuse(QStringLiteral("--attachment needs a value."));
            command.attachment = value;
        } else if (name == QLatin1String("--subject")) {
            command.subject = value;
        } else {
            if (value != QLatin1String("true") && value != QLatin1String("false"))
                return refuse(QStringLiteral("--address-book takes true or false, not %1.").arg(value));
            command.addressBook = value == QLatin1String("true");
        }
    }
    if (command.run.isEmpty())
        return refuse(QStringLiteral("--run is missing: say which window to open."));
    // The set already holds --run itself, so a size above 1 means another argument came with it.
    if (command.run == QLatin1String("frmsendsetup") && seen.size() > 1)
        return refuse(QStringLiteral("The mail settings window takes no other arguments."));
    // Apart from --run, an argument left out is not refused here: its field keeps its default, an
    // empty text or false.
    return command;
}

QString usageText()
{
    return QStringLiteral("Usage: sendmod --run frmsendnew [--attachment PATH] --subject TEXT --address-book true|false\n"
                          "       sendmod --run frmsendsetup\n");
}

} // namespace gw::sendmod
