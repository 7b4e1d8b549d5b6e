#pragma once
// The plain base classes: one for each kind of control, with a handful of defaults. The
// application's windows and controls are made of their gigkit descendants (gigkit.h).
//
// Defaults that carry meaning: a form is centred on the screen, modal, and works in the workspace
// of its caller; a command group starts with two buttons and value 1, an option group with two
// options and the first selected, a page frame with two pages of the page class.
//
// Text boxes, edit boxes, combo boxes, check boxes and spinners bind to a field (binding.h):
// setcontrolsource("alias.field").

#include "libs/binding.h"
#include "libs/refreshable.h"
#include "libs/workspaceof.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

class QButtonGroup;

namespace gw::baselib {

// A window. Modal and centred on the screen unless told otherwise; works in the workspace of its
// caller (the parent's, or the one current when it is made) unless it declares a private one.
// formcreated() runs once, just before the window is first shown, when every control exists.
class frmbase : public QDialog, public DataWorkspaceOwner, public Refreshable {
    Q_OBJECT
public:
    explicit frmbase(QWidget* parent = nullptr, WorkspaceChoice workspace = WorkspaceChoice::Caller);
    ~frmbase() override;

    Workspace& dataworkspace() const override { return m_workspace.get(); }
    bool privateworkspace() const { return m_workspace.isPrivate(); }
    // Works in the given workspace (a caller's) from now on.
    void setdataworkspace(Workspace& workspace) { m_workspace.share(workspace); }

    bool autocenter() const { return m_autocenter; }
    void setautocenter(bool on) { m_autocenter = on; }

    // The window's own refresh code, run before its controls refresh (set button modes here).
    void refresh() override {}
    // Refreshes the window and every control in it.
    void refreshform();

    void setVisible(bool visible) override;
    // Ends the window like any dialog; a window shown in a sub-window closes that as well.
    void done(int result) override;

protected:
    // Runs once before the window is first shown.
    virtual void formcreated() {}
    void showEvent(QShowEvent* event) override;

private:
    WindowWorkspace m_workspace;
    bool m_created = false;
    bool m_centred = false;
    bool m_autocenter = true;
};

class lblbase : public QLabel {
    Q_OBJECT
public:
    explicit lblbase(QWidget* parent = nullptr) : QLabel(parent) {}
};

class txtbase : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit txtbase(QWidget* parent = nullptr) : QLineEdit(parent), BoundControl(this) {}
    // A box of a short maximum length is as wide as that many characters, and a layout does not
    // stretch it further; a longer one takes the width the layout gives it.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
};

class edtbase : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit edtbase(QWidget* parent = nullptr) : QPlainTextEdit(parent), BoundControl(this) {}
};

class cbobase : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit cbobase(QWidget* parent = nullptr) : QComboBox(parent), BoundControl(this) {}
};

class chkbase : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit chkbase(QWidget* parent = nullptr) : QCheckBox(parent), BoundControl(this) {}
};

class lstbase : public QListWidget {
    Q_OBJECT
public:
    explicit lstbase(QWidget* parent = nullptr) : QListWidget(parent) {}
};

class spnbase : public QSpinBox, public BoundControl {
    Q_OBJECT
public:
    explicit spnbase(QWidget* parent = nullptr) : QSpinBox(parent), BoundControl(this) {}
};

class cmdbase : public QPushButton {
    Q_OBJECT
public:
    // Never the default button of its window by itself: Enter belongs to the focused control.
    explicit cmdbase(QWidget* parent = nullptr) : QPushButton(parent) { setAutoDefault(false); }
};

// A row of buttons; its value is the number (from 1) of the button last pressed.
class cmgbase : public QWidget {
    Q_OBJECT
public:
    explicit cmgbase(QWidget* parent = nullptr, int buttons = 2);
    int value() const { return m_value; }
    void setvalue(int value) { m_value = value; }
    QPushButton* button(int number) const;  // from 1
    int buttoncount() const;
    QPushButton* addbutton(const QString& caption);

signals:
    void pressed(int number);

private:
    QButtonGroup* m_group;
    int m_value;
};

class opbbase : public QRadioButton {
    Q_OBJECT
public:
    explicit opbbase(QWidget* parent = nullptr) : QRadioButton(parent) {}
};

// A group of options; its value is the number (from 1) of the selected option, 0 for none.
class opgbase : public QGroupBox {
    Q_OBJECT
public:
    explicit opgbase(QWidget* parent = nullptr, int options = 2);
    int value() const;
    void setvalue(int value);
    QRadioButton* option(int number) const;  // from 1
    int optioncount() const;
    QRadioButton* addoption(const QString& caption);

signals:
    void valueChanged(int value);

private:
    QButtonGroup* m_group;
};

class grdbase : public QTableView {
    Q_OBJECT
public:
    explicit grdbase(QWidget* parent = nullptr) : QTableView(parent) {}
};

class pagbase : public QWidget {
    Q_OBJECT
public:
    explicit pagbase(QWidget* parent = nullptr) : QWidget(parent) {}
};

// A page frame with two pages ("Page1", "Page2") of the page class.
class pgfbase : public QTabWidget {
    Q_OBJECT
public:
    explicit pgfbase(QWidget* parent = nullptr, int pages = 2);
    pagbase* page(int number) const;  // from 1
};

class cntbase : public QFrame {
    Q_OBJECT
public:
    explicit cntbase(QWidget* parent = nullptr) : QFrame(parent) {}
};

class ctlbase : public QWidget {
    Q_OBJECT
public:
    explicit ctlbase(QWidget* parent = nullptr) : QWidget(parent) {}
};

// A non-visual object.
class cstbase : public QObject {
    Q_OBJECT
public:
    explicit cstbase(QObject* parent = nullptr) : QObject(parent) {}
};

class imgbase : public QLabel {
    Q_OBJECT
public:
    explicit imgbase(QWidget* parent = nullptr) : QLabel(parent) { setScaledContents(true); }
};

class linbase : public QFrame {
    Q_OBJECT
public:
    explicit linbase(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::HLine); }
};

class shpbase : public QFrame {
    Q_OBJECT
public:
    explicit shpbase(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::Box); }
};

class timbase : public QTimer {
    Q_OBJECT
public:
    explicit timbase(QObject* parent = nullptr) : QTimer(parent) {}
};

class tlbbase : public QToolBar {
    Q_OBJECT
public:
    explicit tlbbase(QWidget* parent = nullptr) : QToolBar(parent) {}
};

} // namespace gw::baselib
