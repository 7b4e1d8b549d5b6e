#pragma once
// Windows open one another by name: each subsystem registers its windows' factories at start-up,
// and callers ask for a window by name, so no subsystem includes another's window headers just to
// open it. Names are matched without regard to case.

#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

namespace gw {

// Makes the window; args are the caller's parameters; parent may be null.
using WindowFactory = std::function<QWidget*(QWidget* parent, const QVariantList& args)>;

void registerWindow(const QString& name, WindowFactory factory);
bool hasWindow(const QString& name);
// The new window, not yet shown; null when no window has that name.
QWidget* createWindow(const QString& name, QWidget* parent = nullptr, const QVariantList& args = {});
// Forgets every registration (tests).
void clearWindowRegistry();

} // namespace gw
