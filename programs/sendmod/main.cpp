// sendmod: Gigwright's e-mail program. "--run frmsendnew" opens the compose window with the
// attachment and subject given; "--run frmsendsetup" the mail settings. It runs in Gigwright's
// working folder, where its settings and address book live, and ends when its window closes.

#include "core/dialogs.h"
#include "programs/sendmod/commandline.h"
#include "programs/sendmod/composewindow.h"
#include "programs/sendmod/setupwindow.h"
#include "shell/qtdialogs.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sendmod"));
    gw::setDialogs(std::make_unique<gw::QtDialogs>());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const gw::sendmod::Command command = gw::sendmod::parseCommand(arguments);
    if (!command.ok()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(command.problem), qPrintable(gw::sendmod::usageText()));
        gw::messagebox(command.problem, QStringLiteral("E-mail"), gw::MsgIcon::Stop);
        gw::setDialogs(nullptr);
        return 2;
    }
    int code = 0;
    if (command.run == QLatin1String("frmsendsetup")) {
        gw::sendmod::SetupWindow window;
        code = window.exec() == QDialog::Accepted ? 0 : 1;
    } else {
        gw::sendmod::ComposeWindow window(command.attachment, command.subject, command.addressBook);
        code = window.exec() == QDialog::Accepted ? 0 : 1;
    }
    gw::setDialogs(nullptr);
    return code;
}
