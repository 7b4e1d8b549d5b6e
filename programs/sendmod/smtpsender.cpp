/*
 * Sends one mail message over SMTP with libcurl and turns a failure into a text for the user.
 * sendMessage first refuses what cannot be sent, then sets up a handle and runs the transfer on
 * the calling thread. While it runs, libcurl calls readMessage for the next bytes and onTransfer
 * to learn whether to stop. When it fails, explain sorts the curl code, the server's reply number
 * and the error text into one kind of failure.
 */
#include "programs/sendmod/smtpsender.h"

#include <curl/curl.h>

#include <cstring>

namespace gw::sendmod {

namespace {

// The state readMessage keeps between its calls. offset counts the bytes already handed over and
// never passes the size of data.
struct Upload {
    QByteArray data;
    qint64 offset = 0;
    const SendProgress* progress = nullptr;
};

// Hands over as much as fits: a message of 40000 bytes with room for 16384 goes out as 16384,
// 16384 and 7232. After that it returns 0, which tells libcurl that the upload is at its end.
size_t readMessage(char* buffer, size_t size, size_t count, void* state)
{
    auto* up = static_cast<Upload*>(state);
    const qint64 room = qint64(size * count);
    const qint64 left = up->data.size() - up->offset;
    const qint64 n = qMin(room, left);
    if (n > 0) {
        std::memcpy(buffer, up->data.constData() + up->offset, size_t(n));
        up->offset += n;
    }
    // The pointer may be set while the function behind it is empty, as with sendMessage's default
    // argument, and calling an empty std::function throws.
    if (up->progress && *up->progress)
        (*up->progress)(up->offset, up->data.size());
    return size_t(n);
}

// Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which explain reports as
// Cancelled. The flag is atomic so that another thread can set it during the transfer; without a
// flag the transfer just goes on.
int onTransfer(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(state);
    return cancel && cancel->load() ? 1 : 0;
}

// Frees the handle and the recipient list on every way out of sendMessage; both calls accept null.
// It must not be copied, or both would be freed twice.
struct Curl {
    CURL* handle = curl_easy_init();
    curl_slist* recipients = nullptr;
    ~Curl()
    {
        curl_slist_free_all(recipients);
        curl_easy_cleanup(handle);
    }
};

QByteArray angle(const QString& address)
{
    return '<' + address.toUtf8() + '>';
}

// The curl code decides first, because it is clear for login, connection, TLS and cancelling. Only
// the codes left over are sorted by the server's reply.
SendResult explain(CURLcode code, long response, const QString& detail, const MailSettings& settings)
{
    SendResult r;
    r.serverAnswer = detail;
    const QString server = QStringLiteral("%1:%2").arg(settings.server).arg(settings.port);
    switch (code) {
    case CURLE_LOGIN_DENIED:
        r.failure = SendResult::Failure::Login;
        r.message = QStringLiteral("The mail server did not accept the user name or password. Check them in the mail settings.");
        return r;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        r.failure = SendResult::Failure::Unreachable;
        r.message = QStringLiteral("The mail server %1 could not be reached. Check the server name and port, "
                                   "and that this computer is online.").arg(server);
        return r;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        r.failure = SendResult::Failure::Security;
        r.message = QStringLiteral("A secure connection to the mail server %1 could not be made. "
                                   "Check the security setting in the mail settings.").arg(server);
        return r;
    case CURLE_ABORTED_BY_CALLBACK:
        r.failure = SendResult::Failure::Cancelled;
        r.message = QStringLiteral("Sending was cancelled.");
        return r;
    default:
        break;
    }
    // A reply of 550 counts as a refused recipient even when the error text does not mention RCPT.
    // A response of 0, when the server gave none, matches neither this range nor the login numbers
    // below.
    if (detail.contains(QLatin1String("RCPT")) || (response >= 550 && response <= 553)) {
        r.failure = SendResult::Failure::Recipient;
        r.message = QStringLiteral("The mail server refused a recipient. Check the addresses in To, CC and BCC.");
        return r;
    }
    if (response == 535 || response == 534) {
        r.failure = SendResult::Failure::Login;
        r.message = QStringLiteral("The mail server did not accept the user name or password. Check them in the mail settings.");
        return r;
    }
    r.failure = SendResult::Failure::Other;
    r.message = QStringLiteral("The message could not be sent: %1").arg(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail);
    return r;
}

} // namespace

SendResult sendMessage(const MailSettings& settings, const QString& password, const MailMessage& message,
                       const SendProgress& progress, const std::atomic<bool>* cancel)
{
    SendResult result;
    const QString problem = problemOf(message);
    if (!problem.isEmpty()) {
        result.failure = SendResult::Failure::Other;
        result.message = problem;
        return result;
    }
    if (settings.server.trimmed().isEmpty()) {
        result.failure = SendResult::Failure::Unreachable;
        result.message = QStringLiteral("No mail server is set. Set it in the mail settings.");
        return result;
    }
    // A static local is set up only once, even when several threads send, and it comes before the
    // first handle is made.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
    Curl curl;
    if (!curl.handle) {
        result.failure = SendResult::Failure::Other;
        result.message = QStringLiteral("The mail library could not start.");
        return result;
    }
    Upload upload{render(message), 0, &progress};
    // smtps starts TLS as soon as it connects; smtp begins in plain text, and StartTls raises it
    // to TLS further down.
    const QByteArray scheme = settings.security == Security::Tls ? "smtps" : "smtp";
    const QByteArray url = scheme + "://" + settings.server.trimmed().toUtf8() + ':' + QByteArray::number(settings.port);
    // The name this computer gives itself in its greeting.
    const QByteArray from = angle(message.from.address);
    // These are the envelope's recipients, which decide where the message goes whatever its
    // headers say. This is how Bcc is served.
    for (const QString& r : recipients(message))
        curl.recipients = curl_slist_append(curl.recipients, angle(r).constData());
    char errors[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    // libcurl copies the strings it is given but not this list, which must therefore live until
    // the transfer is over.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, curl.recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 300L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // onTransfer is called only with this at 0; otherwise cancelling would have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onTransfer);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on in plain text.
    if (settings.security == Security::StartTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = settings.user.toUtf8();
    const QByteArray secret = password.toUtf8();
    // Without a user name no login is set up, and the password given is not used.
    if (!settings.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, secret.constData());
    }
    const CURLcode code = curl_easy_perform(h);
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    if (code == CURLE_OK)
        return result;
    return explain(code, response, QString::fromUtf8(errors).trimmed(), settings);
}

} // namespace gw::sendmod
