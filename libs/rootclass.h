#pragma once
// The second family of base classes, one for each kind of control, prefixed x. Those that carry
// behaviour: xfrm (a window with its own data workspace), xpgf and xpg (the bases of the edit-mode
// page frame, genpageframe.h) and xtbr (the toolbar). The group classes and the page frame start
// empty. Text boxes, edit boxes, combo boxes, check boxes and spinners bind to a field.

#include "libs/baselib.h"
#include "libs/workspacesettings.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace gw {

// A window with its own private data workspace, set up before any control exists: tables open
// shared, buffered optimistically by the windows that edit them, and the settings of
// WorkspaceSettings. Data shown from shared tables is re-read every refreshSeconds while the
// cursor holds no pending change. Modal unless told otherwise; every control gets the
// user-interface font before the window is first shown.
class xfrm : public QDialog, public DataWorkspaceOwner, public Refreshable {
    Q_OBJECT
public:
    explicit xfrm(QWidget* parent = nullptr);
    ~xfrm() override;

    Workspace& dataworkspace() const override { return *m_workspace; }
    void refresh() override {}
    void refreshform();
    void setVisible(bool visible) override;
    // Ends the window like any dialog; a window shown in a sub-window closes that as well.
    void done(int result) override;
    // Re-reads the shared tables of the workspace that hold no pending change and refreshes the
    // window when one was re-read (what the refresh interval runs).
    void refreshsharedtables();

protected:
    virtual void formcreated();

private:
    std::unique_ptr<Workspace> m_workspace;
    QTimer* m_refreshTimer;
    bool m_created = false;
};

class xlbl : public QLabel {
    Q_OBJECT
public:
    explicit xlbl(QWidget* parent = nullptr) : QLabel(parent) {}
};

class xtxt : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit xtxt(QWidget* parent = nullptr) : QLineEdit(parent), BoundControl(this) {}
};

class xedt : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit xedt(QWidget* parent = nullptr) : QPlainTextEdit(parent), BoundControl(this) {}
};

class xcbo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit xcbo(QWidget* parent = nullptr) : QComboBox(parent), BoundControl(this) {}
};

class xchk : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit xchk(QWidget* parent = nullptr) : QCheckBox(parent), BoundControl(this) {}
};

class xlst : public QListWidget {
    Q_OBJECT
public:
    explicit xlst(QWidget* parent = nullptr) : QListWidget(parent) {}
};

class xspn : public QSpinBox, public BoundControl {
    Q_OBJECT
public:
    explicit xspn(QWidget* parent = nullptr) : QSpinBox(parent), BoundControl(this) {}
};

class xcmd : public QPushButton {
    Q_OBJECT
public:
    // Never the default button of its window by itself: Enter belongs to the focused control.
    explicit xcmd(QWidget* parent = nullptr) : QPushButton(parent) { setAutoDefault(false); }
};

// A row of buttons that starts without any.
class xcmg : public baselib::cmgbase {
    Q_OBJECT
public:
    explicit xcmg(QWidget* parent = nullptr) : cmgbase(parent, 0) {}
};

class xopt : public QRadioButton {
    Q_OBJECT
public:
    explicit xopt(QWidget* parent = nullptr) : QRadioButton(parent) {}
};

// A group of options that starts without any.
class xopg : public baselib::opgbase {
    Q_OBJECT
public:
    explicit xopg(QWidget* parent = nullptr) : opgbase(parent, 0) {}
};

class xgrd : public QTableView {
    Q_OBJECT
public:
    explicit xgrd(QWidget* parent = nullptr) : QTableView(parent) {}
};

// A page frame that starts without pages.
class xpgf : public QTabWidget {
    Q_OBJECT
public:
    explicit xpgf(QWidget* parent = nullptr) : QTabWidget(parent) {}
};

class xpg : public QWidget {
    Q_OBJECT
public:
    explicit xpg(QWidget* parent = nullptr) : QWidget(parent) {}
};

class xcnt : public QFrame {
    Q_OBJECT
public:
    explicit xcnt(QWidget* parent = nullptr) : QFrame(parent) {}
};

class xctl : public QWidget {
    Q_OBJECT
public:
    explicit xctl(QWidget* parent = nullptr) : QWidget(parent) {}
};

class xcus : public QObject {
    Q_OBJECT
public:
    explicit xcus(QObject* parent = nullptr) : QObject(parent) {}
};

class ximg : public QLabel {
    Q_OBJECT
public:
    explicit ximg(QWidget* parent = nullptr) : QLabel(parent) { setScaledContents(true); }
};

class xlin : public QFrame {
    Q_OBJECT
public:
    explicit xlin(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::HLine); }
};

class xshp : public QFrame {
    Q_OBJECT
public:
    explicit xshp(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::Box); }
};

class xtmr : public QTimer {
    Q_OBJECT
public:
    explicit xtmr(QObject* parent = nullptr) : QTimer(parent) {}
};

// A place for an embedded document or control.
class xole : public QWidget {
    Q_OBJECT
public:
    explicit xole(QWidget* parent = nullptr) : QWidget(parent) {}
};

// An active document: a non-visual object.
class xacd : public QObject {
    Q_OBJECT
public:
    explicit xacd(QObject* parent = nullptr) : QObject(parent) {}
};

// A hyperlink: opens an address with the program the desktop associates with it.
class xhyp : public QObject {
    Q_OBJECT
public:
    explicit xhyp(QObject* parent = nullptr) : QObject(parent) {}
    bool navigateto(const QUrl& address);
};

// A separator between toolbar buttons.
class xsep : public QFrame {
    Q_OBJECT
public:
    explicit xsep(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::VLine); }
};

// The toolbar base. The application itself shows no toolbar; a toolbar opens windows by name
// (doform) and, when destroyed, releases every open window and ends the event loop unless
// plNoClear is set.
class xtbr : public QToolBar, public Refreshable {
    Q_OBJECT
public:
    explicit xtbr(QWidget* parent = nullptr);
    ~xtbr() override;

    void refresh() override {}

    // Opens the window named tcForm: nothing while a modal window is active; "Please pass the
    // form name." for an empty name; an open window of that name is brought to the front; else
    // the window is made and registered under its name. Every window of this program opens
    // directly; tcApp, the module that would open it in a deployed build, is accepted for callers
    // that name one.
    void doform(const QString& tcForm, const QString& tcApp = {});
    // Disables every button placed directly on the toolbar except those named cmdexit...
    void disablebuttons();
    void enablebuttons();
    // True when a window is active and it is modal.
    static bool isactiveformmodal();

    // How the toolbar's destruction ends the event loop (tests replace it; empty: quit the
    // application's loop). Returns the previous one.
    static std::function<void()> setendloop(std::function<void()> end);
};

// The application toolbar, when one exists; a genform window refreshes it on activation.
QPointer<xtbr>& oToolbar();

} // namespace gw
