#pragma once
// The address book as a picker: search, add, edit, delete, and choose the entries for a field.

#include "programs/sendmod/addressbook.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace gw::sendmod {

class AddressBookDialog : public QDialog {
    Q_OBJECT
public:
    AddressBookDialog(AddressBook& book, const QString& field, QWidget* parent = nullptr);

    QList<Address> chosen() const;
    QListWidget* list() const { return m_list; }
    QLineEdit* searchBox() const { return m_search; }
    // Adds or changes an entry from a typed "Name <address>"; false with a message when it is not one.
    bool putTyped(const QString& text, QString* problem);
    void removeSelected();

private:
    void refill();
    void addEntry();
    void editEntry();

    AddressBook& m_book;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace gw::sendmod
