#include "libs/txttimewc.h"

#include "core/dialogs.h"

namespace gw {

namespace {

QString trimBlanks(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

// One part as two digits, or nothing when it holds anything but digits and blanks.
std::optional<int> readPart(QString part)
{
    part.remove(u' ');
    for (const QChar c : part)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return part.isEmpty() ? 0 : part.toInt();
}

} // namespace

std::optional<QString> normalizetime(const QString& raw)
{
    QString s = trimBlanks(raw);
    s.remove(u':');
    switch (s.size()) {
    case 4: break;
    case 3: s.prepend(u'0'); break;
    case 2: s.append(QStringLiteral("00")); break;
    case 1:
    case 0: s = u'0' + s + QStringLiteral("00"); break;
    default: return std::nullopt;
    }
    const auto first = readPart(s.left(2));
    const auto second = readPart(s.right(2));
    if (!first || !second || *first > 23 || *second > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(*first, 2, 10, QLatin1Char('0')).arg(*second, 2, 10, QLatin1Char('0'));
}

txttimewc::txttimewc(QWidget* parent) : txtentrybase(parent)
{
    setInputMask(QStringLiteral("99:99; "));
    setSelectOnEntry(true);
    setText(QString());
    // As wide as its content; the layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

QString txttimewc::value() const
{
    // The displayed text keeps the blanks of untyped positions, which the completion relies on.
    return displayText();
}

void txttimewc::setValue(const QString& value)
{
    setText(value);
}

bool txttimewc::leaving()
{
    const auto clean = normalizetime(displayText());
    if (!clean) {
        notice(QString::fromLatin1(kInvalidText));
        setText(QString());
        return false;
    }
    setText(*clean);
    emit valueChanged(*clean);
    return true;
}

} // namespace gw
