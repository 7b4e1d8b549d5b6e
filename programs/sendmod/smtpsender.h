#pragma once
// Sending a message through the user's mail server with libcurl's SMTP, and saying what went
// wrong in words a musician understands.

#include "programs/sendmod/mailmessage.h"
#include "programs/sendmod/mailsettings.h"

#include <QString>

#include <atomic>
#include <functional>

namespace gw::sendmod {

struct SendResult {
    enum class Failure { None, Login, Unreachable, Recipient, Security, Other, Cancelled };
    Failure failure = Failure::None;
    QString message;        // for the user
    QString serverAnswer;   // what the server said last, for the curious
    bool ok() const { return failure == Failure::None; }
};

// progress(sent, total) as the message goes out.
using SendProgress = std::function<void(qint64 sent, qint64 total)>;

SendResult sendMessage(const MailSettings& settings, const QString& password, const MailMessage& message,
                       const SendProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

} // namespace gw::sendmod
