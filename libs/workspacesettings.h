#pragma once
// The settings of a window's private data workspace. The engine's own rules already give most of
// them (tables always open shared, rows locked only while written, a busy database retried, rows
// marked deleted invisible to every move, a missing table made from the metadata without asking,
// the database owning auto-increment keys); the rest are read by the framework where they apply:
// dates shown with four-digit years and a null value shown as empty text (binding.h), and data
// shown from shared tables re-read every refreshSeconds while nothing of it is being edited (xfrm).

#include <QString>

namespace gw {

class Workspace;

struct WorkspaceSettings {
    bool exclusive = false;         // tables open shared
    bool multilocks = true;         // several rows may be locked at once
    bool retryBusy = true;          // a busy lock is retried automatically
    bool deletedInvisible = true;   // rows marked as deleted are invisible
    bool askOverwrite = false;      // nothing asks before a file is overwritten
    bool exactCompare = false;      // "abc" equals "ab": the left text begins with the right
    bool century = true;            // dates show four-digit years
    int refreshSeconds = 60;        // data shown from shared tables is re-read this often
    bool askMissingTable = false;   // no dialog asks for a table that cannot be found
    QString nullDisplay;            // a null value displays as this text
    bool autoincWriteError = false; // storing into an auto-increment field is no error

    bool operator==(const WorkspaceSettings&) const = default;
};

// The settings kept with a workspace (defaults until set).
WorkspaceSettings workspacesettings(const Workspace& ws);
void setworkspacesettings(Workspace& ws, const WorkspaceSettings& settings);

// Text equality under the workspace's rule: exact, or the left text begins with the right.
bool textequals(const Workspace& ws, const QString& left, const QString& right);

} // namespace gw
