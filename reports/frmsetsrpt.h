#pragma once
// "Setlists Report": every set list of a period, of one act or of all, with its running order,
// printed through the default set list layout (the setting SETLISTFORM). Each row is one song of
// a running order: the set list's fields, norder, the song's fields and the act's name.

#include "reports/frmreportbase.h"

namespace gw {

class frmsetsrpt : public frmreportbase {
    Q_OBJECT
public:
    explicit frmsetsrpt(QWidget* parent = nullptr);

    cbogkbase* sortlist() const { return m_sort; }
    daterange* range() const { return m_range; }

    void runreport() override;

private:
    cbogkbase* m_sort = nullptr;
    daterange* m_range = nullptr;
};

inline constexpr const char* kSetsRptCaption = "Setlists Report";

} // namespace gw
