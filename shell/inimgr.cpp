#include "shell/inimgr.h"

#include "shell/inifile.h"

#include <QDir>
#include <QFileInfo>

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
    QString path = ini::findOnDisk(name);
    QString text;
    ini::Charset charset = ini::Charset::Utf8;
    if (path.isEmpty()) {
        // The current file has gone since it was registered: the write makes it anew.
        path = name;
    } else if (!ini::readText(path, &text, &charset)) {
        return 0;  // what cannot be read cannot be rewritten without losing it
    }
    return ini::writeText(path, ini::writeValue(text, sec, k, v), charset) ? 1 : 0;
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

    const QString path = ini::findOnDisk(normalised);
    QString text;
    ini::Charset charset;
    // A file that cannot be read is left alone: rewriting it would lose what it holds.
    if (path.isEmpty() || !ini::readText(path, &text, &charset))
        return;
    const QString sectionLine = sectionLineFor(normalised);
    if (text.contains(sectionLine, Qt::CaseInsensitive))
        return;
    QString body = text;
    while (body.startsWith(QLatin1Char(' ')) || body.startsWith(QLatin1Char('\t')))
        body.remove(0, 1);
    while (body.endsWith(QLatin1Char(' ')) || body.endsWith(QLatin1Char('\t')))
        body.chop(1);
    ini::writeText(path, sectionLine + QStringLiteral("\r\n") + body, charset);
}

bool IniMgr::CreIni(const QString& normalised)
{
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
