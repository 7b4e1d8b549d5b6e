#pragma once
// Salvaging a damaged database file: every row that can still be read is copied, table by table,
// into a new file, which takes the damaged file's place once it has passed the integrity check.
// The damaged file is kept beside it under another name; the original is never written to.

#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>

#include <functional>

namespace gw {

struct SalvagedTable {
    QString name;
    qint64 saved = 0;  // rows copied into the repaired file
    // Stretches of record numbers that could not be read: rows after `first` and before `second`
    // (std::numeric_limits<qint64>::max() for "to the end of the table").
    QList<QPair<qint64, qint64>> lost;
    QString error;     // why nothing of the table could be saved, when that is so
};

struct SalvageReport {
    enum class Outcome {
        NotDamaged,   // the integrity check found nothing wrong; nothing was changed
        Repaired,     // the repaired file is in place; the damaged one is kept as keptFile
        Failed,       // nothing was changed; error says why
    };
    Outcome outcome = Outcome::Failed;
    QList<SalvagedTable> tables;
    QStringList lostObjects;  // indexes and triggers that could not be made again
    QString keptFile;         // where the damaged file now is
    QString damage;           // what the integrity check found
    QString error;

    qint64 savedRows() const;
    // The report as lines of text for a person: what was saved and what could not be.
    QStringList text() const;
};

// progress(done, total) is told after each table; returning false from it cancels, and nothing
// is changed. With force the file is rebuilt even when the integrity check finds no damage.
using SalvageProgress = std::function<bool(int done, int total)>;
SalvageReport salvageDatabase(const QString& file, const SalvageProgress& progress = {}, bool force = false);

// The name the damaged file is kept under: the file's name with ".damaged-YYYYMMDD-HHMMSS".
QString keptDamagedName(const QString& file);

} // namespace gw
