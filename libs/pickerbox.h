#pragma once
// The face both picker families share: a name box and a "Browse..." button. The box shows the
// picker's value at every refresh, and what the user types goes into the picker's store.

#include "libs/refreshable.h"

#include <QString>
#include <QWidget>

class QPushButton;

namespace gw {

class txtpickname;

class pickerbox : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The box shows the current value.
    void refresh() override;
    txtpickname* txtFile_Name() const { return m_box; }

protected:
    // buttonName: the browse button's object name, which windows and tests find it by.
    pickerbox(const QString& buttonName, QWidget* parent);
    QPushButton* browseButton() const { return m_button; }

    // The value the box is bound to, and its store.
    virtual QString boundValue() const = 0;
    virtual void storeTyped(const QString& text) = 0;
    // What a click on the button does.
    virtual void browseclicked() = 0;

private:
    txtpickname* m_box;
    QPushButton* m_button;
};

} // namespace gw
