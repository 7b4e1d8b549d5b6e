#pragma once
// The program's application object: an exception that reaches the event loop is handed to the
// global error routine instead of ending the program unrecorded.

#include <QApplication>

#include <functional>

namespace gw {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs call; an exception it throws goes to the global error routine (a GwError with its own
// values, any other as a program error described by routine and lineText). Retry runs call
// again; otherwise the result is false.
bool deliverGuarded(const std::function<bool()>& call, const QString& routine, const QString& lineText);

} // namespace gw
