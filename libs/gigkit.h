#pragma once
// The application's control classes: one for each baselib class, named with the gk infix.
// Windows are frmgkbase windows; their controls are these classes.
//
// frmgkbase gives every control the one user-interface font and makes the window's designed size
// its minimum (the user can enlarge it, never shrink it below its design); its member
// Anchorsetter1 lets the controls follow the window. Labels and check boxes show the colour of
// whatever they stand on. cbogkbase is a drop-down list with the "Manage ..." shortcut menu.
// The other classes add nothing to their baselib classes.

#include "libs/baselib.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace gw {

class frmgkbase : public baselib::frmbase {
    Q_OBJECT
public:
    explicit frmgkbase(QWidget* parent = nullptr, WorkspaceChoice workspace = WorkspaceChoice::Caller);

protected:
    // Anchors the controls, applies the font and sets the minimum size. A window that extends it
    // calls this first.
    void formcreated() override;
};

class lblgkbase : public baselib::lblbase {
    Q_OBJECT
public:
    explicit lblgkbase(QWidget* parent = nullptr);
};

class txtgkbase : public baselib::txtbase {
    Q_OBJECT
public:
    explicit txtgkbase(QWidget* parent = nullptr) : txtbase(parent) {}
};

class edtgkbase : public baselib::edtbase {
    Q_OBJECT
public:
    explicit edtgkbase(QWidget* parent = nullptr) : edtbase(parent) {}
};

// One entry of a combo's list: what it shows and the value it stands for.
struct ComboEntry {
    QString text;
    QVariant value;
};

// A drop-down list (the user picks an entry and cannot type). Its list comes from its row
// source: the rows of a cursor of the window's workspace, or a function. With lmanage set, a
// right click offers "Manage " + clookupname, which opens the window cformtocall (modal, so the
// combo waits) and then re-reads the list, so entries added, changed or deleted there show at once.
class cbogkbase : public baselib::cbobase {
    Q_OBJECT
public:
    explicit cbogkbase(QWidget* parent = nullptr);

    bool lmanage() const { return m_lmanage; }
    void setlmanage(bool on) { m_lmanage = on; }
    const QString& clookupname() const { return m_clookupname; }
    void setclookupname(const QString& name) { m_clookupname = name; }
    const QString& cformtocall() const { return m_cformtocall; }
    void setcformtocall(const QString& name) { m_cformtocall = name; }

    // The list: the display field and the value field of each visible row of the alias, in the
    // cursor's order (the value field empty: the entry's value is its text).
    void setrowsource(const QString& alias, const QString& displayField, const QString& valueField = {});
    void setrowsource(std::function<QList<ComboEntry>()> rows);
    // Re-reads the list from the row source; the value shown stays when it is still in the list.
    void requery();

    // The value of the chosen entry (its text when it has no value); null when none is chosen.
    QVariant value() const;
    void setvalue(const QVariant& value);

    // The "Manage" menu: nothing when lmanage is false. Returns the menu's choice (pnMenuChoice).
    int showmenu();
    // What a right click does: showmenu(). A window may add to it.
    virtual void rightclick() { showmenu(); }

signals:
    // The managing window has closed (and is still alive): read what it left behind.
    void managed(QWidget* form);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_lmanage = false;
    QString m_clookupname;
    QString m_cformtocall;
    std::function<QList<ComboEntry>()> m_rows;
};

class chkgkbase : public baselib::chkbase {
    Q_OBJECT
public:
    explicit chkgkbase(QWidget* parent = nullptr);
};

class lstgkbase : public baselib::lstbase {
    Q_OBJECT
public:
    explicit lstgkbase(QWidget* parent = nullptr) : lstbase(parent) {}
};

class spngkbase : public baselib::spnbase {
    Q_OBJECT
public:
    explicit spngkbase(QWidget* parent = nullptr) : spnbase(parent) {}
};

class cmdgkbase : public baselib::cmdbase {
    Q_OBJECT
public:
    explicit cmdgkbase(QWidget* parent = nullptr) : cmdbase(parent) {}
};

class cmggkbase : public baselib::cmgbase {
    Q_OBJECT
public:
    explicit cmggkbase(QWidget* parent = nullptr, int buttons = 2) : cmgbase(parent, buttons) {}
};

class opbgkbase : public baselib::opbbase {
    Q_OBJECT
public:
    explicit opbgkbase(QWidget* parent = nullptr) : opbbase(parent) {}
};

class opggkbase : public baselib::opgbase {
    Q_OBJECT
public:
    explicit opggkbase(QWidget* parent = nullptr, int options = 2) : opgbase(parent, options) {}
};

class grdgkbase : public baselib::grdbase {
    Q_OBJECT
public:
    explicit grdgkbase(QWidget* parent = nullptr) : grdbase(parent) {}
};

class pgfgkbase : public baselib::pgfbase {
    Q_OBJECT
public:
    explicit pgfgkbase(QWidget* parent = nullptr, int pages = 2) : pgfbase(parent, pages) {}
};

class paggkbase : public baselib::pagbase {
    Q_OBJECT
public:
    explicit paggkbase(QWidget* parent = nullptr) : pagbase(parent) {}
};

class cntgkbase : public baselib::cntbase {
    Q_OBJECT
public:
    explicit cntgkbase(QWidget* parent = nullptr) : cntbase(parent) {}
};

class ctlgkbase : public baselib::ctlbase {
    Q_OBJECT
public:
    explicit ctlgkbase(QWidget* parent = nullptr) : ctlbase(parent) {}
};

class cstgkbase : public baselib::cstbase {
    Q_OBJECT
public:
    explicit cstgkbase(QObject* parent = nullptr) : cstbase(parent) {}
};

class imggkbase : public baselib::imgbase {
    Q_OBJECT
public:
    explicit imggkbase(QWidget* parent = nullptr) : imgbase(parent) {}
};

class lingkbase : public baselib::linbase {
    Q_OBJECT
public:
    explicit lingkbase(QWidget* parent = nullptr) : linbase(parent) {}
};

class shpgkbase : public baselib::shpbase {
    Q_OBJECT
public:
    explicit shpgkbase(QWidget* parent = nullptr) : shpbase(parent) {}
};

class timgkbase : public baselib::timbase {
    Q_OBJECT
public:
    explicit timgkbase(QObject* parent = nullptr) : timbase(parent) {}
};

class tlbgkbase : public baselib::tlbbase {
    Q_OBJECT
public:
    explicit tlbgkbase(QWidget* parent = nullptr) : tlbbase(parent) {}
};

} // namespace gw
