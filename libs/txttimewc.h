#pragma once
// The song length box: two-digit minutes, a colon and two-digit seconds (mm:ss). The user types
// digits into the mask "99:99"; on leaving, whatever was typed is completed and checked
// (normalizetime), so that "345" becomes 03:45 and an empty box 00:00. An impossible value shows
// the transient notice "Invalid Time Entered", empties the box and keeps the focus there.
// Typing into the last position does not move the focus on: the user leaves with Enter, Tab or
// the mouse.

#include "libs/txtentrybase.h"

#include <QString>

#include <optional>

namespace gw {

// The clean mm:ss value of a box's raw content (digits and blanks around a colon, as the mask
// shows it), or nothing when it cannot be a time of at most 23:59. The first part is read as the
// minutes, the second as the seconds:
//   - blanks at both ends and every colon are removed;
//   - four characters stay as they are, three get a "0" in front, two (the first part) get "00"
//     behind, one or none get "0" in front and "00" behind;
//   - the first two and the last two characters are the parts, each without blanks and padded
//     on the left with "0" to two digits;
//   - the first part must be 0..23 and the second 0..59. Anything but digits and blanks, or more
//     than four characters, is refused as well.
std::optional<QString> normalizetime(const QString& raw);

class txttimewc : public txtentrybase {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged USER true)
public:
    static constexpr const char* kInvalidText = "Invalid Time Entered";

    explicit txttimewc(QWidget* parent = nullptr);

    // The content as the box shows it: "03:45", or blanks around the colon when empty.
    QString value() const;
    void setValue(const QString& value);

signals:
    // The value the user left the box with (the normalised mm:ss); not sent for a refused entry.
    void valueChanged(const QString& value);

protected:
    bool leaving() override;
    QString fittext() const override { return QStringLiteral("00:00"); }
};

} // namespace gw
