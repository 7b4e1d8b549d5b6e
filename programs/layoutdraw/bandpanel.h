#pragma once
// The properties of the chosen band: its height and when it is printed; for a group its key
// expression and whether every group starts on a new page, for a group header whether it repeats
// atop each page, for the page header whether it prints on the first page. Expressions that do
// not parse are marked with the engine's own message and not written.

#include "programs/layoutdraw/designdocument.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace gw::layoutdraw {

class BandPanel : public QWidget {
    Q_OBJECT
public:
    explicit BandPanel(DesignDocument* doc, QWidget* parent = nullptr);

    void setBand(const NodePtr& band);  // null: none chosen
    NodePtr band() const { return m_band; }

    QDoubleSpinBox* heightBox() const { return m_height; }
    QLineEdit* visibleBox() const { return m_visible; }
    QLineEdit* keyBox() const { return m_key; }
    QLabel* keyError() const { return m_keyError; }
    QCheckBox* newPageBox() const { return m_newPage; }
    QCheckBox* repeatBox() const { return m_repeat; }
    QCheckBox* firstPageBox() const { return m_firstPage; }

signals:
    void problem(const QString& text);
    void bandChanged();  // another band (or none) is chosen

private:
    void reload();
    void apply(const NodePtr& node, const QList<QPair<QString, QString>>& changes, const QString& what);
    // Marks the box when its text does not parse; true when it does (or is empty).
    bool check(QLineEdit* box, QLabel* error);
    NodePtr group() const;

    DesignDocument* m_doc;
    NodePtr m_band;
    bool m_loading = false;
    QLabel* m_caption;
    QDoubleSpinBox* m_height;
    QLineEdit *m_visible, *m_key;
    QLabel *m_visibleError, *m_keyError, *m_keyLabel;
    QCheckBox *m_newPage, *m_repeat, *m_firstPage;
};

} // namespace gw::layoutdraw
