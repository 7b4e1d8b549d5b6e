#pragma once
// What the mover list's tests share: a fresh data folder with a small song library, the scripted
// dialogs, and a window with a workspace of its own holding a mover over that library: the
// picker over a query result of the songs (title, key), the running order over a working cursor
// (title, song key, running-order key).

#include "core/scripteddialogs.h"
#include "libs/datafixture.h"
#include "libs/gigkit.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"

#include <QStringList>

#include <memory>

namespace movertest {

// Songs "Song 01" .. "Song nn" stored with keys 1..n, in the reverse of title order, so that a
// list that shows them by title had to sort them.
void storeSongs(int count);
// Songs with these titles and keys 1..n, in the order given.
void storeSongs(const QStringList& titles);

// A window holding a mover (the set editor's or the general one) in its own workspace.
class MoverWindow : public gw::frmgkbase {
public:
    enum class Kind { SetEditor, General };
    explicit MoverWindow(Kind kind = Kind::SetEditor);

    gw::moverlist::cntmover* mover() const { return m_mover; }
    gw::moverlist::lstbase* picker() const { return m_mover->lstSource(); }
    gw::moverlist::lstbase* order() const { return m_mover->lstDestination(); }
    gw::Cursor* songs() const;       // the picker's cursor
    gw::Cursor* running() const;     // the running order's cursor

    // Fills the running order with these song keys (each with a running-order key 1000 + place).
    void fillOrder(const QList<int>& songKeys);
    // Where a row of a list is on the screen (its text, and its handle).
    QPoint rowPoint(gw::moverlist::lstbase* list, int row) const;
    QPoint handlePoint(int row) const;
    // Selects rows as the user does: a click on the first, Ctrl+click on the others.
    void clickRows(gw::moverlist::lstbase* list, const QList<int>& rows);

private:
    gw::moverlist::cntmover* m_mover;
};

class MoverTest : public ::testing::Test {
protected:
    gwtest::DataFolder data;
    gw::ScopedScriptedDialogs dialogs;
};

// The duplicate question, exactly.
void expectDuplicateQuestion(const gw::MessageRequest& m);
// Column 3 values (running-order keys) of the running order, as numbers.
QList<qint64> orderKeys(const gw::moverlist::lstbase* list);

} // namespace movertest
