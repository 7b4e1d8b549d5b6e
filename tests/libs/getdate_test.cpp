/*
 * Checks that getdate writes today's date, or the current moment where the target also holds a
 * time, and that its return value tells whether it wrote. The first test calls it on single
 * controls, the second on a table view, where the target is the current cell, and the third
 * reaches it through the F3 key in an active window. Date values start from a fixed old day, so a
 * write shows as today and a refusal as the old value.
 */
#include "libs/getdate.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "support/qtprint.h"
#include "widgettest.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

const QDate kOld(2001, 2, 3);
const QDateTime kOldTime(QDate(2001, 2, 3), QTime(4, 5, 6));

// The clock moves on between the write and this check, so five seconds either way still count as
// now.
bool isNow(const QDateTime& t)
{
    return qAbs(t.secsTo(QDateTime::currentDateTime())) <= 5;
}

} // namespace

TEST(GetDate, SetsDateControlsAndLeavesOthersAlone)
{
    txtdate box;
    box.setDate(kOld);
    EXPECT_TRUE(getdate(&box));
    EXPECT_EQ(box.date(), QDate::currentDate());

    QDateEdit dateEdit(kOld);
    EXPECT_TRUE(getdate(&dateEdit));
    EXPECT_EQ(dateEdit.date(), QDate::currentDate());
    // QDateEdit is a QDateTimeEdit and carries a time too; midnight shows that a control for dates
    // alone gets no time of day.
    EXPECT_EQ(dateEdit.time(), QTime(0, 0));

    QDateTimeEdit dateTimeEdit(kOldTime);
    EXPECT_TRUE(getdate(&dateTimeEdit));
    EXPECT_TRUE(isNow(dateTimeEdit.dateTime()));

    // QTimeEdit derives from QDateTimeEdit as well, so a test for the base class alone would take
    // it for a date control.
    QTimeEdit timeEdit(QTime(4, 5));
    EXPECT_FALSE(getdate(&timeEdit));
    EXPECT_EQ(timeEdit.time(), QTime(4, 5));

    QLineEdit text(QStringLiteral("03/02/2001"));
    EXPECT_FALSE(getdate(&text));
    EXPECT_EQ(text.text(), "03/02/2001");

    txttimewc length;
    length.setValue(QStringLiteral("03:45"));
    EXPECT_FALSE(getdate(&length));
    EXPECT_EQ(length.value(), "03:45");

    EXPECT_FALSE(gw::getdate(static_cast<QWidget*>(nullptr)));

    txtdate readOnly;
    readOnly.setDate(kOld);
    readOnly.setReadOnly(true);
    EXPECT_FALSE(getdate(&readOnly));
    EXPECT_EQ(readOnly.date(), kOld);

    QDateEdit disabled(kOld);
    disabled.setEnabled(false);
    EXPECT_FALSE(getdate(&disabled));
    EXPECT_EQ(disabled.date(), kOld);
}

TEST(GetDate, InAGridSetsTheCurrentCellOfTheActiveColumn)
{
    QStandardItemModel model(2, 3);
    // Column 0 holds text, column 1 a date and column 2 a date with time; the kind of value in the
    // current cell decides what is written, if anything.
    for (int r = 0; r < 2; ++r) {
        model.setData(model.index(r, 0), QStringLiteral("Gig %1").arg(r));
        model.setData(model.index(r, 1), kOld);
        model.setData(model.index(r, 2), kOldTime);
    }
    QTableView grid;
    grid.setModel(&model);

    grid.setCurrentIndex(model.index(1, 1));
    EXPECT_TRUE(getdate(&grid));
    EXPECT_EQ(model.index(1, 1).data().toDate(), QDate::currentDate());
    EXPECT_EQ(model.index(0, 1).data().toDate(), kOld);  // only the current row

    grid.setCurrentIndex(model.index(0, 2));
    EXPECT_TRUE(getdate(&grid));
    EXPECT_TRUE(isNow(model.index(0, 2).data().toDateTime()));

    grid.setCurrentIndex(model.index(0, 0));
    EXPECT_FALSE(getdate(&grid));
    EXPECT_EQ(model.index(0, 0).data().toString(), "Gig 0");

    // A grid the user cannot edit is left alone.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This cell still holds the old date and would be written in an editable grid, so the refusal
    // comes from the edit triggers.
    grid.setCurrentIndex(model.index(0, 1));
    EXPECT_FALSE(getdate(&grid));
    EXPECT_EQ(model.index(0, 1).data().toDate(), kOld);
}

TEST(F3Key, RunsGetdateOnTheFocusedControlOfTheActiveWindow)
{
    installF3Key();
    QObject* again = installF3Key();
    EXPECT_EQ(again, installF3Key());  // installed once

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new txtdate(&window);
    auto* dateEdit = new QDateEdit(kOld, &window);
    auto* text = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(dateEdit);
    layout->addWidget(text);
    box->setDate(kOld);
    showActive(window);

    box->setFocus();
    settle();
    QTest::keyClick(box, Qt::Key_F3);
    EXPECT_EQ(box->date(), QDate::currentDate());
    EXPECT_EQ(box->displayText(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));

    dateEdit->setFocus();
    settle();
    // The key goes to whatever holds the focus, be it the date edit itself or a part of it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(dateEdit->date(), QDate::currentDate());

    // Any other control: F3 does nothing and types nothing.
    text->setFocus();
    settle();
    QTest::keyClick(text, Qt::Key_F3);
    EXPECT_EQ(text->text(), "");
    // With a modifier it is another key.
    box->setDate(kOld);
    box->setFocus();
    settle();
    // The box was put back to the old date first; after the earlier F3 it held today, and a second
    // write would not have shown.
    QTest::keyClick(box, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(box->date(), kOld);
}
