#pragma once
// The dialog facade on Qt's own message boxes, file dialogs and progress dialog.

#include "core/dialogs.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace gw {

class QtDialogs : public QObject, public Dialogs {
    Q_OBJECT
public:
    QtDialogs();
    ~QtDialogs() override;

    MsgResult message(const MessageRequest& request) override;
    void notice(const QString& text) override;
    QString file(const FileRequest& request) override;
    std::unique_ptr<Wait> wait(const QString& text, const QString& title) override;
    PasswordAnswer password(const PasswordRequest& request) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideNotice();
    QPointer<QLabel> m_notice;
};

} // namespace gw
