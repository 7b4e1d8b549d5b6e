#pragma once
// Opening application windows by name, through the window registry (core/windowregistry.h).
// A window opened by name is registered under that name while it is open, so that it is found
// again (and never opened twice by the toolbar) and can be released by name.

#include "core/errors.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace gw {

// Opens the named window. A modal dialog runs until the user closes it, so the call waits; the
// window is then handed to `closed`, which may read what it left behind (its properties), and
// destroyed. A modeless window is shown and stays registered until it closes. On a failure
// (no window of that name, or an error while making it) the error is shown (showopenerror) and
// false returned.
bool openform(const QString& name, QWidget* parent = nullptr, const QVariantList& args = {},
              const std::function<void(QWidget*)>& closed = {});

// The open window registered under the name (without regard to case), or null.
QWidget* openwindow(const QString& name);
// The names of the open windows, in the order they were opened.
QStringList openwindownames();
// Closes and destroys the open window of that name and forgets it; nothing when there is none.
void releasewindow(const QString& name);

// "Error: <number> - <message>", a line break, "Program: <procedure> - Line: <line>"; stop icon,
// titled "Error".
void showopenerror(const ErrorInfo& error);

} // namespace gw
