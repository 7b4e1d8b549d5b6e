// Test helper: a second copy of the program working on a settings file.
//   write FILE PREFIX COUNT   prints "ready", waits for a line on standard input, then creates
//                             an IniMgr on FILE and writes COUNT keys PREFIX0, PREFIX1 ... into
//                             the section GIGWRIGHT. Exits 0 when every write was stored, 1 when
//                             a write was refused (the first refusal is told on standard error).
//   hold FILE MS              takes FILE's write lock, prints "held" (or "refused"), keeps it for
//                             MS milliseconds and ends (or is killed before).
#include "shell/inilock.h"
#include "shell/inimgr.h"

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Blocks until the test says go (or closes the pipe), so that several helpers start together.
void waitForGo()
{
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return;
}

int writeKeys(const QString& file, const QString& prefix, int count)
{
    waitForGo();
    gw::IniMgr ini(file);
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        const int result = ini.SetValue(QStringLiteral("GIGWRIGHT"), key, prefix + QStringLiteral("-value-") + QString::number(i));
        if (result != 1) {
            std::fprintf(stderr, "write %d of %s returned %d (current file \"%s\")\n", i, qPrintable(prefix), result,
                         qPrintable(ini.GetIniFile()));
            return 1;
        }
    }
    return 0;
}

int hold(const QString& file, int ms)
{
    const gw::ini::WriteLock lock(file);
    std::printf("%s\n", lock.held() ? "held" : "refused");
    std::fflush(stdout);
    if (!lock.held())
        return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "write") == 0)
        return writeKeys(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0)
        return hold(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: gw_inihelper write FILE PREFIX COUNT | hold FILE MS\n");
    return 2;
}
