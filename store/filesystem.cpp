#include "store/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace gw {

namespace {

// f_type values of statfs(2) (linux/magic.h and the file systems' own headers).
constexpr unsigned long kNfs = 0x6969;
constexpr unsigned long kSmb = 0x517B;
constexpr unsigned long kCifs = 0xFF534D42;
constexpr unsigned long kSmb2 = 0xFE534D42;
constexpr unsigned long kAfs = 0x5346414F;     // OpenAFS
constexpr unsigned long kKafs = 0x6B414653;    // the kernel's AFS client
constexpr unsigned long kCoda = 0x73757245;
constexpr unsigned long kNcp = 0x564C;         // NetWare
constexpr unsigned long kCeph = 0x00C36400;
constexpr unsigned long kV9fs = 0x01021997;    // 9P: folders shared from a host into a virtual machine

std::function<bool(const QString&)>& probe()
{
    static std::function<bool(const QString&)> p;
    return p;
}

// The path itself when it exists, else its nearest existing parent folder.
QString existingFolderOf(const QString& path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (info.isDir())
        return info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

} // namespace

bool isNetworkFileSystemType(unsigned long fsType)
{
    // f_type is a signed word on some platforms: compare the low 32 bits.
    switch (fsType & 0xFFFFFFFFul) {
    case kNfs:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kAfs:
    case kKafs:
    case kCoda:
    case kNcp:
    case kCeph:
    case kV9fs: return true;
    default: return false;
    }
}

bool onNetworkFileSystem(const QString& path)
{
    const QString folder = existingFolderOf(path);
    if (probe())
        return probe()(folder);
    struct statfs answer {};
    if (::statfs(QFile::encodeName(folder).constData(), &answer) != 0)
        return false;
    return isNetworkFileSystemType(static_cast<unsigned long>(answer.f_type));
}

void setNetworkFileSystemProbe(std::function<bool(const QString&)> p)
{
    probe() = std::move(p);
}

} // namespace gw
