/*
 * Checks a recorded message request field by field against expected values. The wrappers fix the
 * wording, icon and buttons of recurring questions and notices, so a test passes just the request.
 */
#pragma once
// Asserting a message box shown through the scripted facade.

#include "core/dialogs.h"
#include "support/qtprint.h"

#include <gtest/gtest.h>

namespace gwtest {

// EXPECT is used rather than ASSERT, so one wrong field does not hide the others. Callers that
// leave out defaultButton still require it to be 1.
inline void expectMessage(const gw::MessageRequest& m, const QString& text, const QString& title, gw::MsgIcon icon,
                          gw::MsgButtons buttons, int defaultButton = 1)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.title, title);
    // The failure text adds the actual icon by name, as the enum value alone says little.
    EXPECT_EQ(m.icon, icon) << gw::toString(m.icon).toStdString();
    EXPECT_EQ(m.buttons, buttons) << gw::toString(m.buttons).toStdString();
    EXPECT_EQ(m.defaultButton, defaultButton);
}

inline void expectDeleteQuestion(const gw::MessageRequest& m)
{
    expectMessage(m, "Delete the selected record?", "Confirm Deletion", gw::MsgIcon::Question, gw::MsgButtons::YesNo, 1);
}

inline void expectRequiredFields(const gw::MessageRequest& m)
{
    expectMessage(m, "Please enter a value for all Mandatory (highlighted) fields.", "Required Fields",
                  gw::MsgIcon::Exclamation, gw::MsgButtons::Ok);
}

inline void expectSaveQuestion(const gw::MessageRequest& m)
{
    expectMessage(m, "Do you want to save changes?", "Save Changes", gw::MsgIcon::Question, gw::MsgButtons::YesNo);
}

} // namespace gwtest
