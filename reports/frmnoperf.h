#pragma once
// "Songs Not Performed": every song of the library without a performance in a period, active or
// not, placeholders included. Each row is perfcount (always 0) followed by every field of the song.

#include "reports/frmperformancebase.h"

namespace gw {

class frmnoperf : public frmperformancebase {
    Q_OBJECT
public:
    explicit frmnoperf(QWidget* parent = nullptr);

    void runreport() override;
};

inline constexpr const char* kNoPerfCaption = "Songs Not Performed";

} // namespace gw
