#pragma once
// Putting a set list out: printed through the preview, saved as a PDF, or saved as a PDF in the
// temp folder and handed to the e-mail program. All three save the set list first, because the
// printed rows are read from the stored tables: only what is saved is printed.
//
// The rows a set list layout receives are the working cursor tmpPrint: the set list's fields (its
// act_fk and fave_flg as act_fk_a and fave_flg_a), norder, the song's fields (act_fk_c,
// fave_flg_c), pb_id, the page-break group (0 from the first row, one more after every row whose
// song asks for a page break after it) and act_nme, the name of the set list's act.

#include <QString>

namespace gw {

class Cursor;
class Workspace;
class frmsetlist;

inline constexpr const char* kPrintAlias = "tmpPrint";

// What the caller of printset chooses besides preview or PDF.
struct PrintSetChoices {
    bool plEmail = false;           // the PDF goes to the e-mail program
    bool plRandomFilename = false;  // the PDF gets a new name in the temp folder instead of asking
    QString pcSubject;              // the e-mail's subject
    bool plAddressBook = false;     // the e-mail program offers its address-book buttons
};

// The name of the layout the set list prints with: its act's own (rpt_nme, trimmed) when the act
// names one, else the default set list layout (gcsetlistform); "" when neither gives a name.
QString setlistlayoutname(Workspace& ws, qint64 setid);

// Builds tmpPrint in the workspace from the stored set list, its running order and their songs
// (entries whose song no longer exists are left out), in running order, with pb_id numbered.
// The first row is current. The cursor, or nullptr when the query failed.
Cursor* buildtmpprint(Workspace& ws, qint64 setid);

// The page-break groups of an open tmpPrint, numbered in its current order; the first row is
// current afterwards.
void numberpagebreaks(Cursor& rows);

// Puts the set list out: the preview (tlPDF false) or a PDF (tlPDF true, for e-mail when
// choices.plEmail). setid 0: no set list is displayed. tmpPrint is closed afterwards and
// tblSetlists is the selected alias again.
void printset(Workspace& ws, qint64 setid, bool tlPDF, const PrintSetChoices& choices = {});

// The Print, PDF and E-mail buttons of the set editor page: save the set list (nothing goes out
// when the save does not happen), then print, save or mail it.
enum class SetListOutput { Print, Pdf, Email };
void outputsetlist(frmsetlist& window, SetListOutput output);

// The subject of a mailed set list.
QString setlistsubject(const QString& description);

} // namespace gw
