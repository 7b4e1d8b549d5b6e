#pragma once
// A single-table data form: the window's one table is calias, and its data buttons (genbuttons.h)
// run new, revert, save and delete on it. Saving first checks the mandatory fields: every control
// with cObjMode "M" whose field is empty is painted light yellow and listed in aemptyflds, and
// nothing is saved. Like every application window it keeps its designed size as its minimum,
// its member Anchorsetter1 lets the controls follow it, and every control gets the one font.

#include "libs/mandatory.h"
#include "libs/recordcontainer.h"
#include "libs/rootclass.h"

#include <QList>
#include <QString>

namespace gw {

class genform : public xfrm, public RecordContainer, public MandatoryCheck {
    Q_OBJECT
public:
    explicit genform(QWidget* parent = nullptr);

    const QString& calias() const { return m_calias; }
    void setcalias(const QString& alias) { m_calias = alias.trimmed(); }
    // The empty mandatory fields found by the last check, in the order the controls were visited;
    // empty when none was found.
    const QList<EmptyField>& aemptyflds() const { return m_aemptyflds; }

    // Appends a blank row to calias and refreshes the window.
    void donew() override;
    // A data form has no separate edit step; an Edit button on it is a fault of the window.
    void doedit() override;
    // Validates; then commits the current row (zorvupdate). True when the row was stored.
    bool dosave() override;
    // Discards the buffered changes of the current row and refreshes the window.
    void dorevert() override;
    // Deletes the current row after "Delete the selected record?"; a failed commit brings the row
    // back. Moves on with GoNext and refreshes the window.
    bool dodelete() override;

    // Checks the mandatory fields of the whole window; on failure shows "Please enter a value for
    // all Mandatory (highlighted) fields." (in a developer build followed by the list of empty
    // fields) and returns false.
    virtual bool validateform();
    void resetemptyflds() override { m_aemptyflds.clear(); }
    bool chkmandatory(QWidget* start = nullptr) override;

protected:
    void formcreated() override;
    void changeEvent(QEvent* event) override;

private:
    QString m_calias;
    QList<EmptyField> m_aemptyflds;
};

} // namespace gw
