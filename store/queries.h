#pragma once
// The named queries of the program. Every query a window runs into a cursor is defined here, in
// the store, as parameterised SQL: windows pass the query's name and the values of its named
// parameters, never SQL text, and no value is ever part of the text.

#include <QString>
#include <QStringList>

namespace gw {

struct QueryDef {
    QString name;
    QString sql;          // parameters as :name
    QString purpose;
};

// The query of that name (without regard to case), or nullptr.
const QueryDef* findQuery(const QString& name);
QStringList queryNames();
// Adds a query to the catalogue (for store code that defines its queries apart); false when the
// name is taken.
bool registerQuery(const QueryDef& query);

} // namespace gw
