#pragma once
// The acts window, "Manage Acts": acts are added, renamed, given a set list layout of their own
// and deleted. It works in its caller's workspace, on the caller's tblAct: the table is buffered
// optimistically while the window is open and unbuffered again when it closes, which discards
// what was not saved, and it is left ordered by act name.
//
// Page 1, "Acts List", lists the acts by name with Add and Delete; page 2, "Act Details", edits
// the current act (its name, and its layout chosen with "...") with Save and Undo. Leaving page 2
// with unsaved changes asks whether to save them.
//
// The caller reads plDeleted after the window closed: true once the user confirmed the act
// warning of Delete, whether or not the act was then deleted.

#include "libs/gigkit.h"

#include <QPointer>

namespace gw {

class Workspace;
class cmdbase;
class cmdexit;
class gengrid;
class pgfgen;

class frmacts : public frmgkbase {
    Q_OBJECT
    Q_PROPERTY(bool plDeleted READ plDeleted WRITE setplDeleted)
public:
    explicit frmacts(QWidget* parent = nullptr);
    ~frmacts() override;

    bool plDeleted() const { return m_plDeleted; }
    void setplDeleted(bool deleted) { m_plDeleted = deleted; }

    // The Delete button: the act warning, then the page's delete with its own question.
    void deleteact();
    // The "..." button: a layout file chosen in the reports folder names the act's layout.
    void chooselayout();

    void done(int result) override;

protected:
    void formcreated() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildlistpage();
    void builddetailspage();
    // Switches buffering of tblAct off again, once.
    void releasetable();

    QPointer<Workspace> m_ws;
    bool m_opened = false;
    bool m_released = false;
    bool m_plDeleted = false;

    pgfgen* m_pages = nullptr;
    gengrid* m_grid = nullptr;
    cmdbase* m_delete = nullptr;
    txtgkbase* m_name = nullptr;
    txtgkbase* m_layout = nullptr;
    cmdexit* m_exit = nullptr;
};

// The texts of the window.
inline constexpr const char* kActsCaption = "Manage Acts";
inline constexpr const char* kActDeleteWarning =
    "Warning--if you delete this Act, it will also delete all of the Setlists and Songs that are "
    "associated with this Act. Do you want to continue?";
inline constexpr const char* kConfirmDeletionTitle = "Confirm Deletion";
inline constexpr const char* kChooseLayoutTitle = "Choose the setlist layout to use";

} // namespace gw
