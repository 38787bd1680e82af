/*
 * Checks the feature flags read from environment variables, the fixed build switches and the
 * silence of the category log. The flag variables are cleared before each test, so a test sees
 * defaults until it sets something itself. The category test redirects the process's standard
 * streams into a file for a while and must put them back before it checks anything.
 */
#include "foundation/logging_toggles.h"
#include "tests/support/feature_flags.h"
#include "tests/support/message_capture.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <string>

#include <unistd.h>

class TestLoggingToggles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so an override set in one
    // row cannot reach the next.
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    void defaults()
    {
        QCOMPARE(level2b_production_enabled(), true);
        QCOMPARE(level2b_semantic_scoring_enabled(), false);
        QCOMPARE(level2b_shadow_snapshot_enabled(), false);
        QCOMPARE(level2b_shadow_log_enabled(), false);
        QCOMPARE(level2b_intent_reconciliation_enabled(), false);
        QCOMPARE(level4_fallback_enabled(), true);
        QCOMPARE(fair_scoring_enabled(), true);
        QCOMPARE(keyloomSecurityFileDiagEnabled(), false);
    }

    // The build switches as shipped.
    void buildSwitches()
    {
        QCOMPARE(SHOW_CALCULATION_LOGS, false);
        QCOMPARE(ENABLE_CONSOLE_WINDOW, false);
        QCOMPARE(SHOW_SECURITY_LOGS, false);
        QCOMPARE(SECURITY_LOGS, true);
        QCOMPARE(CALCULATION_LOGS, true);
        QCOMPARE(UI_LOGS, true);
        QCOMPARE(ENGINE_LOGS, false);
        QCOMPARE(SECURITY_FILE_DIAG_LOGS, false);
        QCOMPARE(ENABLE_FAIR_SCORING, true);
    }

    // No category is switched on, and a line sent to any of them, in any of
    // its three forms, reaches neither the diagnostic handler nor the
    // standard streams.
    void categoryLoggingIsOff()
    {
        QTemporaryFile streams;
        QVERIFY(streams.open());
        MessageCapture capture;
        QVector<bool> enabled;
        // Text still buffered from before would otherwise be written into the temporary file after
        // the switch and spoil the comparison.
        std::fflush(stdout);
        std::fflush(stderr);
        // These copies keep the original streams reachable, as dup2 closes what descriptors 1 and
        // 2 stood for.
        const int savedOut = dup(STDOUT_FILENO);
        const int savedErr = dup(STDERR_FILENO);
        dup2(streams.handle(), STDOUT_FILENO);
        dup2(streams.handle(), STDERR_FILENO);
        // The values 0 to 5 are six categories, which is the length of the list of false values
        // compared below.
        for (int c = 0; c <= 5; ++c) {
            const auto category = static_cast<KeyloomLogCategory>(c);
            enabled << keyloomLogCategoryEnabled(category);
            keyloomEmitLog(category, "a C string");
            keyloomEmitLog(category, std::string("UTF-8 bytes"));
            keyloomEmitLog(category, QStringLiteral("a QString"));
        }
        std::fputs("streams taken\n", stderr); // shows that the streams were taken
        // The marker must leave the buffer while descriptor 2 still points at the file.
        std::fflush(stdout);
        std::fflush(stderr);
        // The streams come back before the first QCOMPARE, because a failing check returns at once
        // and its report would otherwise vanish into the temporary file.
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);

        QCOMPARE(enabled, QVector<bool>(6, false));
        QCOMPARE(capture.lines(), QStringList());
        // The redirected descriptors share the file's position with this object, so it stands
        // after the marker and has to be rewound.
        streams.seek(0);
        QCOMPARE(streams.readAll(), QByteArray("streams taken\n"));
    }

    void overrides_data()
    {
        // Each value goes to one flag that is on by default and one that is off. A recognised word
        // gives both the same answer, while an ignored one leaves them apart: " off" yields true
        // and false, which are the defaults.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fairScoring"); // default on
        QTest::addColumn<bool>("intent");      // default off

        QTest::newRow("OFF any case") << QByteArray("OFF") << false << false;
        QTest::newRow("oFf") << QByteArray("oFf") << false << false;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("False") << QByteArray("False") << false << false;
        QTest::newRow("no") << QByteArray("no") << false << false;
        QTest::newRow("Yes") << QByteArray("Yes") << true << true;
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true << true;
        QTest::newRow("on") << QByteArray("on") << true << true;
        QTest::newRow("2 keeps default") << QByteArray("2") << true << false;
        QTest::newRow("leading space keeps default") << QByteArray(" off") << true << false;
        QTest::newRow("trailing space keeps default") << QByteArray("on ") << true << false;
        // A variable that is set but empty counts as no override.
        QTest::newRow("empty keeps default") << QByteArray("") << true << false;
    }

    void overrides()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fairScoring);
        QFETCH(bool, intent);
        qputenv("KL_FAIR_SCORING", value);
        qputenv("KL_LEVEL2B_INTENT", value);
        QCOMPARE(fair_scoring_enabled(), fairScoring);
        QCOMPARE(level2b_intent_reconciliation_enabled(), intent);
    }

    void everyFlagReadsItsOwnVariableOnEveryCall()
    {
        // Ties a variable to the function that reads it and to the answer expected when the
        // variable is unset.
        struct Flag
        {
            const char *variable;
            bool (*read)();
            bool fallback;
        };
        const Flag flags[] = {
            {"KL_LEVEL2B_PRODUCTION", level2b_production_enabled, true},
            {"KL_LEVEL2B_SEMANTIC_SCORING", level2b_semantic_scoring_enabled, false},
            {"KL_LEVEL2B_SNAPSHOT", level2b_shadow_snapshot_enabled, false},
            {"KL_LEVEL2B_LOG", level2b_shadow_log_enabled, false},
            {"KL_LEVEL2B_INTENT", level2b_intent_reconciliation_enabled, false},
            {"KL_LEVEL4_FALLBACK", level4_fallback_enabled, true},
            {"KL_FAIR_SCORING", fair_scoring_enabled, true},
            {"KL_SECURITY_FILE_DIAG", keyloomSecurityFileDiagEnabled, false},
        };
        QStringList variables;
        for (const Flag &f : flags) {
            // The value is the opposite of the default: a flag that is on gets "off" and must
            // answer false. Only this one variable is set at the time, so a function reading
            // another's variable would keep its default and fail.
            qputenv(f.variable, f.fallback ? "off" : "on");
            QCOMPARE(f.read(), !f.fallback);
            qunsetenv(f.variable);
            // Asking again after the variable is gone shows that the first answer was not kept.
            QCOMPARE(f.read(), f.fallback);
            variables << QString::fromLatin1(f.variable);
        }
        // The tests' list of flag variables, which they clear, is this one.
        QStringList listed;
        for (const char *variable : kFeatureFlagVariables)
            listed << QString::fromLatin1(variable);
        // Only the contents have to agree, not the order. A flag added to one list and not to the
        // other fails here.
        variables.sort();
        listed.sort();
        QCOMPARE(listed, variables);
    }
};

QTEST_GUILESS_MAIN(TestLoggingToggles)
#include "tst_logging_toggles.moc"
