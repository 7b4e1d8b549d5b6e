#pragma once
// What the set list window's tests share: the set finder's working folder and helpers (a data
// folder with its schema and a settings file, the scripted dialogs, the finder registered), the
// set list window registered by name, and windows opened and shown as the user sees them.

#include "findset_fixture.h"

#include "libs/genpageframe.h"
#include "setlists/frmsetlist.h"

#include <QList>
#include <QString>

#include <memory>

namespace gw::moverlist {
class lstbase;
}

namespace setlistwindowtest {

class SetListWindowTest : public findsettest::FindSetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new set list window, shown and active.
    gw::frmsetlist* open();
    // The control of that name in the window.
    template <typename T = QWidget>
    T* find(gw::frmsetlist* w, const QString& name, int page) const
    {
        QWidget* p = w->pages()->widget(page - 1);
        return p ? p->findChild<T*>(name) : nullptr;
    }
    gw::moverlist::lstbase* picker(gw::frmsetlist* w) const;
    gw::moverlist::lstbase* order(gw::frmsetlist* w) const;
    // The texts of a list (column 1), and of the browser's grid (one "date | description | act"
    // per row).
    static QStringList texts(const gw::moverlist::lstbase* list);
    static QStringList browsed(gw::frmsetlist* w);
    // Shows a page as a click on its tab would.
    static bool goPage(gw::frmsetlist* w, int page);
    // Makes the browser row of the set list current.
    static void selectSet(gw::frmsetlist* w, qint64 id);

    std::vector<std::unique_ptr<gw::frmsetlist>> windows;
};

} // namespace setlistwindowtest
