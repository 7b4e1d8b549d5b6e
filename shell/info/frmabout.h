#pragma once
// The About window, "About Gigwright": the logo, the program's name, the rights line, the maker
// and its web address as a hot link, "Version " and the version the program was built as (an empty
// line when there is none), the credit of the icon set with a hot link to its site, and OK.

#include "libs/gigkit.h"

namespace gw {

class cmdok;
class lblhotlink;

class frmAbout : public frmgkbase {
    Q_OBJECT
public:
    // currentYear: the year the rights line runs to; 0 for today's.
    explicit frmAbout(QWidget* parent = nullptr, int currentYear = 0);

    lblgkbase* lblappname = nullptr;
    lblgkbase* lblrights = nullptr;
    lblgkbase* lblmaker = nullptr;
    lblhotlink* lblwebsite = nullptr;
    lblgkbase* lblversion = nullptr;
    lblgkbase* lbliconcredit = nullptr;
    lblhotlink* lbliconlink = nullptr;
    cmdok* Cmdok1 = nullptr;
};

inline constexpr const char* kAboutCaption = "About Gigwright";

} // namespace gw
