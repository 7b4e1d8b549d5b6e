/*
 * Builds the cursor behind a list of set lists, fills it by filter and sorts it. The cursor must
 * be created first: filling looks it up by alias and returns false when it is not there, and
 * sorting relies on the tags added at creation. Creation takes its fields from the shipped schema
 * and adds the act's name as an extra column; filling runs a query into the same alias and then
 * supplies a name for rows without an act.
 */
#include "setlists/setlistbrowser.h"

#include "store/engine/cursor.h"
#include "store/schema/metadata.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <vector>

namespace gw {

QString noActName()
{
    return QStringLiteral("No Act Associated");
}

Cursor* makeSetListBrowser(Workspace& ws, const QString& alias)
{
    // An open cursor of this name is left as it is and nullptr returned, so the caller has to pass
    // an alias that is not in use.
    if (ws.cursor(alias))
        return nullptr;
    QList<CursorField> fields;
    const TableMeta* table = shippedSchema().table(QStringLiteral("tblSetlists"));
    if (!table)
        return nullptr;
    for (const FieldMeta& f : table->fields) {
        CursorField field;
        field.name = f.name;
        field.type = f.type;
        field.width = f.width;
        field.defaultValue = f.defaultValue;
        fields.append(field);
    }
    CursorField act;
    act.name = QStringLiteral("act_nme");
    act.type = FieldType::Text;
    if (const TableMeta* acts = shippedSchema().table(QStringLiteral("tblAct")))
        act.width = acts->field(QStringLiteral("act_nme")) ? acts->field(QStringLiteral("act_nme"))->width : 0;
    fields.append(act);
    Cursor* c = ws.createCursor(alias, fields);
    if (!c)
        return nullptr;
    c->addTag(QStringLiteral("pksetid"), {QStringLiteral("pksetid")});
    c->addTag(QStringLiteral("dcreated"), {QStringLiteral("dcreated")});
    c->addTag(QStringLiteral("setdesc"), {QStringLiteral("setdesc")});
    // The second field puts the set lists of one act in date order.
    c->addTag(QStringLiteral("act_nme"), {QStringLiteral("act_nme"), QStringLiteral("dcreated")});
    c->setBufferMode(5);
    c->setOrder(QStringLiteral("dcreated"), true);
    return c;
}

bool getsetlists(Workspace& ws, const SetListFilters& filters, const QString& alias)
{
    Cursor* c = ws.cursor(alias);
    if (!c)
        return false;
    // The set list's key is kept instead of its record number, so that the row can be found again
    // among those the query brings.
    const qint64 remembered = c->eof() ? 0 : c->value(QStringLiteral("pksetid")).toLongLong();
    const QVariantMap params{{QStringLiteral("act"), filters.act},
                             {QStringLiteral("upcoming"), filters.upcomingOnly ? 1 : 0},
                             {QStringLiteral("today"), filters.today.toString(Qt::ISODate)},
                             {QStringLiteral("favorites"), filters.favoritesOnly ? 1 : 0}};
    if (!safeselect(ws, QStringLiteral("setlists_browse"), params, alias))
        return false;
    // The name shown for a set list without an act is the browser's own, never an edit.
    const int actKey = c->fieldIndex(QStringLiteral("act_fk"));
    const int actName = c->fieldIndex(QStringLiteral("act_nme"));
    // The rows are collected first and changed afterwards: act_nme is a sort key, so changing it
    // during the walk could move rows under the loop's visible positions.
    std::vector<qint64> withoutAct;
    for (int i = 0; i < c->visibleCount(); ++i) {
        const RowRef row = c->visibleRow(i);
        if (row.value(actKey).toLongLong() == 0)
            withoutAct.push_back(row.recno());
    }
    for (qint64 recno : withoutAct) {
        if (c->go(recno))
            c->setValue(actName, noActName());
    }
    // Committed at once so that the names just filled in do not stay behind as pending changes in
    // the buffered cursor.
    if (!withoutAct.empty())
        c->commit();
    // A remembered set list that the filters now leave out is not found, and the first row becomes
    // current instead; 0 means there was no row to return to.
    if (remembered == 0 || !c->locate([remembered](const RowRef& r) {
            return r.value(QStringLiteral("pksetid")).toLongLong() == remembered;
        }))
        c->first();
    return true;
}

QStringList setListSortEntries()
{
    return {QStringLiteral("Date (Descending)"), QStringLiteral("Date (Ascending)"), QStringLiteral("Description"),
            QStringLiteral("Act Name")};
}

int validSetListSort(int position)
{
    // Positions count from 1. Values such as 0, -1 or 5 fall back to 1, newest first.
    return position >= 1 && position <= 4 ? position : 1;
}

void applySetListSort(Cursor* browser, int position)
{
    if (!browser)
        return;
    // No default case is needed, because validSetListSort yields only 1 to 4. The numbers follow
    // the order of setListSortEntries, so a new entry has to be added in all three places.
    switch (validSetListSort(position)) {
    case 1: browser->setOrder(QStringLiteral("dcreated"), true); break;
    case 2: browser->setOrder(QStringLiteral("dcreated")); break;
    case 3: browser->setOrder(QStringLiteral("setdesc")); break;
    case 4: browser->setOrder(QStringLiteral("act_nme")); break;
    }
    browser->first();
}

} // namespace gw
