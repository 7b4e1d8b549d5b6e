#pragma once
// A pair of dates, "From Date:" and "Through Date:", for choosing the period of a report. An empty
// From date means from the earliest date on (an empty date lies before every other date); an empty
// Through date is read as 12/31/9999. The Through date starts as the day the control was made.
// Callers run checkdates() and then read dfrom() and dthrough().

#include <QDate>
#include <QWidget>

class QLabel;

namespace gw {

class txtdate;

class daterange : public QWidget {
    Q_OBJECT
public:
    static QDate lastDate() { return QDate(9999, 12, 31); }

    explicit daterange(QWidget* parent = nullptr);

    QDate dfrom() const;
    void setDfrom(const QDate& date);
    // Never empty: an empty Through date is first set to 12/31/9999, which the box then shows.
    QDate dthrough();
    void setDthrough(const QDate& date);

    // True when the range may be used; otherwise shows "From Date cannot be greater than To Date.",
    // puts the focus in the From box and returns false.
    bool checkdates();

    txtdate* txtFrom() const { return m_from; }
    txtdate* txtThrough() const { return m_through; }

private:
    txtdate* m_from;
    txtdate* m_through;
};

} // namespace gw
