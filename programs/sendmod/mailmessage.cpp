/*
 * Checks a mail message and turns it into the bytes that go to the server. problemOf gives the
 * first reason a message can't go, recipients collects the addresses to deliver to, and render
 * builds the headers and MIME parts. render makes no checks of its own, so problemOf has to come
 * back empty first. Non-ASCII names and subjects pass through encodeHeaderText, and body and
 * attachment through base64Lines. No state is kept between calls.
 */
#include "programs/sendmod/mailmessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace gw::sendmod {

namespace {

// True for characters from space to tilde only, so a tab, CR or LF counts as not plain, and empty
// text counts as plain. The header helpers rely on this when they put text into a line unencoded.
bool plainAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// The result is hex, twice as long as asked for: 12 bytes give 24 characters.
QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

QByteArray addressHeader(const QList<Address>& list)
{
    QByteArray out;
    // Each address after the first starts a new line with a leading space, which marks it as a
    // continuation of the same header.
    for (const Address& a : list) {
        if (!out.isEmpty())
            out += ",\r\n ";
        if (!a.name.isEmpty()) {
            static const QRegularExpression atomText(QStringLiteral("^[A-Za-z0-9 !#$%&'*+/=?^_`{|}~-]+$"));
            // A name takes the simplest form that holds it: Anna Berg goes bare, "Berg, Anna"
            // needs quotes for its comma, and a name with an umlaut becomes encoded words.
            if (atomText.match(a.name).hasMatch())
                out += a.name.toLatin1() + ' ';
            else if (plainAscii(a.name))
                out += '"' + QString(a.name).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\"")).toLatin1() + "\" ";
            else
                out += encodeHeaderText(a.name) + ' ';
            out += '<' + a.address.toLatin1() + '>';
        } else {
            out += a.address.toLatin1();
        }
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for a CR LF after each full line plus one for a short last line: 100 bytes encode to
    // 136 characters, sent as lines of 76 and 60, 140 bytes in all.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray rfc5322Date(const QDateTime& when)
{
    // Day and month names must be English whatever the user's language, hence the C locale.
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(when, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// A file name parameter: plain names as they are, others in the extended parameter form.
QByteArray fileNameParameter(const QString& name, const char* parameter)
{
    // Quotes and backslashes would need escaping inside the quoted form, so such names take the
    // percent-encoded one too: Müller.pdf becomes filename*=UTF-8''M%C3%BCller.pdf.
    if (plainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return QByteArray(parameter) + "=\"" + name.toLatin1() + '"';
    return QByteArray(parameter) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

} // namespace

QByteArray encodeHeaderText(const QString& text)
{
    if (plainAscii(text))
        return text.toLatin1();
    // Encoded words of at most 75 characters, each holding whole characters.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Readers drop the white space between neighbouring encoded words, so the fold adds no
        // space to the decoded text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        QString one = text.mid(i, 1);
        // A surrogate pair is taken as one character and i steps over its second half; split, the
        // halves could not be encoded as UTF-8.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            one = text.mid(i++, 2);
        const QByteArray bytes = one.toUtf8();
        // Tests the base64 length before adding: 12 of the 75 characters are the wrapping, leaving
        // 63. With 45 bytes the text takes 60 and fits; 46 would take 64, so the word is closed
        // first.
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > 75 - 12)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QString problemOf(const MailMessage& message)
{
    if (message.to.isEmpty() && message.cc.isEmpty() && message.bcc.isEmpty())
        return QStringLiteral("Say who the message is for: add an address in To, CC or BCC.");
    if (!validAddress(message.from.address))
        return QStringLiteral("The sender's address is not set or not valid. Set it in the mail settings.");
    for (const QString& text : {message.subject, message.from.name}) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
            return QStringLiteral("The subject and names must stay on one line.");
    }
    for (const QList<Address>* list : {&message.to, &message.cc, &message.bcc}) {
        for (const Address& a : *list) {
            if (!validAddress(a.address) || a.name.contains(QLatin1Char('\r')) || a.name.contains(QLatin1Char('\n')))
                return QStringLiteral("%1 is not a valid address.").arg(displayText(a));
        }
    }
    // isFile also refuses a folder.
    if (!message.attachment.isEmpty() && !QFileInfo(message.attachment).isFile())
        return QStringLiteral("The attachment %1 is not there.").arg(message.attachment);
    return {};
}

QStringList recipients(const MailMessage& message)
{
    QStringList all;
    QSet<QString> seen;
    for (const QList<Address>* list : {&message.to, &message.cc, &message.bcc}) {
        for (const Address& a : *list) {
            if (!seen.contains(a.address.toLower())) {
                seen.insert(a.address.toLower());
                all.append(a.address);
            }
        }
    }
    return all;
}

QByteArray render(const MailMessage& message)
{
    // Both parts are sent as base64, which has no underscore, so the boundary can't turn up inside
    // their contents.
    const QByteArray boundary = "=_gigwright_" + randomToken(12);
    const QString host = message.from.address.mid(message.from.address.lastIndexOf(QLatin1Char('@')) + 1);
    QByteArray out;
    out += "From: " + addressHeader({message.from}) + "\r\n";
    // Empty To and Cc lists get no header line. Bcc is left out on purpose, as a header would show
    // those recipients to everyone.
    if (!message.to.isEmpty())
        out += "To: " + addressHeader(message.to) + "\r\n";
    if (!message.cc.isEmpty())
        out += "Cc: " + addressHeader(message.cc) + "\r\n";
    // A line break can never reach a header: what could hold one was refused before.
    QString subject = message.subject;
    subject.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "Subject: " + encodeHeaderText(subject) + "\r\n";
    out += "Date: " + rfc5322Date(message.date) + "\r\n";
    out += "Message-ID: <" + randomToken(16) + '@' + host.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "This is a message in MIME format.\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString body = message.body;
    // Existing CR LF pairs are reduced to LF first; otherwise the second replacement would turn
    // them into CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out += base64Lines(body.toUtf8());
    if (!message.attachment.isEmpty()) {
        QFile file(message.attachment);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QString name = QFileInfo(message.attachment).fileName();
        // The type is judged by the file name alone, not by the contents.
        const bool pdf = name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        out += "--" + boundary + "\r\n";
        out += QByteArray("Content-Type: ") + (pdf ? "application/pdf" : "application/octet-stream") + "; "
               + fileNameParameter(name, "name") + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter(name, "filename") + "\r\n\r\n";
        out += base64Lines(bytes);
    }
    // The two trailing dashes mark the end of the last part. A boundary must begin a line, which
    // holds because base64Lines ends each line with CR LF, and for empty data the blank line after
    // the part's headers does it.
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace gw::sendmod
