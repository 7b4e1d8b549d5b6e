#pragma once
// What the two performance reports share: the act, the period and the order on their face, and
// the run. A performance is one appearance of a song in the running order of a set list dated in
// the period (of the chosen act, when one is chosen); active and inactive songs and placeholders
// count alike. Both print through the layout rptperfcount.

#include "reports/frmreportbase.h"

namespace gw {

class frmperformancebase : public frmreportbase {
    Q_OBJECT
public:
    frmperformancebase(QWidget* parent, const QString& name, const QString& caption, const QStringList& sorts);

    daterange* range() const { return m_range; }
    cbogkbase* sortlist() const { return m_sort; }

protected:
    // Checks the period, selects the rows with the named query (the period, act and order as
    // parameters, with the extra ones), says when there are none, checks for the layout and puts
    // the rows out.
    void runperformance(const QString& queryName, const QVariantMap& extra);

private:
    daterange* m_range = nullptr;
    cbogkbase* m_sort = nullptr;
};

} // namespace gw
