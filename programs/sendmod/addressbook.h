#pragma once
// The names and addresses the user keeps, shared by the To, CC and BCC pickers, in
// sendmod-addresses.json in the working folder. Addresses used in a sent message are added, so
// they are offered next time.

#include "programs/sendmod/addresses.h"

#include <QList>
#include <QString>

namespace gw::sendmod {

class AddressBook {
public:
    explicit AddressBook(QString file = defaultFile());
    static QString defaultFile();

    bool load();
    bool save() const;

    const QList<Address>& entries() const { return m_entries; }
    // Entries whose name or address holds the text (case ignored), by name.
    QList<Address> search(const QString& text) const;
    // Adds or, for an address already there, renames it.
    void put(const Address& address);
    void remove(const QString& address);
    // Adds the addresses not yet in the book (names kept from the message).
    void rememberUsed(const QList<Address>& used);

private:
    void sort();

    QString m_file;
    QList<Address> m_entries;
};

} // namespace gw::sendmod
