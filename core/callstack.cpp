/*
 * Walks the current call stack, keeps the levels worth reporting from the innermost out to main,
 * and formats them as labelled text. The walk and the formatting are separate passes, because
 * levels are numbered down to 1 at the outermost, so their count must be known first. Names and
 * line numbers come from the stack library, module names from the dynamic loader, and code text
 * from source files on disk where they can be read.
 */
#include "core/callstack.h"

#define BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace.hpp>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <dlfcn.h>

#include <vector>

namespace gw {

namespace {

struct Level {
    QString program;
    QString routine;
    QString sourceFile;
    int line = 0;
};

// The text of one source line, when the source file is at hand (a developer's machine).
QString sourceLine(const QString& file, int line)
{
    // Filled once per file for the life of the process. A file that cannot be opened is stored as
    // an empty list, so it is not tried again.
    static QHash<QString, QStringList> cache;
    if (file.isEmpty() || line <= 0)
        return {};
    auto it = cache.find(file);
    if (it == cache.end()) {
        QStringList lines;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        it = cache.insert(file, lines);
    }
    return line <= it->size() ? it->at(line - 1).trimmed() : QString();
}

QString moduleOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded module contains the address.
    if (dladdr(address, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return {};
}

} // namespace

QString clipcallstack(int skipFrames)
{
    const boost::stacktrace::stacktrace trace;
    std::vector<Level> levels;  // innermost first
    bool first = true;
    int skipped = 0;
    for (const auto& frame : trace) {
        const std::string name = frame.name();
        if (first) {
            // The innermost level is clipcallstack itself; frames of the stack library go unreported.
            if (name.find("clipcallstack") == std::string::npos)
                continue;
            first = false;
        } else if (skipped < skipFrames) {
            // Counts only frames outside clipcallstack: with skipFrames 1, its direct caller is
            // left out and the caller's caller becomes the innermost level.
            ++skipped;
            continue;
        }
        // Outer levels hold return addresses, which point past the call; look up the call itself.
        const boost::stacktrace::frame call(levels.empty()
                                                ? frame.address()
                                                : reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(
                                                      reinterpret_cast<const char*>(frame.address()) - 1));
        Level level;
        level.program = moduleOf(frame.address());
        level.routine = QString::fromStdString(name);
        level.sourceFile = QString::fromStdString(call.source_file());
        level.line = static_cast<int>(call.source_line());
        // A frame with neither name nor source is dropped before numbering, so it leaves no gap.
        if (level.routine.isEmpty() && level.sourceFile.isEmpty())
            continue;
        levels.push_back(level);
        if (name == "main")
            break;  // level 1: the main program
    }

    QString out;
    // Three levels are printed as 3, 2, 1.
    int number = static_cast<int>(levels.size());
    for (const auto& level : levels) {
        out += QStringLiteral("           Level: ") + QString::number(number--) + QStringLiteral("\r\n");
        out += QStringLiteral("         Program: ") + level.program + QStringLiteral("\r\n");
        out += QStringLiteral("    Mod/Obj Name: ") + level.routine + QStringLiteral("\r\n");
        out += QStringLiteral("Mod/Obj Src File: ") + level.sourceFile + QStringLiteral("\r\n");
        out += QStringLiteral("         Line No: ") + QString::number(level.line) + QStringLiteral("\r\n");
        out += QStringLiteral("            Code: ") + sourceLine(level.sourceFile, level.line) + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace gw
