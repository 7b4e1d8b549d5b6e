#pragma once
// The name box of a file or folder picker: the picker may check the name when the user leaves it.

#include "libs/txtentrybase.h"

#include <functional>

namespace gw {

class txtpickname : public txtentrybase {
    Q_OBJECT
public:
    using txtentrybase::txtentrybase;
    // Runs when the user leaves the box; false keeps the focus there. None: no check.
    void setCheck(std::function<bool()> check) { m_check = std::move(check); }

protected:
    bool leaving() override { return !m_check || m_check(); }

private:
    std::function<bool()> m_check;
};

} // namespace gw
