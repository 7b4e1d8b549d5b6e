#pragma once
// "Performance Count": how often each song was performed in a period, with a threshold below
// which a song is left out. Each row is perfcount followed by every field of the song.

#include "reports/frmperformancebase.h"

namespace gw {

class frmperfcount : public frmperformancebase {
    Q_OBJECT
public:
    explicit frmperfcount(QWidget* parent = nullptr);

    spngkbase* threshold() const { return m_threshold; }

    void runreport() override;

private:
    spngkbase* m_threshold = nullptr;
};

inline constexpr const char* kPerfCountCaption = "Performance Count";

} // namespace gw
