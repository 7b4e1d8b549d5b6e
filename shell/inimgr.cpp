#include "shell/inimgr.h"

#include "shell/inifile.h"
#include "shell/inilock.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace gw {

namespace {

bool isText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// Names that the file format cannot hold: they would read back as another line or never match.
bool storableItem(const QString& item)
{
    if (hasLineBreak(item) || item.startsWith(QLatin1Char(';')))
        return false;
    for (const QChar c : item)
        if (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return false;
    return true;
}

// Rewrites the settings file (a normalised name) under its write lock: the file is read as it is
// now, change makes the new text from it and the new text replaces the file, so that no write of
// another copy can come between the read and the replace and be lost. change gives back a null
// string to leave the file alone. A missing file is written anew only with makeMissing. False when
// the lock cannot be had in time, the file cannot be read (what cannot be read cannot be rewritten
// without losing it) or the write fails.
bool rewrite(const QString& name, bool makeMissing, const std::function<QString(const QString&)>& change)
{
    const ini::WriteLock lock(name);
    if (!lock.mayWrite())
        return false;
    QString path = ini::findOnDisk(name);
    QString text;
    ini::Charset charset = ini::Charset::Utf8;
    if (path.isEmpty()) {
        if (!makeMissing)
            return false;
        path = name;
    } else if (!ini::readText(path, &text, &charset)) {
        return false;
    }
    const QString changed = change(text);
    if (changed.isNull())
        return true;
    return ini::writeText(path, changed, charset);
}

} // namespace

IniMgr::IniMgr(const QVariant& fileName, bool noCreate)
    : lnocreate(noCreate)
{
    if (isText(fileName) && !fileName.toString().trimmed().isEmpty())
        RegIniFile(fileName.toString());
}

QString IniMgr::GetValue(const QVariant& section, const QVariant& key, const QVariant& file) const
{
    const QString name = ChkParams(QStringLiteral("FILE"), file);
    if (name.isEmpty())
        return QStringLiteral("");
    const QString sec = ChkParams(QStringLiteral("ITEM"), section);
    const QString k = ChkParams(QStringLiteral("ITEM"), key);
    if (sec.isEmpty() || k.isEmpty())
        return QStringLiteral("");
    const QString path = ini::findOnDisk(name);
    QString text;
    ini::Charset charset;
    if (path.isEmpty() || !ini::readText(path, &text, &charset))
        return QStringLiteral("");
    const QString value = ini::readValue(text, sec, k);
    return value.isNull() ? QStringLiteral("") : value.left(kBufferSize - 1);
}

int IniMgr::SetValue(const QVariant& section, const QVariant& key, const QVariant& value, const QVariant& file)
{
    const QString name = ChkParams(QStringLiteral("FILE"), file);
    if (name.isEmpty())
        return -1;
    const QString sec = ChkParams(QStringLiteral("ITEM"), section);
    const QString k = ChkParams(QStringLiteral("ITEM"), key);
    if (sec.isEmpty() || k.isEmpty())
        return -1;
    const QString v = ChkParams(QStringLiteral("VALUE"), value);
    // A line break would split the value into lines of their own (a new key or section).
    if (hasLineBreak(v))
        return 0;
    // A current file that has gone since it was registered is made anew by the write.
    const bool written = rewrite(name, true, [&](const QString& text) { return ini::writeValue(text, sec, k, v); });
    return written ? 1 : 0;
}

int IniMgr::SetIniFile(const QVariant& fileName)
{
    if (!isText(fileName) || fileName.toString().trimmed().isEmpty())
        return -1;
    const QString name = ChkFileName(fileName.toString());
    if (IniIdx(name) > 0) {
        ccurinifile = name;
        return 1;
    }
    return RegIniFile(name) ? 1 : 0;
}

QString IniMgr::GetIniFile() const
{
    return ccurinifile;
}

bool IniMgr::RegIniFile(const QString& fileName)
{
    const QString name = ChkFileName(fileName);
    if (name.isEmpty())
        return false;
    if (!ini::findOnDisk(name).isEmpty()) {
        IniAdd(name);
        return true;
    }
    if (lnocreate || !CreIni(name))
        return false;
    IniAdd(name);
    return true;
}

int IniMgr::IniIdx(const QString& normalised) const
{
    const qsizetype i = afiles.indexOf(normalised);
    return i < 0 || normalised.isEmpty() ? 0 : static_cast<int>(i) + 1;
}

void IniMgr::IniAdd(const QString& normalised)
{
    if (afiles.size() == 1 && afiles.front().isEmpty())
        afiles.front() = normalised;
    else
        afiles.append(normalised);
    ccurinifile = normalised;

    const QString sectionLine = sectionLineFor(normalised);
    const auto lacksSectionLine = [&](const QString& text) { return !text.contains(sectionLine, Qt::CaseInsensitive); };
    const QString path = ini::findOnDisk(normalised);
    QString text;
    ini::Charset charset;
    // A file that cannot be read is left alone: rewriting it would lose what it holds. A file that
    // has its section line is only read, without taking the write lock.
    if (path.isEmpty() || !ini::readText(path, &text, &charset) || !lacksSectionLine(text))
        return;
    // Another copy may add the line, or write keys, before this one has the lock: look again.
    rewrite(normalised, false, [&](const QString& now) {
        if (!lacksSectionLine(now))
            return QString();
        QString body = now;
        while (body.startsWith(QLatin1Char(' ')) || body.startsWith(QLatin1Char('\t')))
            body.remove(0, 1);
        while (body.endsWith(QLatin1Char(' ')) || body.endsWith(QLatin1Char('\t')))
            body.chop(1);
        return sectionLine + QStringLiteral("\r\n") + body;
    });
}

bool IniMgr::CreIni(const QString& normalised)
{
    // Under the write lock, so that of two copies starting together one creates the file and the
    // other finds it made: both then have their settings file.
    const ini::WriteLock lock(normalised);
    if (!lock.mayWrite())
        return false;
    if (!ini::findOnDisk(normalised).isEmpty())
        return true;
    return ini::createText(normalised, sectionLineFor(normalised) + QStringLiteral("\r\n"));
}

QString IniMgr::ChkFileName(const QString& fileName) const
{
    const QString trimmed = fileName.trimmed();
    if (trimmed.isEmpty())
        return {};
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QString() : trimmed.left(slash + 1);
    QString file = trimmed.mid(slash + 1).toUpper();
    if (file.isEmpty())
        return {};
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".INI");
    if (folder.isEmpty()) {
        folder = QDir::currentPath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    return folder + file;
}

QString IniMgr::ChkParams(const QString& kind, const QVariant& arg) const
{
    const bool text = isText(arg) && !arg.toString().isEmpty();
    if (kind == QLatin1String("ITEM")) {
        if (!text)
            return QStringLiteral("");
        const QString item = arg.toString().trimmed().toUpper();
        return storableItem(item) ? item : QStringLiteral("");
    }
    if (kind == QLatin1String("VALUE"))
        return text ? arg.toString().trimmed() : QStringLiteral("");
    if (kind == QLatin1String("FILE")) {
        if (!arg.isValid() || arg.isNull() || (isText(arg) && arg.toString().trimmed().isEmpty()))
            return ccurinifile;
        if (!isText(arg))
            return QStringLiteral("");
        const QString name = ChkFileName(arg.toString());
        return ini::findOnDisk(name).isEmpty() ? QStringLiteral("") : name;
    }
    return QStringLiteral("");
}

QString IniMgr::sectionLineFor(const QString& normalised)
{
    return QLatin1Char('[') + QFileInfo(normalised).completeBaseName() + QLatin1Char(']');
}

namespace {
std::unique_ptr<IniMgr>& theOini()
{
    static std::unique_ptr<IniMgr> instance;
    return instance;
}
} // namespace

IniMgr* oini()
{
    return theOini().get();
}

void setOini(std::unique_ptr<IniMgr> ini)
{
    theOini() = std::move(ini);
}

} // namespace gw
