/*
 * Fills a drop-down from a named store query. filllist settles the source field, fieldtype finds
 * its type and real table name, and the query is opened as a result set in the window's workspace,
 * whose first column becomes the row source. m_ws and m_alias together record what is open, so
 * that closeresult, run before each fill and on destruction, closes that and nothing else. The
 * workspace's selected alias is shared with the rest of the window, so each step that may move it
 * puts it back.
 */
#include "songs/cbodistinctvalues.h"

#include "libs/binding.h"
#include "libs/workspaceof.h"
#include "store/engine/cursor.h"
#include "store/schema/metadata.h"
#include "store/queries.h"
#include "store/engine/workspace.h"

#include <QKeyEvent>

namespace gw {

namespace {

// The type of a field: of the open cursor when the alias is open, else of the shipped table.
std::optional<FieldType> fieldtype(Workspace& ws, const QString& aliasOrTable, const QString& field,
                                   QString* table)
{
    // The alias may differ from the table's name, so the table is taken from the cursor. A field
    // missing from an open table ends the search here, without a look at the shipped schema.
    if (Cursor* c = ws.cursor(aliasOrTable); c && c->isTable()) {
        const int i = c->fieldIndex(field);
        if (i < 0)
            return std::nullopt;
        *table = c->table();
        return c->fields()[i].type;
    }
    const TableMeta* meta = shippedSchema().table(aliasOrTable);
    const FieldMeta* f = meta ? meta->field(field) : nullptr;
    if (!f)
        return std::nullopt;
    *table = meta->name;
    return f->type;
}

bool listable(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Integer || type == FieldType::Real;
}

} // namespace

// "tblSongs" and "artist" give "distinct_tblsongs_artist"; lower case makes the name the same
// however the source was typed.
QString distinctvaluesquery(const QString& table, const QString& field)
{
    return QStringLiteral("distinct_%1_%2").arg(table.toLower(), field.toLower());
}

cbodistinctvalues::cbodistinctvalues(QWidget* parent) : cbogkbase(parent) {}

cbodistinctvalues::~cbodistinctvalues()
{
    closeresult();
}

void cbodistinctvalues::setctablefield(const QString& tablefield)
{
    m_ctablefield = tablefield.trimmed();
    filllist();
}

QString cbodistinctvalues::resultalias() const
{
    return QStringLiteral("c") + (objectName().isEmpty() ? QStringLiteral("cbodistinctvalues") : objectName());
}

void cbodistinctvalues::closeresult()
{
    // Closes by the stored alias, not by resultalias(), so a control renamed since filling still
    // closes the right set. m_ws is null once the workspace has gone.
    if (m_ws && !m_alias.isEmpty() && m_ws->isOpen(m_alias)) {
        const QString selected = m_ws->selectedAlias();
        m_ws->close(m_alias);
        if (selected.compare(m_alias, Qt::CaseInsensitive) != 0)
            m_ws->select(selected);
    }
    m_alias.clear();
}

void cbodistinctvalues::filllist()
{
    closeresult();
    const FieldBinding* binding = FieldBinding::of(this);
    const bool bound = binding && binding->parts().isField();
    const DataSource source = bound ? binding->parts() : splitsource(m_ctablefield);
    Workspace& ws = workspaceOf(this);
    QString table;
    const std::optional<FieldType> type =
        source.isField() ? fieldtype(ws, source.alias, source.field, &table) : std::nullopt;
    const QString query = type ? distinctvaluesquery(table, source.field) : QString();
    const QString alias = resultalias();
    // The result set is the control's own: the window's selected alias stays what it was.
    const QString selected = ws.selectedAlias();
    QString error;
    // Without a type, a listable one or a known query nothing is opened, and the list ends up
    // empty, as it does when openQuery fails.
    Cursor* values = type && listable(*type) && findQuery(query) ? ws.openQuery(query, {}, alias, &error) : nullptr;
    ws.select(selected);
    if (!values) {
        setrowsource(std::function<QList<ComboEntry>()>());
    } else {
        // Noted only after a successful opening, so closeresult never closes an alias this control
        // did not open.
        m_ws = &ws;
        m_alias = alias;
        setrowsource(alias, values->fields().isEmpty() ? QString() : values->fields().first().name);
    }
    // A bound control shows its field's value; any other starts with nothing chosen.
    if (!bound)
        clearchoice();
}

void cbodistinctvalues::keyPressEvent(QKeyEvent* event)
{
    // Only the bare keys clear the choice; with a modifier such as Ctrl they go to the base class.
    if (event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        clearchoice();
        event->accept();
        return;
    }
    cbogkbase::keyPressEvent(event);
}

} // namespace gw
