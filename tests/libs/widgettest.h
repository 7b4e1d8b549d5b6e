#pragma once
// Helpers for widget tests: a shown, active window that the keyboard reaches.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Lets a QString stand in a test's failure message ("<< name").
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

namespace gwtest {

// Shows the window and makes it the active one, so that focus and key input behave as for a user.
inline void showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Lets queued work (focus taken back, selections) run.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace gwtest
