#pragma once
// Program-wide state that start-up fills and every window reads.

#include <QString>

namespace gw {

struct Globals {
    QString gcappname;       // application title, the main window's caption
    QString pcsec;           // section used by the window-position code
    QString gcsec;           // section used by the options dialog
    QString progpath;        // program folder, with a trailing separator
    QString datapath;        // data folder: gigwright.db and its tables
    QString reptpath;        // report layouts
    QString temppath;        // temporary files
    QString attachpath;      // files linked to songs are copied here
    QString gcsetlistform;   // default set list layout, upper-cased
    QString gcsongform;      // default song list layout, upper-cased
    QString gcsongdisplay;   // "A" active, "I" inactive, "B" both
    QString gclastpdfpath;   // folder last chosen for a PDF or spreadsheet
    QString gccoemail;       // support mailbox
    QString autocomppath;    // the auto-complete store of the text boxes
    QString helpfile;        // the help file; empty when there is none and help is off
    bool glrefreshsongs = false;
    int gnActPK = 0;         // act chosen in the set list browser
    bool plNoClear = false;  // set while backup or maintenance close and reopen windows
};

// The one instance.
Globals& g();

// Resets every global to its empty start-up value (start-up does this first; tests between cases).
void resetGlobals();

// The support address the error handler mails to.
inline constexpr const char* kSupportAddress = "support@gigwright.example";
inline constexpr const char* kAppName = "Gigwright Version 3.0";

} // namespace gw
