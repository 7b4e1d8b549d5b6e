/*
 * Lets the user search the address book, keep it up to date and pick entries for one field of a
 * message. The book belongs to the caller and is held by reference, so additions, edits and
 * deletions change it at once and are saved straight away; Cancel does not undo them. The list is
 * rebuilt from the book after a change and as the search text is typed, and each row carries its
 * name and address as data. The caller runs the dialog and, once it is accepted, reads the
 * selected rows.
 */
#include "programs/sendmod/addressbookdialog.h"

#include "core/dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gw::sendmod {

// The book must outlive the dialog, which keeps only a reference to it. The field name appears in
// the accepting button, so "CC" gives "Add to CC".
AddressBookDialog::AddressBookDialog(AddressBook& book, const QString& field, QWidget* parent)
    : QDialog(parent), m_book(book)
{
    setWindowTitle(QStringLiteral("Address Book"));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Search names and addresses"));
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"));
    searchLabel->setBuddy(m_search);
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAccessibleName(QStringLiteral("Addresses"));
    m_add = new QPushButton(QStringLiteral("&Add..."));
    m_edit = new QPushButton(QStringLiteral("&Edit..."));
    m_delete = new QPushButton(QStringLiteral("&Delete"));
    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_edit);
    side->addWidget(m_delete);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Add to %1").arg(field));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    resize(460, 360);

    connect(m_search, &QLineEdit::textChanged, this, &AddressBookDialog::refill);
    connect(m_add, &QPushButton::clicked, this, &AddressBookDialog::addEntry);
    connect(m_edit, &QPushButton::clicked, this, &AddressBookDialog::editEntry);
    connect(m_delete, &QPushButton::clicked, this, &AddressBookDialog::removeSelected);
    // A double click accepts the dialog with whatever is selected then, just as the accepting
    // button does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refill();
}

// Clearing the list drops the selection too, so rows picked under one search text are no longer
// chosen once the text changes.
void AddressBookDialog::refill()
{
    m_list->clear();
    for (const Address& a : m_book.search(m_search->text().trimmed())) {
        auto* item = new QListWidgetItem(displayText(a), m_list);
        // Name and address are stored apart from the shown text, so chosen() can rebuild the entry
        // without parsing quotes and angle brackets.
        item->setData(Qt::UserRole, a.address);
        item->setData(Qt::UserRole + 1, a.name);
    }
}

QList<Address> AddressBookDialog::chosen() const
{
    QList<Address> picked;
    for (const QListWidgetItem* item : m_list->selectedItems())
        picked.append({item->data(Qt::UserRole + 1).toString(), item->data(Qt::UserRole).toString()});
    return picked;
}

bool AddressBookDialog::putTyped(const QString& text, QString* problem)
{
    const AddressList parsed = parseAddresses(text);
    if (!parsed.problem.isEmpty() || parsed.addresses.size() != 1) {
        *problem = QStringLiteral("Type one address, for example: Dana Reyes <dana@example.org>");
        return false;
    }
    m_book.put(parsed.addresses.first());
    m_book.save();
    refill();
    return true;
}

void AddressBookDialog::addEntry()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Add Address"), QStringLiteral("Name and address:"),
                                               QLineEdit::Normal, QString(), &ok);
    QString problem;
    if (ok && !text.trimmed().isEmpty() && !putTyped(text, &problem))
        messagebox(problem, QStringLiteral("Address Book"), MsgIcon::Exclamation);
}

void AddressBookDialog::editEntry()
{
    // An edit needs one row to start from; with none or several selected nothing happens.
    const QList<Address> picked = chosen();
    if (picked.size() != 1)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Edit Address"), QStringLiteral("Name and address:"),
                                               QLineEdit::Normal, displayText(picked.first()), &ok);
    QString problem;
    if (!ok)
        return;
    // The book finds entries by address, so the old one goes first; otherwise typing a new address
    // would leave both in the book. A refused text puts the old entry back, and as putTyped()
    // saves only on success, this path does not save.
    m_book.remove(picked.first().address);
    if (!putTyped(text, &problem)) {
        m_book.put(picked.first());
        messagebox(problem, QStringLiteral("Address Book"), MsgIcon::Exclamation);
    }
}

void AddressBookDialog::removeSelected()
{
    // chosen() returns copies, so removing from the book does not disturb the loop. The file is
    // written once, after the last removal.
    for (const Address& a : chosen())
        m_book.remove(a.address);
    m_book.save();
    refill();
}

} // namespace gw::sendmod
