#pragma once
// The mover list: two lists side by side, a source of available rows and a destination of chosen
// rows, with buttons, double-click and drag and drop to move rows between them, and handles to
// the left of the destination's rows by which a row is dragged to a new place.
//
// Each list shows a cursor of the window's workspace (a query result, or a working cursor the
// control makes empty): columns 1, 2 and 3 are fields of that cursor; column 1 is shown, the other
// columns are keys that travel with the row. The source list keeps its rows sorted by column 1;
// the destination keeps them in the order they were added (record order of its cursor), and its
// reordering moves the rows' values, so the destination is a working cursor, never a table.
//
// The classes of this library carry the names the windows use: cmdbase (a button that cannot be
// pressed twice while its action runs), cntbase, cbobase, lstbase (a list, which may keep the rows
// moved out of it) and cntmover (the control).

#include "setlists/movermodel.h"

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QDrag;
class QLabel;

namespace gw {
class Workspace;
}

namespace gw::moverlist {

class cntmover;

// A click disables the button, runs OnClick and enables it again, so that a slow action cannot
// be started twice (unless ldisableonclick is false).
class cmdbase : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool ldisableonclick READ ldisableonclick WRITE setldisableonclick)
public:
    explicit cmdbase(QWidget* parent = nullptr);
    bool ldisableonclick() const { return m_disable; }
    void setldisableonclick(bool on) { m_disable = on; }
    // What OnClick runs.
    void setonclick(std::function<void()> action) { m_action = std::move(action); }
    virtual void OnClick();

private:
    void wasclicked();
    bool m_disable = true;
    std::function<void()> m_action;
};

// A container without a border.
class cntbase : public QFrame {
    Q_OBJECT
public:
    explicit cntbase(QWidget* parent = nullptr);
};

class cbobase : public QComboBox {
    Q_OBJECT
public:
    explicit cbobase(QWidget* parent = nullptr) : QComboBox(parent) {}
};

// One list of the mover. With lremoveitems (the default) rows moved out of it leave it; without,
// they are copied and stay. With lmoverbars each row has a handle at its left by which the user
// drags it to a new place.
class lstbase : public QListView {
    Q_OBJECT
    Q_PROPERTY(bool lremoveitems READ lremoveitems WRITE setlremoveitems)
    Q_PROPERTY(bool lmoverbars READ lmoverbars WRITE setlmoverbars)
public:
    explicit lstbase(QWidget* parent = nullptr);

    bool lremoveitems() const { return m_removeitems; }
    void setlremoveitems(bool on) { m_removeitems = on; }
    bool lmoverbars() const { return m_moverbars; }
    void setlmoverbars(bool on);

    MoverModel* movermodel() const { return m_model; }
    Cursor* cursor() const { return m_model->cursor(); }
    int rowcount() const { return m_model->rowCount(); }
    // The value of column 1..3 of a row (by its place in the list).
    QVariant value(int row, int column) const { return m_model->columnvalue(row, column); }
    // The column-1 texts from the top.
    QStringList texts() const;
    // The places of the selected rows, from the top.
    QList<int> selectedrows() const;
    // Selects exactly these rows (the first becomes the current row and is scrolled to).
    void selectrows(const QList<int>& rows);

    // Where the handle of a row is drawn and grabbed, in viewport coordinates; empty without
    // handles.
    QRect handlerect(int row) const;
    static int handlewidth();

    void setmover(cntmover* mover) { m_mover = mover; }

signals:
    // The Delete key was pressed in the list.
    void deletepressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The gap a handle drag would drop its row into (0 above the first row, rowcount() below the
    // last), from a point of the viewport.
    int gapat(QPoint p) const;
    void endhandledrag();

    MoverModel* m_model;
    cntmover* m_mover = nullptr;
    bool m_removeitems = true;
    bool m_moverbars = false;
    int m_handlerow = -1;     // the row whose handle is held
    bool m_handledrag = false;  // the held row is being dragged
    int m_handlegap = -1;
};

class cntmover : public cntbase {
    Q_OBJECT
    Q_PROPERTY(int nmousex READ nmousex WRITE setnmousex)
    Q_PROPERTY(int nmousey READ nmousey WRITE setnmousey)
    Q_PROPERTY(int ndragthreshold READ ndragthreshold WRITE setndragthreshold)
    Q_PROPERTY(QString cdropicon READ cdropicon WRITE setcdropicon)
    Q_PROPERTY(QString cnodropicon READ cnodropicon WRITE setcnodropicon)
public:
    // What a list and its cursor are: the alias in the window's workspace and the fields of
    // columns 1, 2 and 3 (the first at least).
    struct ListSource {
        QString alias;
        QStringList fields;
    };
    enum class DragState { Enter, Leave, Over };
    enum class Place { Top, Up, Down, Bottom };
    enum class Reorder { NoSelection, AtEnd, Moved };
    // Runs a drag the control has prepared and returns what the drop did.
    using DragRunner = std::function<Qt::DropAction(QDrag*)>;

    explicit cntmover(QWidget* parent = nullptr);
    ~cntmover() override;

    lstbase* lstSource() const { return m_source; }
    lstbase* lstDestination() const { return m_destination; }
    cmdbase* cmdMove() const { return m_move; }
    cmdbase* cmdMoveAll() const { return m_moveall; }
    cmdbase* cmdRemove() const { return m_remove; }
    cmdbase* cmdRemoveAll() const { return m_removeall; }
    QLabel* lblSource() const { return m_sourcecaption; }
    QLabel* lblDestination() const { return m_destinationcaption; }

