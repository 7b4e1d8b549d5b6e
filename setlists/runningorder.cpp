/*
 * Brings the stored running order of one set list in line with the screen and commits it. Rows are
 * matched by running-order key: the set list's rows are refreshed and marked 0, each screen entry
 * then gives its position to a matching row or appends a new one, and rows still at 0 are deleted
 * before the commit. The steps depend on this order, since 0 is the mark for a row that is not on
 * the screen.
 */
#include "setlists/runningorder.h"

#include "core/dialogs.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <unordered_map>
#include <vector>

namespace gw {

namespace {

// The record numbers of the visible rows of the set list, with their running-order keys.
std::vector<std::pair<qint64, qint64>> rowsOfSet(const Cursor& c, qint64 setId, int setField, int keyField)
{
    // The caller changes and deletes rows while it works through this list, so it holds record
    // numbers instead of visible positions, which could shift.
    std::vector<std::pair<qint64, qint64>> rows;
    for (int i = 0; i < c.visibleCount(); ++i) {
        const RowRef row = c.visibleRow(i);
        if (row.value(setField).toLongLong() == setId)
            rows.emplace_back(row.recno(), row.value(keyField).toLongLong());
    }
    return rows;
}

} // namespace

bool saveRunningOrder(Workspace& ws, const QString& alias, qint64 setId, const QList<RunningOrderEntry>& screen)
{
    Cursor* c = ws.cursor(alias);
    if (!c)
        return false;
    const QString setField = QStringLiteral("fksetid");
    const QString keyField = QStringLiteral("pksetsonid");
    const QString songField = QStringLiteral("fksongid");
    const QString orderField = QStringLiteral("norder");
    const qint64 remembered = c->eof() ? 0 : c->recno();
    c->refreshWhere(setField, setId);

    // Every row of the set list starts at 0; the rows on the screen take their positions.
    const auto rows = rowsOfSet(*c, setId, c->fieldIndex(setField), c->fieldIndex(keyField));
    std::unordered_map<qint64, qint64> recnoOfKey;
    for (const auto& [recno, key] : rows) {
        recnoOfKey.emplace(key, recno);
        if (c->go(recno))
            c->setValue(orderField, 0);
    }
    // Positions start at 1, so a placed row never carries the 0 mark. With stored keys 10, 11, 12
    // and a screen of 12, 10, 15, key 12 gets 1, key 10 gets 2, key 15 is appended at 3, and key
    // 11 stays at 0 and is deleted.
    int position = 0;
    for (const RunningOrderEntry& entry : screen) {
        ++position;
        const auto it = recnoOfKey.find(entry.setsongKey);
        if (it != recnoOfKey.end() && c->go(it->second)) {
            c->setValue(orderField, position);
            c->setValue(songField, entry.songKey);
            c->setValue(setField, setId);
        } else {
            c->append({{keyField, entry.setsongKey}, {songField, entry.songKey}, {setField, setId},
                       {orderField, position}});
        }
    }
    // What is still at 0 left the list.
    for (const auto& [recno, key] : rows) {
        if (c->go(recno) && c->value(orderField).toLongLong() == 0)
            c->deleteRow();
    }
    const bool stored = c->commit(CommitScope::AllRows, true).ok;
    if (remembered != 0)
        c->go(remembered);
    if (!stored)
        messagebox(QStringLiteral("An error occurred while saving the data."), QStringLiteral("Error"), MsgIcon::Stop);
    return stored;
}

} // namespace gw
