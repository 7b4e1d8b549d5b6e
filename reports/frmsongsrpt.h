#pragma once
// "Songs List": the songs of the library, active, inactive or both, of one act or of all, in one
// of five orders, printed through the song list layout (the setting SONGFORM). Each row holds
// every field of one song.

#include "reports/frmreportbase.h"

namespace gw {

class frmsongsrpt : public frmreportbase {
    Q_OBJECT
public:
    explicit frmsongsrpt(QWidget* parent = nullptr);

    cbogkbase* includelist() const { return m_include; }
    cbogkbase* sortlist() const { return m_sort; }

    void runreport() override;

private:
    cbogkbase* m_include = nullptr;
    cbogkbase* m_sort = nullptr;
};

inline constexpr const char* kSongsRptCaption = "Songs List";

} // namespace gw
