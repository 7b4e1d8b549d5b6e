// The gigwright executable: registers every subsystem's windows and runs start-up.

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
