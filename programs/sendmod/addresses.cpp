/*
 * Turns typed address lists into checked name and address pairs, and such pairs back into text.
 * Parsing first splits the text at separators outside quotes and angle brackets, then separates
 * name from address in each piece and checks the address; it stops at the first bad one. Writing
 * quotes a name that holds special characters, so that a comma in it does not split the entry when
 * the text is parsed again.
 */
#include "programs/sendmod/addresses.h"

#include <QRegularExpression>

namespace gw::sendmod {

namespace {

// atext of the mail address syntax.
const QString kAtext = QStringLiteral("A-Za-z0-9!#$%&'*+/=?^_`{|}~-");

// Dots may only stand between runs of allowed characters: "a.b" matches, ".a", "a." and "a..b" do
// not.
bool dotAtom(const QString& text)
{
    // The hyphen comes last in the set so that it stands for itself inside the brackets and does
    // not form a range.
    static const QRegularExpression re(QStringLiteral("^[%1]+(\\.[%1]+)*$").arg(kAtext));
    return re.match(text).hasMatch();
}

bool quotedLocal(const QString& text)
{
    // "..." with printable characters, backslash pairs allowed; no line breaks.
    static const QRegularExpression re(QStringLiteral("^\"([\\x20\\x21\\x23-\\x5b\\x5d-\\x7e]|\\\\[\\x20-\\x7e])*\"$"));
    return re.match(text).hasMatch();
}

bool domain(const QString& text)
{
    // Text in square brackets is checked for its characters only, not as a numeric address.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        static const QRegularExpression literal(QStringLiteral("^\\[[\\x21-\\x5a\\x5e-\\x7e]*\\]$"));
        return literal.match(text).hasMatch();
    }
    // Host names: labels of letters, digits and hyphens, not starting or ending with a hyphen.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // The pattern holds each label to 63 characters (1 + 61 + 1); the length of the whole name has
    // to be checked separately.
    return text.size() <= 253 && re.match(text).hasMatch();
}

// Splits at commas and semicolons that are not inside quotes or angle brackets.
QStringList splitEntries(const QString& text)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    int angle = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash inside quotes is copied together with the character after it, so an escaped
        // quote does not end the quoted part.
        if (c == QLatin1Char('\\') && quoted && i + 1 < text.size()) {
            current += c;
            current += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<'))
            ++angle;
        else if (!quoted && c == QLatin1Char('>'))
            angle = qMax(0, angle - 1);
        // The depth never falls below zero, so a stray '>' earlier in the text does not stop later
        // separators from splitting.
        if (!quoted && angle == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            entries.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    entries.append(current);
    return entries;
}

} // namespace

bool validAddress(const QString& address)
{
    if (address.size() > 254)
        return false;
    // The last '@' divides the address, because a quoted local part may hold one itself, as in
    // "a@b"@example.org. The test below refuses a missing '@' (-1), an empty local part (0) and an
    // empty host.
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1)
        return false;
    const QString local = address.left(at);
    const QString host = address.mid(at + 1);
    return local.size() <= 64 && (dotAtom(local) || quotedLocal(local)) && domain(host);
}

// Empty pieces are skipped, so a trailing comma does no harm. On a bad entry the addresses before
// it are still in the list, so callers look at problem first.
AddressList parseAddresses(const QString& text)
{
    AddressList list;
    for (QString entry : splitEntries(text)) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        Address a;
        const int open = entry.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && entry.endsWith(QLatin1Char('>'))) {
            a.address = entry.mid(open + 1, entry.size() - open - 2).trimmed();
            a.name = entry.left(open).trimmed();
            if (a.name.size() >= 2 && a.name.startsWith(QLatin1Char('"')) && a.name.endsWith(QLatin1Char('"')))
                a.name = a.name.mid(1, a.name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        } else {
            a.address = entry;
        }
        // A line break in a name or an address could start a header of its own.
        if (!validAddress(a.address) || a.name.contains(QLatin1Char('\r')) || a.name.contains(QLatin1Char('\n'))) {
            list.problem = entry;
            return list;
        }
        list.addresses.append(a);
    }
    return list;
}

QString displayText(const Address& address)
{
    if (address.name.isEmpty())
        return address.address;
    QString name = address.name;
    // Commas, semicolons, quotes and angle brackets are not in this set, and neither are letters
    // outside ASCII; one such character puts the whole name in quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 !#$%&'*+/=?^_`{|}~.-]*$"));
    if (!plain.match(name).hasMatch())
        name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
    return name + QStringLiteral(" <") + address.address + QLatin1Char('>');
}

} // namespace gw::sendmod
