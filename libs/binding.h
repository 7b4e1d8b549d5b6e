#pragma once
// Controls bound to a field: a control's data source is "alias.field" of its window's workspace.
// A refresh shows the current row's buffered value (an empty value when the alias is not open or
// has no current row); an edit by the user writes into the buffer at once, so whatever runs next
// (a save, a page change, a move) sees it. A source without a dot names no field: the control
// then holds its value itself.
//
// The binding works for text boxes (also the date and song length boxes), edit boxes, check
// boxes, combo boxes (the value of an entry is its item data, or its text when it has none) and
// spinners.

#include "libs/refreshable.h"

#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace gw {

class Cursor;
class Workspace;

// A data source split at its last dot: "tblsongs.songtitle" -> alias "tblsongs", field "songtitle".
struct DataSource {
    QString alias;
    QString field;
    // Both parts present: the source names a field of a cursor.
    bool isField() const { return !alias.isEmpty() && !field.isEmpty(); }
};
DataSource splitsource(const QString& source);

// What a source holds in a workspace now.
struct SourceValue {
    bool open = false;        // the alias is open
    bool positioned = false;  // ... and has a current row (not past its last row)
    QVariant value;           // the buffered value of the current row; null otherwise
};
SourceValue readsource(Workspace& ws, const QString& source);

// Empty for the mandatory-field check: null, text of blanks only, zero, an empty date or false.
bool isemptyvalue(const QVariant& value);

// A value as the user reads it: dates MM/DD/YYYY, a null value as empty text.
QString valuetext(const QVariant& value);

class FieldBinding : public QObject, public Refreshable {
    Q_OBJECT
public:
    // Use bind().
    FieldBinding(QWidget* control, const QString& source);

    // The binding of a control, or null.
    static FieldBinding* of(const QWidget* control);

    const QString& source() const { return m_source; }
    DataSource parts() const { return splitsource(m_source); }
    // The bound alias's cursor in the control's workspace; null when it is not open.
    Cursor* cursor() const;
    // The buffered value of the current row; null when there is none.
    QVariant value() const;
    // Writes into the buffer of the current row; false when there is none.
    bool write(const QVariant& value);

    // Shows the value; a control marked mandatory drops its highlight once it holds a value.
    void refresh() override;

private:
    void show(const QVariant& value);
    void edited(const QVariant& value);
    void connectControl();

    QWidget* m_control;
    QString m_source;
    bool m_showing = false;
};

// Binds the control to the source (replacing an earlier binding) and shows its value. The
// source also becomes the control's "controlsource" property, which the mandatory-field check
// reads. An empty source unbinds.
FieldBinding* bind(QWidget* control, const QString& source);

// Helpers that bound framework controls share: the data source and the mode code cObjMode,
// kept as the control's properties "controlsource" and "cObjMode".
class BoundControl {
public:
    QString controlsource() const;
    void setcontrolsource(const QString& source) { bind(m_self, source); }
    QString cObjMode() const;
    void setCObjMode(const QString& mode);

protected:
    explicit BoundControl(QWidget* self) : m_self(self) {}
    ~BoundControl() = default;

private:
    QWidget* m_self;
};

} // namespace gw
