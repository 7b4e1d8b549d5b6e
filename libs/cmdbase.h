#pragma once
// The mode-driven command button. A window controls a button through its mode cObjMode and a
// refresh: "E" enabled, "D" disabled, "H" disabled and hidden; any other letter becomes "E".
// Setting the enabled state directly lasts only until the next refresh.
// The ready-made buttons (genbuttons.h) derive from it: each has its caption with access key, its
// picture left of the caption, and some a click of their own. A window may replace a button's
// click with its own, which may still run the class's click as part of it.

#include "libs/refreshable.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

namespace gw {

class RecordContainer;

class cmdbase : public QPushButton, public Refreshable {
    Q_OBJECT
    Q_PROPERTY(QString cObjMode READ cObjMode WRITE setCObjMode)
public:
    explicit cmdbase(QWidget* parent = nullptr);
    ~cmdbase() override;

    QString cObjMode() const { return m_mode; }
    // Takes effect at the next refresh.
    void setCObjMode(const QString& mode) { m_mode = mode; }
    // Applies cObjMode to the enabled and visible state.
    void refresh() override;

    // Replaces the class's click; an empty function gives the class's click back.
    void setclick(std::function<void()> click) { m_click = std::move(click); }
    // What a click does for this class; the plain button does nothing of its own.
    virtual void classclick() {}

    // True when the Esc key presses this button (while it is visible and enabled). The key is
    // the form's (formfocus.h): inside a sub-window of the main window it reaches only the buttons
    // of the form that has the focus. When a form shows several such buttons, Esc presses the
    // first of them.
    bool escPresses() const { return m_esc; }

protected:
    bool event(QEvent* event) override;
    // Caption (with "&" before the access key), picture name (gw::icon) and the Esc key.
    void setup(const QString& caption, const QString& picture, bool esc = false);
    // The record protocol of the container the button stands in. Without one, the fault is
    // reported to the error routine (naming the operation) and null returned.
    RecordContainer* container(const char* operation) const;

private:
    QString m_mode = QStringLiteral("E");
    std::function<void()> m_click;
    void placeesc();
    void inkpicture();

    bool m_esc = false;
    QPointer<QObject> m_escKey;
    QString m_picture;
};

} // namespace gw
