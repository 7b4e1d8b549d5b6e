#pragma once
// A date box: dates are shown and typed MM/DD/YYYY in the mask "99/99/9999" (a two-digit year is
// taken into 1950..2049). The box holds a date or is empty. On leaving, a readable date is shown in
// full; an unreadable one shows the transient notice "Invalid Date" and keeps the focus and the
// text, so the user can correct it. F3 enters today's date (getdate).

#include "libs/txtentrybase.h"

#include <QDate>

namespace gw {

class txtdate : public txtentrybase {
    Q_OBJECT
    Q_PROPERTY(QDate value READ date WRITE setDate NOTIFY valueChanged USER true)
public:
    static constexpr const char* kInvalidText = "Invalid Date";

    explicit txtdate(QWidget* parent = nullptr);

    // The date the box holds (null when empty): what was set or what the user last left it with.
    QDate date() const { return m_date; }
    bool isEmpty() const { return m_date.isNull(); }
    // Shows the date (a null date empties the box); sends valueChanged when the date changes.
    void setDate(const QDate& date);

signals:
    void valueChanged(const QDate& date);

protected:
    bool leaving() override;
    QString fittext() const override { return QStringLiteral("00/00/0000"); }

private:
    QDate m_date;
};

} // namespace gw
