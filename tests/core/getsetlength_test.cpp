#include "core/getsetlength.h"

#include "support/qtprint.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using gw::getsetlength;

TEST(GetSetLength, WorkedExamples)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        {"5:30", "05:30"},     // minutes padded to two digits
        {"1:59", "01:59"},     // nothing to carry
        {"12:75", "13:15"},    // 75 seconds carry one minute
        {"45:125", "47:05"},   // two minutes carried, seconds padded
        {"59:60", "60:00"},    // exactly one minute carried
        {"90:3600", "150:00"}, // three-digit minutes
        {"0:0", "00:00"},
        {"125", "02:05"},      // no colon: the whole text is seconds
        {"", "00:00"},         // nothing readable
        {"42:317", "47:17"},   // a typical set
    };
    for (const auto& c : cases)
        EXPECT_EQ(getsetlength(c.input), c.expected) << c.input;
}

TEST(GetSetLength, ReadsEachPartAsATextFieldIsReadAsANumber)
{
    struct Case { const char* input; const char* expected; };
    const Case cases[] = {
        {"  :  ", "00:00"},         // blanks only: an untimed song adds nothing
        {" 3: 45", "03:45"},        // leading blanks skipped
        {" 7 : 5x", "07:05"},       // blanks before, a letter after
        {"7:", "07:00"},            // nothing after the colon
        {":90", "01:30"},           // nothing before the colon
        {"12abc:7x", "12:07"},      // reading stops at the first non-digit
        {"1:2:3", "01:02"},         // only the first colon separates the parts
        {"3 4:5 6", "03:05"},       // an inner blank ends the number
        {"12.9:30", "12:30"},       // no fractions of a minute
        {"-5:30", "00:30"},         // a length is never negative: a sign is not a digit
        {"0000:0007", "00:07"},     // leading zeros
        {"75:00", "75:00"},         // an hour or more stays in minutes
        {"0:720", "12:00"},         // an exact multiple of 60 gives "00" seconds
        {"3:120", "05:00"},
        {"abc", "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getsetlength(c.input), c.expected) << c.input;
}

TEST(GetSetLength, TotalsOfAnySizeAreCarriedExactly)
{
    // Far beyond any machine integer: the carry is still exact.
    EXPECT_EQ(getsetlength("99999999999999999999999:59"), "99999999999999999999999:59");
    EXPECT_EQ(getsetlength("99999999999999999999999:60"), "100000000000000000000000:00");
    // 6 * 10^22 seconds are 10^21 minutes.
    EXPECT_EQ(getsetlength("60000000000000000000000"), "1000000000000000000000:00");
}

// Random texts, mostly made of the characters a total is made of: the result is always a length
// text, and for readable totals the minutes and seconds agree with plain arithmetic.
TEST(GetSetLength, RandomTotalsAlwaysGiveALengthText)
{
    QRandomGenerator rng(20240611);
    const QRegularExpression lengthText(QStringLiteral("^\\d{2,}:[0-5]\\d$"));
    const QString alphabet = QStringLiteral("0123456789:: -.+aZ\t\u00e9");
    for (int round = 0; round < 20000; ++round) {
        QString input;
        const int size = rng.bounded(12);
        for (int i = 0; i < size; ++i)
            input += alphabet[rng.bounded(int(alphabet.size()))];
        const QString result = getsetlength(input);
        ASSERT_TRUE(lengthText.match(result).hasMatch()) << input.toStdString() << " -> " << result.toStdString();
    }
    for (int round = 0; round < 5000; ++round) {
        const quint32 m = rng.bounded(100000u), s = rng.bounded(1000000u);
        const QString result = getsetlength(QString::number(m) + u':' + QString::number(s));
        const quint64 total = quint64(m) * 60 + s;
        ASSERT_EQ(result, QString::number(total / 60).rightJustified(2, u'0') + u':'
                              + QString::number(total % 60).rightJustified(2, u'0'))
            << m << ":" << s;
    }
}
