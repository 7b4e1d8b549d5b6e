#pragma once
// The set list browser's data: the cursor tmpSet (every field of tblSetlists plus the act's name,
// with its four tags), rebuilt from the stored set lists under the browser's filters by
// getsetlists, and the four sort choices. No widget here: the set list window shows it.

#include <QDate>
#include <QString>
#include <QStringList>

namespace gw {

class Cursor;
class Workspace;

// The browser's filters: the act (0: every act), upcoming set lists only (dated today or
// later), favourite set lists only.
struct SetListFilters {
    qint64 act = 0;
    bool upcomingOnly = false;
    bool favoritesOnly = false;
    QDate today = QDate::currentDate();
};

// The act name shown for a set list without an act.
QString noActName();

// Makes the empty browser cursor in the workspace: the fields of tblSetlists plus act_nme, the
// tags pksetid, dcreated, setdesc and act_nme (the act's name, then the date), table buffering,
// ordered by date, newest first. Null when the workspace already has a cursor of that name.
Cursor* makeSetListBrowser(Workspace& ws, const QString& alias = QStringLiteral("tmpSet"));

// Rebuilds the browser from the stored set lists (pending edits are not seen) under the
// filters: the cursor object, its tags, order and buffering stay; set lists without an act show
// noActName() without counting as a change; the set list that was current stays current when
// it is still listed, else the first row. False when the query failed.
bool getsetlists(Workspace& ws, const SetListFilters& filters, const QString& alias = QStringLiteral("tmpSet"));

// The sort choices, in position order 1 to 4.
QStringList setListSortEntries();
// A stored sort position made valid: missing, 0 or out of range gives 1.
int validSetListSort(int position);
// Orders the browser by the choice at that position (made valid) and makes the first row current.
void applySetListSort(Cursor* browser, int position);

} // namespace gw
