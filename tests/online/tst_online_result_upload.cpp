/*
 * Checks how the key-value map of a finished session becomes the figures, the word counts and the
 * JSON body of a result upload. Most tests are table driven: a _data slot spells the map as text,
 * meta() parses it, and the slot of the same name joins the resolved values into one
 * comma-separated string to compare. The body tests run the whole builder, so that rounding,
 * defaults and the local date show in the final JSON. One test changes the time zone of the
 * process and has to put it back.
 */
#include "online/online_result_upload.h"
#include "online/online_sync_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

namespace {

// "key=value;key=value": numbers become doubles, anything else text.
ResultSessionMeta meta(const QString &spec)
{
    ResultSessionMeta result;
    // SkipEmptyParts lets a stray semicolon pass. durationIsRounded() needs this: with no elapsed
    // time its text starts with ";online_result_method_tab".
    for (const QString &pair : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        bool number = false;
        const double asNumber = value.toDouble(&number);
        // "585" is stored as the double 585.0 and "1e300" as a number too, while "fast" or an
        // empty value stays text. The rows use this to tell a usable figure from an unusable one.
        result.insert(key, number ? QVariant(asNumber) : QVariant(value));
    }
    return result;
}

// At noon UTC the local date is still 14 December in zones from UTC-12 up to just below UTC+12, so
// bodyMembers() can expect that date without setting a zone.
const QDateTime kNoon = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

} // namespace

// Qt Test calls each _data slot before the slot it is named after and runs that slot once per row.
// QFETCH finds a column by name, so name and type must match the addColumn call.
class TestOnlineResultUpload : public QObject
{
    Q_OBJECT

private slots:
    void examToTab_data()
    {
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("tab");
        QTest::newRow("RSMSSB") << "RSMSSB LDC"
                                << "RSSB LDC";
        QTest::newRow("CHSL") << "SSC CHSL"
                              << "SSC";
        QTest::newRow("CGL") << "SSC CGL"
                             << "SSC";
        QTest::newRow("HC LDC") << "High Court LDC"
                                << "RAJ HC STENO/LDC/SA";
        QTest::newRow("HC Steno") << "High Court Steno"
                                  << "RAJ HC STENO/LDC/SA";
        QTest::newRow("Delhi Police") << "Delhi Police"
                                      << "DP HCM";
        // Spaces around the name are ignored, but case counts: "dsssb ldc" in the next row is not
        // recognised and ends at SSC, like the empty name.
        QTest::newRow("DSSSB with spaces") << "  DSSSB LDC "
                                           << "DSSSB";
        QTest::newRow("DSSSB lower case") << "dsssb ldc"
                                          << "SSC";
        QTest::newRow("empty") << ""
                               << "SSC";
    }

    void examToTab()
    {
        QFETCH(QString, exam);
        QFETCH(QString, tab);
        QCOMPARE(onlineLiveExamNameToMethodTab(exam), tab);
    }

    void metricValueTakesTheFirstNumber()
    {
        const ResultSessionMeta result = meta(QStringLiteral("a=x;b=0;c=5"));
        // "missing" is absent and "a" is text, so both are passed over. "b" holds a real 0, which
        // counts as found: the result is 0, neither the 5 of "c" nor the default 9.
        QCOMPARE(OnlineSyncClient::metricValue(result, {"missing", "a", "b", "c"}, 9), 0.0);
        QCOMPARE(OnlineSyncClient::metricValue(result, {"missing", "a"}, 9), 9.0);
        QCOMPARE(OnlineSyncClient::metricValue(result, {"c"}, 9), 5.0);
    }

    // Figures as "net,gross,accuracy,marks,method".
    void figures_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("figures");

