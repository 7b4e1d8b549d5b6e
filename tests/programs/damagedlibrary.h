#pragma once
// A small real library in a fresh working folder (the program's own schema, songs with lyrics,
// set lists and running orders), closed again, so a test can damage its file and repair it.

#include "support/workfolder.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace programstest {

class Library {
public:
    // songs songs, a set list per ten songs holding those ten.
    explicit Library(int songs = 3000);

    const gwtest::WorkFolder& folder() const { return m_folder; }
    QString database() const;
    // Every row of the table as text (one line per row, keyed by the record number).
    static QMap<qint64, QString> rows(const QString& database, const QString& table);

    // Damage: overwrite pages [first, first + count) with garbage; cut the file to a fraction.
    void overwritePages(int first, int count) const;
    void truncateTo(double fraction) const;
    int pageCount() const;

private:
    gwtest::WorkFolder m_folder;
};

} // namespace programstest
