#pragma once
// The command line Gigwright starts the e-mail program with (docs/sendmod.md): every value is the
// argument after its name, taken exactly as it stands.

#include <QString>
#include <QStringList>

namespace gw::sendmod {

struct Command {
    QString run;             // "frmsendnew" or "frmsendsetup"
    QString attachment;      // "" when none was given
    QString subject;
    bool addressBook = false;
    QString problem;         // why the command line was refused ("" when it was not)

    bool ok() const { return problem.isEmpty(); }
};

Command parseCommand(const QStringList& arguments);
QString usageText();

} // namespace gw::sendmod
