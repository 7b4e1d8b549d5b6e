#pragma once
// The distinct-values drop-down: a pick-only list of every value a field holds in its table. The
// source field is the control's own bound field when it has one, otherwise ctablefield, written
// "table.field" (tblSongs.artist). Setting the source fills the list: the values are read from
// the stored rows (every row of the table; pending edits are not seen) into a result set of the
// control's own in its window's workspace, named "c" followed by the control's name, in ascending
// order; a value that is empty in some row is one empty entry. Date, long-text and flag fields
// give an empty list, and so does a field the store offers no distinct-values query for. The
// result set is closed with the control.
//
// Nothing is chosen after filling. Delete or Backspace takes the choice back again.

#include "libs/gigkit.h"

#include <QPointer>
#include <QString>

namespace gw {

class Workspace;

class cbodistinctvalues : public cbogkbase {
    Q_OBJECT
    Q_PROPERTY(QString ctablefield READ ctablefield WRITE setctablefield)
public:
    explicit cbodistinctvalues(QWidget* parent = nullptr);
    ~cbodistinctvalues() override;

    const QString& ctablefield() const { return m_ctablefield; }
    // Sets the source and fills the list from it.
    void setctablefield(const QString& tablefield);

    // Reads the list afresh from the source field (see above); nothing is chosen afterwards.
    void filllist();
    // The alias of the control's result set: "c" + its name.
    QString resultalias() const;

    // Whether an entry (possibly the empty one) is chosen, and its text.
    bool haschoice() const { return currentIndex() >= 0; }
    QString choice() const { return haschoice() ? currentText() : QString(); }
    void clearchoice() { setCurrentIndex(-1); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeresult();

    QString m_ctablefield;
    QPointer<Workspace> m_ws;  // where the result set is open
    QString m_alias;           // its alias; empty when none is open
};

// The store's query that lists the distinct values of a table's field.
QString distinctvaluesquery(const QString& table, const QString& field);

} // namespace gw
