#pragma once
// The mandatory-field check. A control takes part when it carries the mode code cObjMode "M";
// its data source (property "usecontrolsource" when set, else "controlsource") names the field
// whose value must not be empty. The value is read from the source itself, never from what the
// control shows, which may be stale. Controls are visited depth first in the order of each
// container's children: the pages of a page frame, the columns of a grid, the controls of a window
// or container. Each empty one is painted light yellow and listed.

#include <QList>
#include <QString>

class QWidget;

namespace gw {

class Workspace;

// One empty mandatory field: its data source and its value as text.
struct EmptyField {
    QString source;
    QString value;
    bool operator==(const EmptyField&) const = default;
};

// A grid whose columns hold controls of their own, which the check visits column by column.
class ColumnControls {
public:
    virtual ~ColumnControls() = default;
    virtual int columncount() const = 0;
    // The mode code and the data source of the control in the column.
    virtual QString columnmode(int column) const = 0;
    virtual QString columnsource(int column) const = 0;
    virtual void paintcolumn(int column) = 0;
};

// Checks every mandatory control at or below start against the workspace and appends the empty
// ones to emptyFields. True when none is empty. A field is reported only when its source has an
// alias and a field part, and the alias is not open or is open on a row: a control bound to an
// alias past its last row has nothing to fill in.
bool chkmandatory(QWidget* start, Workspace& ws, QList<EmptyField>& emptyFields);

// A window that offers the check over any part of itself (windows built on genform): the
// edit-mode page frame runs it over its pages before saving.
class MandatoryCheck {
public:
    virtual ~MandatoryCheck() = default;
    // Empties the list of empty fields found by the last check.
    virtual void resetemptyflds() = 0;
    // The check from start (the whole window when null).
    virtual bool chkmandatory(QWidget* start = nullptr) = 0;
};

inline constexpr const char* kRequiredFieldsText = "Please enter a value for all Mandatory (highlighted) fields.";
inline constexpr const char* kRequiredFieldsTitle = "Required Fields";

} // namespace gw
