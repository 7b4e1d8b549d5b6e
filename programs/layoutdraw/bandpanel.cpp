/*
 * Shows and edits the attributes of one chosen band of a DesignDocument. An edit in a box goes
 * through apply() to the document's setAttributes(), which makes an undo step and emits changed();
 * that signal runs reload(), which fills the boxes from the document again. While reload() sets
 * them, m_loading keeps their signals from being written back as new edits. Expression boxes are
 * checked by check() whenever their text changes, but written only once editing is finished.
 */
#include "programs/layoutdraw/bandpanel.h"

#include "programs/layoutdraw/designscene.h"
#include "reports/expression.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gw::layoutdraw {

namespace {

QLabel* errorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #c0392b"));
    label->hide();
    return label;
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

BandPanel::BandPanel(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(this);
    m_caption->setObjectName("bandCaption");
    m_caption->setWordWrap(true);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    outer->addWidget(m_caption);
    auto* form = new QFormLayout;
    outer->addLayout(form);

    m_height = new QDoubleSpinBox(this);
    m_height->setObjectName("bandHeight");
    m_height->setRange(0, 1000);
    m_height->setDecimals(2);
    m_height->setSuffix(QStringLiteral(" mm"));
    // With tracking on, valueChanged would come while the number is still being typed, and each
    // step of it would become an undo step.
    m_height->setKeyboardTracking(false);
    m_height->setAccessibleName(QStringLiteral("Band height"));
    auto* heightLabel = new QLabel(QStringLiteral("Band &height:"), this);
    heightLabel->setBuddy(m_height);
    form->addRow(heightLabel, m_height);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        // mm() takes points, so the millimetres of the box are scaled first; what comes back is
        // the attribute's text, such as "12.5mm".
        apply(m_band, {{"height", DesignDocument::mm(mm * kPointsPerMm)}}, QStringLiteral("Band height"));
    });

    m_visible = new QLineEdit(this);
    m_visible->setObjectName("bandVisible");
    m_visible->setAccessibleName(QStringLiteral("Band printed when"));
    m_visible->setPlaceholderText(QStringLiteral("always"));
    auto* visibleLabel = new QLabel(QStringLiteral("Band printed &when:"), this);
    visibleLabel->setBuddy(m_visible);
    form->addRow(visibleLabel, m_visible);
    m_visibleError = errorLabel(this, "bandVisibleError");
    form->addRow(m_visibleError);
    connect(m_visible, &QLineEdit::textChanged, this, [this] { check(m_visible, m_visibleError); });
    connect(m_visible, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box merely loses the focus, so unchanged text is
        // left alone. Empty text passes check() and makes setAttributes() take the attribute out.
        if (m_band && check(m_visible, m_visibleError) && m_visible->text().trimmed() != m_band->attribute("visible"))
            apply(m_band, {{"visible", m_visible->text().trimmed()}}, QStringLiteral("Band printed when"));
    });

    m_key = new QLineEdit(this);
    m_key->setObjectName("groupKey");
    m_key->setAccessibleName(QStringLiteral("Group key"));
    m_keyLabel = new QLabel(QStringLiteral("Group &key:"), this);
    m_keyLabel->setBuddy(m_key);
    form->addRow(m_keyLabel, m_key);
    m_keyError = errorLabel(this, "groupKeyError");
    form->addRow(m_keyError);
    connect(m_key, &QLineEdit::textChanged, this, [this] {
        // check() accepts empty text, which suits the print condition but not a key, so an empty
        // key is caught before it.
        if (m_key->text().trimmed().isEmpty()) {
            m_keyError->setText(QStringLiteral("A group needs a key expression."));
            m_keyError->show();
            return;
        }
        check(m_key, m_keyError);
    });
    connect(m_key, &QLineEdit::editingFinished, this, [this] {
        // Null for a band outside a group. An empty key is not written either, since
        // setAttributes() would then take the attribute out.
        const NodePtr g = group();
        if (g && !m_key->text().trimmed().isEmpty() && check(m_key, m_keyError)
            && m_key->text().trimmed() != g->attribute("key"))
            apply(g, {{"key", m_key->text().trimmed()}}, QStringLiteral("Group key"));
    });

    m_newPage = new QCheckBox(QStringLiteral("Every group starts on a &new page"), this);
    m_newPage->setObjectName("groupNewPage");
    form->addRow(m_newPage);
    connect(m_newPage, &QCheckBox::toggled, this,
            [this](bool on) { apply(group(), {{"newpage", flag(on)}}, QStringLiteral("New page")); });
    m_repeat = new QCheckBox(QStringLiteral("&Repeat atop every page of the group"), this);
    m_repeat->setObjectName("headerRepeat");
    form->addRow(m_repeat);
    connect(m_repeat, &QCheckBox::toggled, this,
            [this](bool on) { apply(m_band, {{"repeat", flag(on)}}, QStringLiteral("Repeat header")); });
    m_firstPage = new QCheckBox(QStringLiteral("Printed on the &first page"), this);
    m_firstPage->setObjectName("headerFirstPage");
    form->addRow(m_firstPage);
    connect(m_firstPage, &QCheckBox::toggled, this,
            [this](bool on) { apply(m_band, {{"firstpage", flag(on)}}, QStringLiteral("First page")); });

    connect(doc, &DesignDocument::changed, this, &BandPanel::reload);
    // Comes last because reload() touches all the widgets made above; with no band chosen the
    // panel starts hidden.
    setBand(nullptr);
}

