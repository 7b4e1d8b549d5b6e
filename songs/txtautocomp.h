#pragma once
// A text box with auto-complete: while the user types it offers the values entered earlier in
// the same box (named by cbox, e.g. "artist"), alphabetically, from the auto-complete store
// (autocompstore.h). The box re-reads the store each time it receives the focus, so values
// remembered by another copy of the program meanwhile are offered too, and remembers what it
// holds when the user leaves it.

#include "libs/gigkit.h"

#include <QString>

class QCompleter;
class QStringListModel;

namespace gw {

class txtautocomp : public txtgkbase {
    Q_OBJECT
public:
    explicit txtautocomp(QWidget* parent = nullptr);

    // The box's list in the store.
    const QString& cbox() const { return m_box; }
    void setcbox(const QString& box) { m_box = box; }

    // Re-reads the values of the box from the store.
    void reload();
    // Remembers the box's content in the store now (what leaving the box does).
    void rememberValue();

    QCompleter* completerOf() const { return m_completer; }
    // The values the box offers now, in order.
    QStringList offered() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_box;
    QCompleter* m_completer;
    QStringListModel* m_model;
};

} // namespace gw
