#pragma once
// The set finder, "Find a Setlist": the user picks one of the stored set lists, to copy its
// running order and act into a new set list (newfromexisting.h). It works in its caller's
// workspace: its list tmpSetlists holds the committed set lists (of the act of the act filter
// when gnActPK is not 0) with their act's name and is dropped again when the window closes.
//
// Enter in the list or a double click on a row chooses that set list: plChosen is set, the
// caller's tblSetlists is left on the chosen set list and the window closes. Cancel and Esc close
// it without a choice. The caller creates plChosen (false) before opening the window and reads it
// afterwards. The sort choice is remembered in the settings, section FRMFINDSET, key SORT.

#include "libs/gigkit.h"

#include <QPointer>

namespace gw {

class Workspace;
class cmdbase;
class gengrid;

class frmfindset : public frmgkbase {
    Q_OBJECT
    Q_PROPERTY(bool plChosen READ plChosen WRITE setplChosen)
public:
    // Works in the given workspace, else in its parent's (the caller's).
    explicit frmfindset(QWidget* parent = nullptr, Workspace* workspace = nullptr);
    ~frmfindset() override;

    bool plChosen() const { return m_plChosen; }
    void setplChosen(bool chosen) { m_plChosen = chosen; }
    // The key of the chosen set list; 0 while none is chosen.
    qint64 chosenid() const { return m_chosenid; }

    // The position (1 to 3) of the sort choice, and choosing one: the list takes that order and
    // its first row becomes current. A position out of range gives 1.
    int sortposition() const;
    void setsortposition(int position);

    // Chooses the current row of the list and closes the window; nothing with an empty list.
    void choose();

    void done(int result) override;

protected:
    void formcreated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applysort(int position);
    // Writes the sort choice and drops the list, once.
    void release();

    QPointer<Workspace> m_ws;
    bool m_plChosen = false;
    qint64 m_chosenid = 0;
    bool m_released = false;

    cbogkbase* m_sort = nullptr;
    gengrid* m_grid = nullptr;
    cmdbase* m_cancel = nullptr;
};

// The texts and names of the window.
inline constexpr const char* kFindSetCaption = "Find a Setlist";
inline constexpr const char* kFindSetSection = "FRMFINDSET";
inline constexpr const char* kFindSetSortKey = "SORT";
inline constexpr const char* kFindSetList = "tmpSetlists";

} // namespace gw
