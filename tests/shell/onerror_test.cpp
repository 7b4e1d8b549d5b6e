/*
 * Calls on_error() with the developer flag off and then on, and checks that the second call
 * removes the routine the first installed.
 */
#include "core/developerbuild.h"
#include "core/errors.h"
#include "shell/errorhandler.h"

#include <gtest/gtest.h>

TEST(OnError, InstallsTheHandlerButSwitchesItOffInADeveloperBuild)
{
    gw::setdeveloperbuild(false);
    gw::on_error();
    EXPECT_TRUE(gw::errorRoutineInstalled());
    gw::setdeveloperbuild(true);
    gw::on_error();
    EXPECT_FALSE(gw::errorRoutineInstalled());
    gw::setdeveloperbuild(false);
}