    int nmousex() const { return m_mousex; }
    void setnmousex(int x) { m_mousex = x; }
    int nmousey() const { return m_mousey; }
    void setnmousey(int y) { m_mousey = y; }
    int ndragthreshold() const { return m_threshold; }
    void setndragthreshold(int pixels) { m_threshold = pixels; }
    const QString& cdropicon() const { return m_dropicon; }
    void setcdropicon(const QString& name) { m_dropicon = name; }
    const QString& cnodropicon() const { return m_nodropicon; }
    void setcnodropicon(const QString& name) { m_nodropicon = name; }

    // The captions over the lists (with "&" before an access key; "" hides a caption). A caption
    // is its list's buddy, so its text is what a screen reader speaks for the list.
    void setcaptions(const QString& source, const QString& destination);
    // Shows or hides the four buttons between the lists.
    void setbuttonsvisible(bool visible);

    // Puts each list on its cursor: the cursor open under the alias, or a new empty working
    // cursor of text fields when none is. The source is put in order of column 1 when its cursor
    // has no order yet. False when an alias or a column field is missing.
    bool Init(const ListSource& source, const ListSource& destination);

    // Moves or copies the selected rows of the list to the other list; the number of rows added
    // to the other list.
    virtual int moveitems(lstbase* from);
    // Begins dragging the list's selected rows once the pointer, with the button held, is at
    // least ndragthreshold pixels (across or down) from where the button went down. True when a
    // drag was run.
    bool startdrag(lstbase* list, int x, int y);
    // The pointer to show while rows of the dragged list are over the list `over`: cdropicon
    // over the other list, cnodropicon anywhere else. Shows it and returns its name; "" after
    // Leave.
    QString changeicon(lstbase* source, DragState state, lstbase* over);
    // The pointer shown while the current drag is over a list; "" when none.
    const QString& currenticon() const { return m_currenticon; }

    // What a double click on a list does: the owner's double-click hook when it takes the
    // click, else moveitems from the list.
    virtual void dblclick(lstbase* list);
    // What rows of `from` dropped on `target` do: the owner's drop hook when it takes the drop,
    // else moveitems from `from` unless it is the target. True when rows were added.
    virtual bool dropon(lstbase* target, lstbase* from);

    // Hooks by which the owner decides a double click or a drop itself (for instance: edit the
    // song instead of copying it, or ignore what is dropped on the picker). A hook that returns
    // true has taken the event and the control does nothing more; false lets the control's own
    // rule run.
    void setdblclickhook(std::function<bool(lstbase* list)> hook) { m_dblclickhook = std::move(hook); }
    void setdrophook(std::function<bool(lstbase* target, lstbase* from)> hook) { m_drophook = std::move(hook); }

    // The buttons' actions: every row of the source to the destination (in source order), then
    // the source emptied; and the reverse.
    void moveall();
    void removeall();

    // The destination's running order. Moves its (first) selected row to the top, one up, one
    // down or to the bottom and leaves it selected there.
    Reorder moveselected(Place place);
    // Moves the destination's row at `from` to the place `to` (both from the top); the rows
    // between close up. False when either is out of range.
    bool moverow(int from, int to);
    // Removes the destination's selected rows; the values of their columns 1..3, from the top.
    QList<QVariantList> removeselected();
    // Empties the destination.
    void cleardestination();

    // How drags run (the window system's drag by default); tests hand in their own.
    void setdragrunner(DragRunner runner) { m_runner = std::move(runner); }

signals:
    // Raised after a row of the destination was dragged by its handle to another place.
    void itemmoved(int from, int to);
    // Rows were moved or copied into the list.
    void itemsmoved(gw::moverlist::lstbase* to, int count);

protected:
    lstbase* otherlist(const lstbase* list) const;
    Workspace& workspace() const;
    // Step common to both controls: the selected rows of a list that removes its items go to the
    // other list (column 1 only) and leave this one, none skipped. The number moved.
    int transfer(lstbase* from);
    // Appends a row to the list: at the end of the destination, at its sorted place in the source.
    bool addrow(lstbase* to, const QVariantMap& values);
    // The field name of column 1..3 of a list ("" when it has none).
    QString columnfield(const lstbase* list, int column) const;

private:
    bool bind(lstbase* list, const ListSource& source, bool sorted, int side);
    void emptylist(lstbase* list);
    Qt::DropAction rundrag(lstbase* list);

    lstbase* m_source;
    lstbase* m_destination;
    cmdbase* m_move;
    cmdbase* m_moveall;
    cmdbase* m_remove;
    cmdbase* m_removeall;
    QLabel* m_sourcecaption;
    QLabel* m_destinationcaption;
    QWidget* m_buttons;
    int m_mousex = 0;
    int m_mousey = 0;
    int m_threshold = 8;
    QString m_dropicon = QStringLiteral("DragMove.cur");
    QString m_nodropicon = QStringLiteral("NoDrop01.Cur");
    QString m_currenticon;
    bool m_dragging = false;
    DragRunner m_runner;
    std::function<bool(lstbase*)> m_dblclickhook;
    std::function<bool(lstbase*, lstbase*)> m_drophook;
};

} // namespace gw::moverlist
