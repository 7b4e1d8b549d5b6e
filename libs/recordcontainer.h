#pragma once
// The record protocol of a container that holds data buttons (a data form, or a page of an
// edit-mode page frame): new, edit, save, revert and delete of its current row. The data buttons
// call the operation of the container they stand in.

class QWidget;

namespace gw {

class RecordContainer {
public:
    virtual ~RecordContainer() = default;
    virtual void donew() = 0;
    virtual void doedit() = 0;
    // True when the row was stored.
    virtual bool dosave() = 0;
    virtual void dorevert() = 0;
    // True when the row was deleted.
    virtual bool dodelete() = 0;
};

// A container that offers to clear what it shows (a window that places a Clear button).
class ClearContainer {
public:
    virtual ~ClearContainer() = default;
    virtual void doclear() = 0;
};

// The nearest widget above the control (its parent, or the parent's parent...) that offers the
// record protocol; null when there is none.
RecordContainer* recordcontainer(const QWidget* control);
ClearContainer* clearcontainer(const QWidget* control);

} // namespace gw
