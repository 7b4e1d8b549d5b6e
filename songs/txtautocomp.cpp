#include "songs/txtautocomp.h"

#include "libs/binding.h"
#include "songs/autocompstore.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QStringListModel>

namespace gw {

txtautocomp::txtautocomp(QWidget* parent)
    : txtgkbase(parent), m_completer(new QCompleter(this)), m_model(new QStringListModel(this))
{
    m_completer->setModel(m_model);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // The store hands the values over sorted without regard to case.
    m_completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    setCompleter(m_completer);
    // A value taken from the list goes into the field like a typed one. (The box drops every
    // connection from its completer to itself whenever it loses the focus, so the completer
    // carries this one.)
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), m_completer, [this](const QString& text) {
        if (FieldBinding* b = FieldBinding::of(this))
            b->write(text);
    });
}

void txtautocomp::reload()
{
    const QStringList values = autocompstore().values(m_box);
    if (values != m_model->stringList())
        m_model->setStringList(values);
}

void txtautocomp::rememberValue()
{
    if (m_box.isEmpty() || text().trimmed().isEmpty())
        return;
    autocompstore().remember(m_box, text());
    reload();
}

QStringList txtautocomp::offered() const
{
    return m_model->stringList();
}

void txtautocomp::focusInEvent(QFocusEvent* event)
{
    // Returning from the list of offers is no new entry.
    if (event->reason() != Qt::PopupFocusReason)
        reload();
    txtgkbase::focusInEvent(event);
}

void txtautocomp::focusOutEvent(QFocusEvent* event)
{
    txtgkbase::focusOutEvent(event);
    // The list of offers opening, or another window coming to the front, is not leaving the box.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        rememberValue();
}

} // namespace gw
