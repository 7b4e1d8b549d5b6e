// Runs GoogleTest inside a QApplication on the offscreen platform, with a scripted dialog facade
// installed so that no test can block on a real dialog.

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/scripteddialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The separate programs built beside the tests are never started by a window under test; a
    // test that wants one puts it in place itself.
    if (!qEnvironmentVariableIsSet("GW_COMPANION_FOLDER"))
        qputenv("GW_COMPANION_FOLDER", "");
    QApplication app(argc, argv);
    gw::setDialogs(std::make_unique<gw::ScriptedDialogs>());
    // An error path that would end the program fails the test instead of killing the runner.
    gw::setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
