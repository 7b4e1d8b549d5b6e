/*
 * Catches exceptions at the point where Qt delivers an event, because they must not travel through
 * Qt's event loop. notify describes the delivery, and deliverGuarded runs it and repeats it for as
 * long as the error routine answers Retry.
 */
#include "shell/application.h"

#include "core/errors.h"

#include <QEvent>
#include <QMetaEnum>

#include <exception>

namespace gw {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const auto deliver = [&] { return QApplication::notify(receiver, event); };
    // Both texts are made before the delivery, since a handler may delete the receiver and its
    // names could not be read afterwards.
    const QString routine = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
    const QString lineText = QStringLiteral("event %1 to %2")
                                 .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())),
                                      receiver ? receiver->objectName() : QString());
    return deliverGuarded(deliver, routine, lineText);
}

bool deliverGuarded(const std::function<bool()>& call, const QString& routine, const QString& lineText)
{
    for (;;) {
        ErrorInfo info;
        try {
            return call();
        } catch (const GwError& e) {
            info = e.info();
        } catch (const std::exception& e) {
            info = ErrorInfo{err::ProgramError, QString::fromLocal8Bit(e.what()), lineText, routine, 0, {}};
        } catch (...) {
            info = ErrorInfo{err::ProgramError, QStringLiteral("Unknown exception"), lineText, routine, 0, {}};
        }
        // Called outside the catch blocks, so the exception is already released while the error
        // routine runs.
        if (raiseError(info) != ErrorAction::Retry)
            return false;
    }
}

} // namespace gw
