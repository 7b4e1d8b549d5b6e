/*
 * Prepares the song library and the window that the mover tests work on. The storeSongs overloads
 * write tblSongs, and the MoverWindow constructor then reads it through the songs_list query, so a
 * test stores its songs before it makes a window. The constructor opens the cursors and hands them
 * to the mover by alias; fillOrder, the point helpers and clickRows then work on the two lists it
 * set up.
 */
#include "movertest.h"

#include "libs/messages.h"
#include "store/engine/workspace.h"

#include <QVBoxLayout>

namespace movertest {

void storeSongs(int count)
{
    QList<QVariantMap> rows;
    // Padding to two digits keeps text order and number order the same up to 99: "Song 02" sorts
    // before "Song 10", where "Song 10" would come before an unpadded "Song 2".
    for (int i = count; i >= 1; --i)
        rows.append({{"pksongid", i}, {"songtitle", QStringLiteral("Song %1").arg(i, 2, 10, QLatin1Char('0'))},
                     {"isactive", true}});
    gwtest::storeRows("tblSongs", rows);
}

void storeSongs(const QStringList& titles)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < titles.size(); ++i)
        rows.append({{"pksongid", i + 1}, {"songtitle", titles[i]}, {"isactive", true}});
    gwtest::storeRows("tblSongs", rows);
}

MoverWindow::MoverWindow(Kind kind) : gw::frmgkbase(nullptr, gw::WorkspaceChoice::Private)
{
    setWindowTitle("Mover");
    resize(560, 420);
    m_mover = kind == Kind::SetEditor ? new gw::cntgkmover(this) : new gw::moverlist::cntmover(this);
    m_mover->setObjectName("Cntgkmover1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_mover);
    gw::Workspace& ws = dataworkspace();
    QString error;
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure
    // here is recorded and the set-up goes on.
    EXPECT_NE(ws.openQuery("songs_list", {{"act", 0}}, "cursongs", &error), nullptr) << error.toStdString();
    if (kind == Kind::SetEditor) {
        // As the set editor has it: a picker that keeps its songs and a running order with
        // handles and one selected row, the buttons hidden.
        auto field = [](const char* name, gw::FieldType type) {
            gw::CursorField f;
            f.name = QString::fromLatin1(name);
            f.type = type;
            return f;
        };
        EXPECT_NE(ws.createCursor("cursetsongs", {field("songtitle", gw::FieldType::Text),
                                                  field("fksongid", gw::FieldType::Integer),
                                                  field("pksetsonid", gw::FieldType::Integer)}),
                  nullptr);
        // The place of a name in these lists is its column number, counted from 1: pksetsonid is
        // third, and orderKeys reads it as column 3.
        EXPECT_TRUE(m_mover->Init({"cursongs", {"songtitle", "pksongid"}},
                                  {"cursetsongs", {"songtitle", "fksongid", "pksetsonid"}}));
        picker()->setlremoveitems(false);
        order()->setlmoverbars(true);
        order()->setSelectionMode(QAbstractItemView::SingleSelection);
        m_mover->setbuttonsvisible(false);
        m_mover->setcaptions("Song &List:", "Songs in this Setlist:");
    } else {
        // Unlike cursetsongs above, curchosen is not created here first; Init has to succeed all
        // the same.
        EXPECT_TRUE(m_mover->Init({"cursongs", {"songtitle", "pksongid"}}, {"curchosen", {"songtitle"}}));
        order()->setlmoverbars(true);
        m_mover->setcaptions("&Available:", "C&hosen:");
    }
}

gw::Cursor* MoverWindow::songs() const
{
    return picker()->cursor();
}

gw::Cursor* MoverWindow::running() const
{
    return order()->cursor();
}

void MoverWindow::fillOrder(const QList<int>& songKeys)
{
    // Meant for the SetEditor kind, whose order has the fields fksongid and pksetsonid. The search
    // moves the picker's cursor onto the song, and the title is then read from that row. Keys {3,
    // 1} give running-order keys 1001 and 1002.
    gw::Cursor* s = songs();
    for (int i = 0; i < songKeys.size(); ++i) {
        ASSERT_TRUE(s->locate([&](const gw::RowRef& r) { return r.value("pksongid").toInt() == songKeys[i]; }));
        ASSERT_TRUE(running()->append({{"songtitle", s->value("songtitle")},
                                       {"fksongid", songKeys[i]},
                                       {"pksetsonid", 1000 + i + 1}}));
    }
}

QPoint MoverWindow::rowPoint(gw::moverlist::lstbase* list, int row) const
{
    // The point is in viewport coordinates, as clickRows needs, and lies 12 pixels past the handle
    // so that a click lands on the text.
    const QRect r = list->visualRect(list->model()->index(row, 0));
    return QPoint(r.left() + gw::moverlist::lstbase::handlewidth() + 12, r.center().y());
}

QPoint MoverWindow::handlePoint(int row) const
{
    return order()->handlerect(row).center();
}

void MoverWindow::clickRows(gw::moverlist::lstbase* list, const QList<int>& rows)
{
    for (int i = 0; i < rows.size(); ++i)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          rowPoint(list, rows[i]));
}

void expectDuplicateQuestion(const gw::MessageRequest& m)
{
    gwtest::expectMessage(m, "This Song has already been added to this Setlist--do you want to add it again?",
                          "Song Already in Setlist", gw::MsgIcon::Question, gw::MsgButtons::YesNo);
}

QList<qint64> orderKeys(const gw::moverlist::lstbase* list)
{
    QList<qint64> keys;
    for (int r = 0; r < list->rowcount(); ++r)
        keys.append(list->value(r, 3).toLongLong());
    return keys;
}

} // namespace movertest
