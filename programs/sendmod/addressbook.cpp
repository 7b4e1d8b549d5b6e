/*
 * Keeps a list of names and addresses in memory and stores it as a JSON array of objects. load()
 * replaces the list and save() writes it; the changing methods touch memory only, so a caller must
 * save afterwards. Addresses are compared without regard to case, and the list is kept sorted for
 * display.
 */
#include "programs/sendmod/addressbook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace gw::sendmod {

AddressBook::AddressBook(QString file)
    : m_file(std::move(file))
{
}

QString AddressBook::defaultFile()
{
    return QDir::current().filePath(QStringLiteral("sendmod-addresses.json"));
}

// A missing file is an empty book and counts as success. Entries whose address is not valid are
// dropped, and a file that holds no JSON array gives an empty list and false.
bool AddressBook::load()
{
    m_entries.clear();
    QFile f(m_file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const Address a{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("address")).toString()};
        if (validAddress(a.address))
            m_entries.append(a);
    }
    sort();
    return doc.isArray();
}

bool AddressBook::save() const
{
    QJsonArray list;
    for (const Address& a : m_entries)
        list.append(QJsonObject{{QStringLiteral("name"), a.name}, {QStringLiteral("address"), a.address}});
    // The old file stays until commit() succeeds, which it does not after a failed write.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(list).toJson());
    return f.commit();
}

QList<Address> AddressBook::search(const QString& text) const
{
    QList<Address> found;
    for (const Address& a : m_entries) {
        if (text.isEmpty() || a.name.contains(text, Qt::CaseInsensitive) || a.address.contains(text, Qt::CaseInsensitive))
            found.append(a);
    }
    return found;
}

// A known address has its whole entry replaced, name included; otherwise the entry is added.
void AddressBook::put(const Address& address)
{
    for (Address& a : m_entries) {
        if (a.address.compare(address.address, Qt::CaseInsensitive) == 0) {
            a = address;
            sort();
            return;
        }
    }
    m_entries.append(address);
    sort();
}

void AddressBook::remove(const QString& address)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Address& a) { return a.address.compare(address, Qt::CaseInsensitive) == 0; }),
                    m_entries.end());
}

void AddressBook::rememberUsed(const QList<Address>& used)
{
    for (const Address& u : used) {
        // Looks at the growing list, so an address used twice is added once. Known entries keep
        // their names.
        const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Address& a) {
            return a.address.compare(u.address, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            m_entries.append(u);
    }
    sort();
}

void AddressBook::sort()
{
    // Entries without a name are sorted by address among the names of the others.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Address& a, const Address& b) {
        const QString ka = a.name.isEmpty() ? a.address : a.name;
        const QString kb = b.name.isEmpty() ? b.address : b.name;
        return ka.compare(kb, Qt::CaseInsensitive) < 0;
    });
}

} // namespace gw::sendmod
