#pragma once
// Controls that bring themselves up to date when their window refreshes: a bound box shows its
// field's current value, a button applies its mode.

class QWidget;

namespace gw {

class Refreshable {
public:
    virtual ~Refreshable() = default;
    virtual void refresh() = 0;
};

// Refreshes the widget and everything inside it that can refresh, parents before their children,
// in the order of each widget's children. Helper objects of a control that can refresh (its field
// binding) are refreshed with it.
void refreshcontrols(QWidget* root);

} // namespace gw
