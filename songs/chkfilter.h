#pragma once
// The song filter toggle of the set editor: a check box drawn as a push button, with the filter
// picture while off and another while on (pressed). Its value starts false. Its caption follows
// its value: "Apply Filter" while off, "Clear Filter" while on, access key T in both.
//
// A click flips the value, then: turned on, the filter window "frmFilterSongs" opens modally over
// the filter's owner with the owner's filter, and the owner's filter becomes what the window left
// in its cSongFilterExp; should that be empty (the user cancelled), the toggle turns off again.
// Turned off, the owner's filter is emptied at once. Either way the caption follows the value and
// the refill runs (the song picker is filled afresh under the filter).
//
// The owner is the set list window whose song filter this is: the object given, or else the
// nearest widget above the toggle that has a cSongFilterExp property (a gw::SongFilter).

#include "libs/gigkit.h"
#include "songs/songfilter.h"

#include <QPointer>

#include <functional>

namespace gw {

inline constexpr const char* kFilterWindowName = "frmFilterSongs";
inline constexpr const char* kApplyFilterCaption = "Apply Fil&ter";
inline constexpr const char* kClearFilterCaption = "Clear Fil&ter";
inline constexpr const char* kFilterToggleTooltip = "Applies or Removes a filter to the Song List";

class chkfilter : public chkgkbase {
    Q_OBJECT
public:
    explicit chkfilter(QWidget* parent = nullptr);

    void setfilterowner(QObject* owner) { m_owner = owner; }
    QObject* filterowner() const;
    // The owner's song filter (empty without an owner).
    SongFilter songfilter() const;
    void setsongfilter(const SongFilter& filter);

    // What a click runs once the value has flipped; the menu flips the value (or calls click())
    // and runs this.
    void clickhandling();
    // The caption and picture from the value.
    void setcaption();
    // Refills the song picker; run at the end of every click.
    void setrefill(std::function<void()> refill) { m_refill = std::move(refill); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The click handling is done and the filter is what it will stay.
    void filterchanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void initbutton(class QStyleOptionButton* option) const;

    QPointer<QObject> m_owner;
    std::function<void()> m_refill;
};

} // namespace gw
