/*
 * Checks which mobile numbers are accepted and which message the student reads for a name and a
 * number. Each row of the table goes through both functions, so acceptance and an empty message
 * are shown to go together, and a further test fixes the exact wording.
 */
#include "online/online_profile_entry.h"

#include <QtTest>

// The one rule for a student's mobile number, which both profile dialogs,
// the profile store and the facade ask.
class TestOnlineProfileEntry : public QObject
{
    Q_OBJECT

private slots:
    void mobileNumberRule_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << "" << true;
        QTest::newRow("only blanks: none") << "   " << true;
        QTest::newRow("ten digits") << "9876543210" << true;
        QTest::newRow("ten digits, blanks around") << " 9876543210 " << true;
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("nine digits") << "987654321" << false;
        QTest::newRow("eleven digits") << "98765432101" << false;
        QTest::newRow("ten characters with a blank") << "98765 3210" << false;
        QTest::newRow("ten characters with a letter") << "987654321a" << false;
        QTest::newRow("ten characters with a sign") << "+987654321" << false;
        // QChar::isDigit() is true for these characters, so this row catches a rule that relies on
        // it instead of comparing with 0 to 9.
        QTest::newRow("ten Devanagari digits") << QString::fromUtf8("९८७६५४३२१०") << false;
        // Trimming takes blanks from the ends only, so the break stays and makes 11 characters.
        QTest::newRow("a line break inside") << "98765\n43210" << false;
    }

    void mobileNumberRule()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, accepted);
        QCOMPARE(onlineMobileNumberAccepted(mobile), accepted);
        // The dialogs say what is missing exactly when the rule refuses.
        QCOMPARE(onlineProfileEntryProblem(QStringLiteral("Asha"), mobile).isEmpty(), accepted);
    }

    void problemsAsTheStudentReadsThem()
    {
        // The number is valid, so the message can only be about the name.
        QCOMPARE(onlineProfileEntryProblem(QStringLiteral("  "), QStringLiteral("9876543210")),
                 QStringLiteral("Enter your full name to save."));
        QCOMPARE(onlineProfileEntryProblem(QStringLiteral("Asha"), QStringLiteral("12345")),
                 QStringLiteral("A mobile number has exactly 10 digits: correct it, or leave it empty."));
    }
};

QTEST_MAIN(TestOnlineProfileEntry)
#include "tst_online_profile_entry.moc"
