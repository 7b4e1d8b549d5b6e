#pragma once
// The frame the four report windows share: a modal window with a private workspace of its own
// (the standard settings; tblSetlists, tblSetSongs, tblSongs and tblAct open while it lives), the
// act list with its empty entry (the set lists or songs of no act) and no entry chosen at first,
// the report output control "Send Report To:", and OK and Cancel. OK runs the report and leaves
// the window open; Cancel, Escape and the close box close it.
//
// A report builds its rows into the cursor tmpPrint with one named query of the store, hands
// them to the output control with a layout of the reports folder, and closes tmpPrint again.

#include "libs/gigkit.h"

#include <QVariantMap>

class QGridLayout;
class QLabel;

namespace gw {

class Cursor;
class cmdbase;
class cntprint;
class daterange;

class frmreportbase : public frmgkbase {
    Q_OBJECT
public:
    explicit frmreportbase(QWidget* parent, const QString& name, const QString& caption);
    ~frmreportbase() override;

    cbogkbase* actlist() const { return m_acts; }
    cntprint* output() const { return m_print; }
    cmdbase* okbutton() const { return m_ok; }
    cmdbase* cancelbutton() const { return m_cancel; }

    // The OK button: the report over the choices on the window's face.
    virtual void runreport() = 0;
    void reject() override;
    // Closing the window closes every table and cursor of its workspace.
    void done(int result) override;

protected:
    void formcreated() override;

    // The rows of the controls above the output control, in their order on the face.
    QGridLayout* choices() const { return m_choices; }
    // Adds a row "label control" to the choices; the label names the control for a screen reader.
    QLabel* addchoice(const QString& caption, QWidget* control, const QString& name);
    // The act drop-down's row ("Act:").
    void addactchoice();
    // A pick-only drop-down with the entries, the first chosen.
    cbogkbase* makesort(const QStringList& entries, const QString& name);

    // The query parameters of the act choice: act_on 0 with no entry chosen, else 1 and its key.
    QVariantMap actparams() const;
    // The query parameters of a period (from, through as YYYY-MM-DD; from "" when empty).
    static QVariantMap periodparams(daterange& range);

    // Runs the named query into tmpPrint (replacing earlier rows); null after a failure.
    Cursor* buildtmpprint(const QString& queryName, const QVariantMap& params);
    void closetmpprint();
    // True when the reports folder holds the layout (without regard to the case of its name).
    static bool layoutinreports(const QString& name);
    // Hands tmpPrint to the output control, as the rows of the columns given (the song's long
    // texts read by its key), with the reports folder's layout of that name.
    void sendtmpprint(const QString& layout, const QStringList& columns);

private:
    QGridLayout* m_choices = nullptr;
    cbogkbase* m_acts = nullptr;
    cntprint* m_print = nullptr;
    cmdbase* m_ok = nullptr;
    cmdbase* m_cancel = nullptr;
};

// The texts of the report windows.
inline constexpr const char* kNoMatchText = "No matching records were found.";
inline constexpr const char* kNoMatchTitle = "No Matching Records";
inline constexpr const char* kLayoutNotFoundText = "Report Layout was not found.";
inline constexpr const char* kLayoutNotFoundTitle = "Report Layout Not Found";
inline constexpr const char* kNoDefaultLayoutText =
    "No default report layout has been selected. Check your selection in the Tools>Options window.";
inline constexpr const char* kNoDefaultLayoutTitle = "No Default Layout Selected";
inline constexpr const char* kDefaultLayoutMissingText =
    "The default report layout was not found. Check your selection in the Tools>Options window.";

// The columns of the reports' rows, in their order: every field of tblSongs; the Setlists
// report's (every field of tblSetlists, norder, every field of tblSongs, the fields both have
// with the suffixes _a and _c, and the act's name); perfcount and every field of tblSongs.
QStringList songcolumns();
QStringList setlistscolumns();
QStringList perfcountcolumns();

// The layout both performance reports print through.
inline constexpr const char* kPerfCountLayout = "rptperfcount";

} // namespace gw