NodePtr BandPanel::group() const
{
    if (!m_band || !m_band->parent || !m_band->parent->isElement(QStringLiteral("group")))
        return nullptr;
    // The parent is held as a bare pointer; this gives callers a NodePtr that shares ownership, as
    // setAttributes() needs for its undo step.
    return m_band->parent->shared_from_this();
}

void BandPanel::setBand(const NodePtr& band)
{
    m_band = band;
    // Drops a node that is not among the document's bands, so listeners to bandChanged() already
    // find the final choice in band().
    reload();
    emit bandChanged();
}

void BandPanel::reload()
{
    m_loading = true;
    const DesignBand* chosen = nullptr;
    // The chosen pointer below points into this list, so the local copy must live until the end of
    // the method. A null m_band matches nothing, because compile() lists only bands that have a
    // node.
    const QList<DesignBand> bands = m_doc->bands();
    for (const DesignBand& b : bands)
        if (b.node == m_band)
            chosen = &b;
    setVisible(chosen != nullptr);
    if (!chosen) {
        // Either no band was chosen or it has left the layout. It is forgotten here, so undoing
        // its deletion does not choose it again.
        m_band.reset();
        m_loading = false;
        return;
    }
    m_caption->setText(chosen->caption);
    m_height->setValue(chosen->band->height / kPointsPerMm);
    m_visible->setText(m_band->attribute("visible"));
    const NodePtr g = group();
    m_keyLabel->setVisible(bool(g));
    m_key->setVisible(bool(g));
    m_newPage->setVisible(bool(g));
    if (g) {
        m_key->setText(g->attribute("key"));
        m_newPage->setChecked(g->attribute("newpage") == QLatin1String("true"));
    } else {
        m_keyError->hide();
    }
    const bool header = chosen->kind == rpt::BandKind::GroupHeader;
    m_repeat->setVisible(header);
    // Set for other kinds of band too, where the box is hidden; m_loading keeps that from reaching
    // the document.
    m_repeat->setChecked(chosen->band->repeat);
    const bool pageHeader = chosen->kind == rpt::BandKind::PageHeader;
    m_firstPage->setVisible(pageHeader);
    m_firstPage->setChecked(chosen->band->onFirstPage);
    m_loading = false;
}

void BandPanel::apply(const NodePtr& node, const QList<QPair<QString, QString>>& changes, const QString& what)
{
    // The node is null when the new page box has no group to write to.
    if (m_loading || !node)
        return;
    QString error;
    if (!m_doc->setAttributes(node, changes, &error, what)) {
        emit problem(error);
        // The command has taken the refused edit back, so the boxes must return to the values that
        // still hold.
        reload();
    }
}

bool BandPanel::check(QLineEdit* box, QLabel* error)
{
    rpt::Expression parsed;
    rpt::ExprError err;
    // The text is parsed untrimmed, so that the position in a message counts the characters as
    // they stand in the box.
    if (box->text().trimmed().isEmpty() || rpt::Expression::parse(box->text(), &parsed, &err)) {
        error->hide();
        box->setStyleSheet(QString());
        box->setAccessibleDescription(QString());
        return true;
    }
    // Positions count from 0 but are shown from 1: position 4 reads "at character 5".
    const QString message = QStringLiteral("%1 (at character %2)").arg(err.message).arg(err.position + 1);
    error->setText(message);
    error->show();
    box->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c0392b; }"));
    box->setAccessibleDescription(message);
    return false;
}

} // namespace gw::layoutdraw
