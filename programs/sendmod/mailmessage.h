#pragma once
// A mail message as it goes to the server: headers (From, To, Cc, Subject, Date, Message-ID),
// a text body and the attachment, in MIME. Names and subjects in any script are encoded so that
// every line of the message is plain ASCII; nothing from the values can start a header or add a
// recipient of its own.

#include "programs/sendmod/addresses.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace gw::sendmod {

struct MailMessage {
    Address from;
    QList<Address> to, cc, bcc;  // bcc goes to the server as recipients only, never into a header
    QString subject;
    QString body;
    QString attachment;          // a file path ("" for none)
    QDateTime date = QDateTime::currentDateTime();
};

// Why the message cannot be sent as it stands ("" when it can): no recipient, a line break in the
// subject, a missing attachment...
QString problemOf(const MailMessage& message);

// Every recipient's address, To, Cc and Bcc, each once.
QStringList recipients(const MailMessage& message);

// The message's bytes (CR LF line ends). The boundary and Message-ID are made fresh each time.
QByteArray render(const MailMessage& message);

// An encoded word of the header syntax for text that is not plain ASCII ("=?UTF-8?B?...?="),
// folded into words of at most 75 characters; plain text as it is.
QByteArray encodeHeaderText(const QString& text);

} // namespace gw::sendmod
