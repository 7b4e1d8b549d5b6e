#pragma once
// Mail addresses as people type them: "Dana Reyes <dana@example.org>" or a bare address, several
// separated by commas or semicolons. Each address is checked against the address syntax of
// Internet mail before anything is sent.

#include <QList>
#include <QString>

namespace gw::sendmod {

struct Address {
    QString name;     // the display name ("" when none)
    QString address;  // local-part@domain
    bool operator==(const Address& other) const { return name == other.name && address == other.address; }
};

// True when the address (without a name) is a valid address of Internet mail: a dot-atom or quoted local part,
// and a dot-atom domain or an address literal.
bool validAddress(const QString& address);

struct AddressList {
    QList<Address> addresses;
    QString problem;  // the first entry that is not an address ("" when all are)
};
AddressList parseAddresses(const QString& text);

// The address as it is shown and typed: "Name <address>" or the bare address.
QString displayText(const Address& address);

} // namespace gw::sendmod
