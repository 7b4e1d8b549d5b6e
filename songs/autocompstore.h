#pragma once
// The auto-complete store: the values typed earlier into each auto-complete text box, kept in one
// text file in the program folder (g().autocomppath) that every copy of the program shares.
//
// The file holds one line per remembered value, "<box>" TAB "<value>", in UTF-8, with backslash,
// tab and line breaks escaped. A value is only ever appended, under a lock file beside the store
// ("<store>.lock"), so copies of the program that remember values at the same moment each add
// theirs and none is lost. Reading takes the same lock, so nobody reads a line half written.

#include <QString>
#include <QStringList>

namespace gw {

class AutoCompleteStore {
public:
    // The store at the path; an empty path remembers nothing and offers nothing.
    explicit AutoCompleteStore(QString path);

    const QString& path() const { return m_path; }

    // The values remembered for the box (named case-insensitively), each once, in alphabetical
    // order without regard to case.
    QStringList values(const QString& box) const;
    // Remembers the value (without blanks at either end) for the box; an empty value, or one the
    // box has already, is not added. False when the store could not be locked or written.
    bool remember(const QString& box, const QString& value) const;

    // How long remember and values wait for another copy that holds the lock (milliseconds).
    static constexpr int kLockWaitMs = 10000;

private:
    QString m_path;
};

// The store of the program: at g().autocomppath as it is now.
AutoCompleteStore autocompstore();

// One line of the store for a box and a value, and back (false for a line that is no entry).
QString autocompline(const QString& box, const QString& value);
bool parseautocompline(const QString& line, QString* box, QString* value);

} // namespace gw
