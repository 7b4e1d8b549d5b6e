#pragma once
// Starting the e-mail program sendmod (a copy in the working folder wins over the one installed
// beside the program). What passes to it is
// described in docs/sendmod.md: every value is its own command-line argument, and no command
// shell ever sees them.

#include <QString>
#include <QStringList>

namespace gw {

// The compose window of the e-mail program, with an attachment.
inline constexpr const char* kSendmodCompose = "frmsendnew";
// Its settings window.
inline constexpr const char* kSendmodSetup = "frmsendsetup";

struct SendmodRequest {
    QString pcTempRun = QString::fromLatin1(kSendmodCompose);  // the window to open
    QString pcAttachment;   // the file to attach; "" for none
    QString pcSubject;
    bool plAddressBook = false;  // offer the To, CC and BCC address-book buttons
};

// The command-line arguments for a request.
QStringList sendmodArguments(const SendmodRequest& request);

// The e-mail program in the working folder (the program folder), whatever the case of its name,
// or else the one installed beside this program; "" when there is none.
QString sendmodProgram();

// Runs the e-mail program and waits until it ends, keeping the program's windows painted but
// taking no input meanwhile. False with the reason when it could not be started.
bool runSendmod(const QString& program, const SendmodRequest& request, QString* error);

} // namespace gw