        // The method keys carry their method number as the tens digit (21 to 24, 31 to 33, 41 to
        // 44), so a figure read from the wrong key set shows at once in the joined string.
        const QString all = QStringLiteral("Net_WPM=30;Gross_WPM=35;Accuracy_Percentage=80;Marks=9;"
                                           "method2_net_wpm=21;method2_gross_wpm=22;method2_accuracy=23;"
                                           "method2_marks=24;method3_net_wpm=31;method3_gross_wpm=32;"
                                           "method3_accuracy=33;method4_net_speed_wpm=41;"
                                           "method4_gross_speed_wpm=42;method4_accuracy=43;"
                                           "method4_marks_out_of_50=44");
        QTest::newRow("main window figures win whatever the exam")
            << all + ";upload_net_speed=42.5;upload_gross_speed=47;upload_accuracy=91.2;upload_marks=21;"
                     "online_scoring_method=method2"
            << "SSC CGL"
            << "42.5,47,91.2,21,method2";
        // The gross speed has no upload key here and comes from Gross_WPM, 12. Accuracy and marks
        // have no source at all and become 0.
        QTest::newRow("upload figures: method from the tab")
            << "upload_net_speed=10;online_result_method_tab=DSSSB;Gross_WPM=12"
            << "SSC CGL"
            << "10,12,0,0,method3";
        // The same exam gives method2 in the "gross falls back to net" row. Once an upload speed
        // is present, the exam no longer decides.
        QTest::newRow("upload figures: no tab gives method1, the exam is not asked") << "upload_net_speed=10"
                                                                                     << "RSMSSB LDC"
                                                                                     << "10,10,0,0,method1";
        // "fast" is no number, so the upload keys do not apply. The tab then picks method2
        // although the exam alone would give method1.
        QTest::newRow("non-numeric upload net speed falls back to the tab")
            << all + ";upload_net_speed=fast;online_result_method_tab=RSSB LDC"
            << "SSC CGL"
            << "21,22,23,24,method2";
        QTest::newRow("SSC CGL uses method 1 without marks") << all << "SSC CGL"
                                                             << "30,35,80,0,method1";
        QTest::newRow("High Court Steno: marks out of 50 first") << all << "High Court Steno"
                                                                 << "41,42,43,44,method4";
        // Without marks of its own, method4 takes method2_marks, 24, and passes over the plain
        // Marks, 9. The speeds and the accuracy do not borrow and stay 0.
        QTest::newRow("method 4 marks fall back to method 2") << "method2_marks=24;Marks=9"
                                                              << "High Court LDC"
                                                              << "0,0,0,24,method4";
        QTest::newRow("DSSSB uploads marks 0") << all << "DSSSB LDC"
                                               << "31,32,33,0,method3";
        QTest::newRow("gross falls back to net") << "method2_net_wpm=21"
                                                 << "RSMSSB LDC"
                                                 << "21,21,0,0,method2";
        // method5 reads the same plain keys as method1 but reports Marks, 9, where the SSC CGL row
        // expects 0.
        QTest::newRow("DP HCM without upload keys") << all << "Delhi Police"
                                                    << "30,35,80,9,method5";
    }

    void figures()
    {
        QFETCH(QString, result);
        QFETCH(QString, exam);
        QFETCH(QString, figures);
        const OnlineUploadMetrics m = resolveOnlineUploadMetrics(meta(result), exam);
        // arg() prints a double with up to six significant digits and no trailing zeros: 47.0
        // becomes "47" and 42.5 stays "42.5". Expected figures must be written that way.
        QCOMPARE(QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(m.netSpeed)
                     .arg(m.grossSpeed)
                     .arg(m.accuracy)
                     .arg(m.marks)
                     .arg(m.scoringMethod),
                 figures);
    }

    // Words as "duration,total,typed,right" (before the body's own rules).
    void words_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("words");

        const QString m2 =
            QStringLiteral("method2_total_paragraph_words=300;method2_total_typed_words=212;"
                           "method2_right_words=205;method3_total_words_typed=150;"
                           "method3_net_words_typed=140;Total_Typed_Words=99;Correct_Words=98");
        // Had the tab decided, the typed and right words would be 150 and 140 from the method3
        // keys.
        QTest::newRow("method2 key wins over the DSSSB tab") << m2 + ";method2_test_duration_minutes=10"
                                                             << "method2"
                                                             << "DSSSB"
                                                             << "10,300,212,205";
        QTest::newRow("method3") << m2 + ";method3_test_duration_minutes=5"
                                 << "method3"
                                 << ""
                                 << "5,150,150,140";
        // With no method given, the tab decides. The duration has a method4 key, but the counts
        // come from the method2 keys.
        QTest::newRow("method4 total from the paragraph") << m2 + ";method4_test_duration_minutes=15"
                                                          << ""
                                                          << "RAJ HC STENO/LDC/SA"
                                                          << "15,300,212,205";
        // The blanks around the method do not matter. The paragraph total of 300 is present but
        // unused, and the absent duration becomes 1 minute.
        QTest::newRow("DP HCM: total is the typed count") << m2 << " method5 "
                                                          << ""
                                                          << "1,212,212,205";
        QTest::newRow("other: fallback aliases") << "Total_Typed_Words=99;Correct_Words=98"
                                                 << "method1"
                                                 << "SSC"
                                                 << "1,99,99,98";
        // 585 / 60 = 9.75. The fraction is kept at this stage; durationIsRounded() expects 10 in
        // the body.
        QTest::newRow("elapsed seconds 585") << "elapsed_seconds=585"
                                             << "method2"
                                             << ""
                                             << "9.75,0,0,0";
        // The total is raised to the right words, so that it is not smaller than a part of it.
        QTest::newRow("total 0 with right words 3") << "method2_right_words=3"
                                                    << "method2"
                                                    << ""
                                                    << "1,3,0,3";
        QTest::newRow("half a word rounds up") << "method2_total_typed_words=180.5"
                                               << "method2"
                                               << ""
                                               << "1,181,181,0";
        // Converting 1e300 to int directly is undefined in C++, so the count has to be limited to
        // the largest int first.
        QTest::newRow("huge counts stay in range") << "method2_total_typed_words=1e300"
                                                   << "method2"
                                                   << ""
                                                   << "1,2147483647,2147483647,0";
    }

    void words()
    {
        QFETCH(QString, result);
        QFETCH(QString, method);
        QFETCH(QString, tab);
        QFETCH(QString, words);
        const UploadWordStats s = resolveUploadWordStats(meta(result), method, tab);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4")
                     .arg(s.durationMinutes)
                     .arg(s.totalWords)
                     .arg(s.typedWords)
                     .arg(s.rightWords),
                 words);
    }

    void durationIsRounded_data()
    {
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<int>("minutes");
        // Minutes round to the nearest whole: 585 s is 9.75 and gives 10, 89 s is about 1.48 and
        // gives 1, 90 s is 1.5 and gives 2. Zero, absent and negative times give the minimum of 1.
        QTest::newRow("585 s") << "585" << 10;
        QTest::newRow("89 s") << "89" << 1;
        QTest::newRow("90 s") << "90" << 2;
        QTest::newRow("0 s") << "0" << 1;
        QTest::newRow("absent") << "" << 1;
        QTest::newRow("negative") << "-200" << 1;
    }

    void durationIsRounded()
    {
        QFETCH(QString, elapsed);
        QFETCH(int, minutes);
        const QString spec = elapsed.isEmpty() ? QString() : QStringLiteral("elapsed_seconds=") + elapsed;
        const QJsonObject body =
            buildResultUploadBody(meta(spec + QStringLiteral(";online_result_method_tab=RSSB LDC")),
                                  QStringLiteral("RSMSSB LDC"), QStringLiteral("id"), kNoon);
        // toInt() returns 0 for a number with a fraction, so an unrounded 9.75 in the body would
        // fail here as well.
        QCOMPARE(body.value(QStringLiteral("duration_min")).toInt(), minutes);
    }

    void bodyMembers()
    {
        const ResultSessionMeta result = meta(QStringLiteral(
            "method2_total_typed_words=212;method2_right_words=205;"
            "upload_net_speed=38.25;upload_gross_speed=40;upload_accuracy=96.5;upload_marks=5;"
            "online_result_method_tab=DP HCM;online_scoring_method=method5;exam_language=Hindi;"
            "method5_test_duration_minutes=10"));
        const QJsonObject body =
            buildResultUploadBody(result, QStringLiteral("Delhi Police"),
                                  QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), kNoon);
        // QJsonObject keeps its keys sorted, which makes the compact text predictable. Comparing
        // all of it also catches an additional or renamed member.
        const QByteArray expected =
            R"({"accuracy":96.5,"client_result_id":"0f8fad5b-d9cb-469f-a165-70867728950e","duration_min":10,)"
            R"("gross_speed":40,"language":"Hindi","marks":5,"net_speed":38.25,"right_words":205,)"
            R"("scoring_method":"method5","test_date":"2026-12-14","test_series_code":"Delhi Police",)"
            R"("total_words":212,"typed_words":212})";
        QCOMPARE(QJsonDocument(body).toJson(QJsonDocument::Compact), expected);

        // A language of blanks counts as none and becomes English, and a session without any
        // figures still gives a complete body.
        const QJsonObject plain = buildResultUploadBody(
            meta(QStringLiteral("exam_language=  ")), QStringLiteral("SSC CGL"), QStringLiteral("id"), kNoon);
        QCOMPARE(plain.value(QStringLiteral("language")).toString(), QStringLiteral("English"));
        QCOMPARE(plain.value(QStringLiteral("scoring_method")).toString(), QStringLiteral("method1"));
        QCOMPARE(plain.value(QStringLiteral("total_words")).toInt(), 0);
    }

    void testDateIsTheLocalDate()
    {
        // qgetenv() returns a null array for an unset variable and an empty one for a variable set
        // to nothing; the restoring code below needs that difference.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Kolkata");
        // Makes the C library read TZ again; the same call is needed after the old value is back.
        tzset();
        // 20:30 UTC is 02:00 of the next day at UTC+5:30, so a builder that used the UTC date
        // would give the 14th.
        const QDateTime evening(QDate(2026, 12, 14), QTime(20, 30), Qt::UTC);
        const QJsonObject body =
            buildResultUploadBody({}, QStringLiteral("SSC CGL"), QStringLiteral("id"), evening);
        // The zone is restored before the comparison, because a failing QCOMPARE leaves the slot
        // at once and would pass the changed zone on to later tests.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
        QCOMPARE(body.value(QStringLiteral("test_date")).toString(), QStringLiteral("2026-12-15"));
    }
};

QTEST_GUILESS_MAIN(TestOnlineResultUpload)
#include "tst_online_result_upload.moc"
