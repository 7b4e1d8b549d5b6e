/*
 * Remembers what was typed into entry boxes in a text file that several running copies can share,
 * one line per value: box name, tab, value. Reading goes through the whole file and picks out one
 * box; remembering appends a line unless the value is already there. Both hold a lock file beside
 * the data and give up after a limited wait, and an empty path turns both off.
 */
#include "songs/autocompstore.h"

#include "core/globals.h"

#include <QFile>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>
#include <QSet>

#include <algorithm>

namespace gw {

namespace {

// Keeps tabs and line ends inside a field from being taken for separators. The backslash is
// doubled as well, so that a typed backslash followed by n does not come back as a line end.
// unescaped() must undo each case added here.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // Covers the doubled backslash; before any other character the backslash is dropped, so \x
        // gives x.
        default: out += next;
        }
    }
    return out;
}

// The entries of the file for one box (its name lower-cased); only complete lines count.
QStringList readentries(const QString& path, const QString& box)
{
    QFile file(path);
    // A file that does not exist yet simply has no entries; the first remember() creates it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    QStringList out;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            break;  // a line without its end was never finished
        // Splitting the raw bytes before decoding cannot cut a character, since UTF-8 never uses
        // the line end byte inside a longer sequence.
        QString entryBox, value;
        if (parseautocompline(QString::fromUtf8(data.constData() + start, end - start), &entryBox, &value)
            && entryBox.compare(box, Qt::CaseInsensitive) == 0)
            out.append(value);
        start = end + 1;
    }
    return out;
}

} // namespace

QString autocompline(const QString& box, const QString& value)
{
    // Box "Key" with the value A, tab, B gives "key", a real tab, then A\tB with the inner tab
    // escaped.
    return escaped(box.toLower()) + QLatin1Char('\t') + escaped(value);
}

bool parseautocompline(const QString& line, QString* box, QString* value)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // Refuses a line with no tab (-1) as well as one with an empty box name (0). The first real
    // tab is the separator, because escaped fields contain none.
    if (tab <= 0)
        return false;
    *box = unescaped(QStringView(line).left(tab));
    *value = unescaped(QStringView(line).mid(tab + 1));
    return !value->isEmpty();
}

namespace {

// Takes the lock within the wait, trying again every few milliseconds. QLockFile's own wait doubles
// its pause after each try (up to seconds), so a copy that waits while several others keep taking
// the lock can miss every moment it is free and give up.
bool lockWithin(QLockFile& lock, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!lock.tryLock(0)) {
        // Only a lock held by someone else is worth waiting for; other errors end the wait at
        // once. The deadline is checked after a try, so even a wait of 0 tries once.
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(3);
    }
    return true;
}

} // namespace

AutoCompleteStore::AutoCompleteStore(QString path) : m_path(std::move(path)) {}

QStringList AutoCompleteStore::values(const QString& box) const
{
    if (m_path.isEmpty())
        return {};
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lockWithin(lock, kLockWaitMs))
        return {};
    QStringList list = readentries(m_path, box);
    // Released before sorting, so that other copies wait only for the reading.
    lock.unlock();
    list.removeDuplicates();
    // Values that differ only in case are both kept and ordered by code: "Abba" comes before
    // "abba". Without this second comparison their order would be undefined.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return list;
}

bool AutoCompleteStore::remember(const QString& box, const QString& value) const
{
    const QString clean = value.trimmed();
    if (m_path.isEmpty() || clean.isEmpty() || box.isEmpty())
        return false;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lockWithin(lock, kLockWaitMs))
        return false;
    // Checked under the same lock as the append, so two copies cannot both add the same value. The
    // comparison is exact, including case, and a value already there counts as success.
    if (readentries(m_path, box).contains(clean))
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The line end goes last, so a write cut short leaves a line that readentries() does not
    // count.
    const QByteArray line = autocompline(box, clean).toUtf8() + '\n';
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    // The error is read after closing, so a failure on close also returns false.
    return written && file.error() == QFileDevice::NoError;
}

AutoCompleteStore autocompstore()
{
    // The store holds nothing but the path, so each call follows the current global setting.
    return AutoCompleteStore(g().autocomppath);
}

} // namespace gw
