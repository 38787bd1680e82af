/*
 * Runs the loading, saving, validation, play-count and reset functions of the typing preferences
 * against a real INI file in a temporary config folder. The environment is pointed at that folder
 * once, before the first settings object is opened, and the settings folder is deleted before each
 * test function and data row, so no case sees what another left behind. A test usually seeds raw
 * keys, calls the function under test, then checks the returned record, the keys now in the file
 * or the captured trace lines. Table-driven tests name record fields by string, so one body serves
 * many rows.
 */
#include "foundation/typing_ui_preferences.h"
#include "platform/regular_file.h"
#include "tests/support/message_capture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Looks a record field up by its name, so a data row can say which field it is about. An unknown
// name gives an invalid QVariant, which reads as an empty string; a misspelt name in a row that
// expects an empty value would therefore pass unnoticed.
QVariant field(const TypingUiPreferences &p, const QString &name)
{
    const QHash<QString, QVariant> fields{
        {"time_preset", p.time_preset},
        {"time_custom_seconds", p.time_custom_seconds},
        {"backspace_mode", p.backspace_mode},
        {"highlight_mode", p.highlight_mode},
        {"auto_scroll", p.auto_scroll},
        {"show_scrollbar", p.show_scrollbar},
        {"apply_word_limit", p.apply_word_limit},
        {"word_limit_max", p.word_limit_max},
        {"font_size", p.font_size},
        {"exercise_id", p.exercise_id},
        {"alt_keys_enabled", p.alt_keys_enabled},
        {"exam_settings_mode", p.exam_settings_mode},
    };
    return fields.value(name);
}

// Compares two records field by field through field(). A preference added to the struct must be
// named both here and in field(): left out here it is not compared, and left out there both sides
// give an invalid QVariant and count as equal.
bool same(const TypingUiPreferences &a, const TypingUiPreferences &b)
{
    for (const char *name : {"time_preset", "time_custom_seconds", "backspace_mode", "highlight_mode",
                             "auto_scroll", "show_scrollbar", "apply_word_limit", "word_limit_max",
                             "font_size", "exercise_id", "alt_keys_enabled", "exam_settings_mode"}) {
        if (field(a, name) != field(b, name))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after. All of them share one process and one
// temporary folder.
class TestTypingUiPreferences : public QObject
{
    Q_OBJECT

private:
    // Must outlive every test, since the settings path lies inside it. The folder is deleted from
    // disk when this object is destroyed.
    QTemporaryDir m_config;

    // Asks the code under test for the path, so the helpers and the tested functions work on the
    // same file. initTestCase checks the path itself against the temporary folder.
    QString iniPath() const { return typing_ui_preferences_settings_path(); }

    // Adds the values to whatever the file already holds, without clearing it. The part of a key
    // before the slash becomes the INI group. A failed check in here returns from this helper
    // only, and the calling test runs on with the failure recorded.
    void writeValues(const QVariantMap &values)
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        // Forces the write to disk now, so that status() reports on the write and the code under
        // test finds the values in the file.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    // Reads the raw key, without the validation that loading applies. A missing key gives an
    // invalid QVariant, which toInt() turns into 0. An INI file holds text, so callers convert to
    // the type they expect.
    QVariant storedValue(const QString &key) const
    {
        return QSettings(iniPath(), QSettings::IniFormat).value(key);
    }

    // A folder that holds something at each name a file may be moved aside to.
    void takeEveryBackupName()
    {
        // Number 0 stands for the name without a number: the names run .corrupt.bak,
        // .corrupt.1.bak, .corrupt.2.bak and so on, up to kKeyloomBackupNames - 1. The scheme has
        // to match the one reset uses, or a name would stay free and the reset tests would see a
        // rename succeed.
        for (int number = 0; number < kKeyloomBackupNames; ++number) {
            const QString backup = iniPath() + (number == 0 ? QStringLiteral(".corrupt.bak")
                                                            : QStringLiteral(".corrupt.%1.bak").arg(number));
            // Makes the backup name itself a folder, with a subfolder inside so that it is not
            // empty.
            QVERIFY(QDir().mkpath(backup + QStringLiteral("/keep")));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Set before the first QSettings and the first deployment decision,
        // which both keep what they found for the whole process.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qunsetenv("KEYLOOM_PORTABLE");
        qputenv("KEYLOOM_INSTALLED", "1");
        // Confirms that the two variables above gave the installed deployment, which the expected
        // path below depends on.
        QVERIFY(!keyloom_is_portable_deployment());
        // Guards the real settings of whoever runs the tests: init() deletes this folder and the
        // tests write to it. If the check fails, Qt Test runs none of the test functions.
        QCOMPARE(iniPath(), m_config.path() + QStringLiteral("/Keyloom/UiPreferences.ini"));
    }

    // Qt Test calls this before each test function and before each data row. Removing the whole
    // folder takes the INI file, its lock and the backups together, so every case starts as a
    // first launch.
    void init() { QDir(m_config.path() + QStringLiteral("/Keyloom")).removeRecursively(); }

    // Pins each default value, then checks that asking for saved data and loading on a first
    // launch both report that nothing is there and create no file.
    void defaultsOnFirstLaunch()
    {
        const TypingUiPreferences d = typing_ui_preferences_defaults();
        QCOMPARE(d.time_preset, QStringLiteral("1_minute"));
        QCOMPARE(d.time_custom_seconds, 60);
        QCOMPARE(d.backspace_mode, QStringLiteral("one_word"));
        QCOMPARE(d.highlight_mode, QStringLiteral("none"));
        QCOMPARE(d.auto_scroll, false);
        QCOMPARE(d.show_scrollbar, true);
        QCOMPARE(d.apply_word_limit, false);
        QCOMPARE(d.word_limit_max, 500);
        QCOMPARE(d.font_size, 18);
        QCOMPARE(d.exercise_id, QString());
        QCOMPARE(d.alt_keys_enabled, false);
        QCOMPARE(d.exam_settings_mode, true);

        // Has to exist before the calls whose trace lines are checked below.
        MessageCapture capture;
        QVERIFY(!typing_ui_preferences_has_saved_data());
        QVERIFY(same(typing_ui_preferences_load(), d));
        QVERIFY(
            capture.lines().contains("[STARTUP_TRACE] stage=typing_ui_preferences_has_saved_data exists=0"));
        QVERIFY(capture.lines().contains("[STARTUP_TRACE] stage=typing_ui_preferences_load_exit "
                                         "reason=first_launch_no_saved_file defaults_only"));
        QVERIFY(!QFile::exists(iniPath()));
    }

    // Each field is given a value that differs from its default, so a field that save or load left
    // out would come back as the default and make the comparison fail.
    void saveAndLoadRoundTrip()
    {
        // A key that is not part of the record, written first to show that saving updates the file
        // instead of replacing it.
        writeValues({{"exam_play_counts/SSC CGL", 3}});
        TypingUiPreferences p;
        p.time_preset = "05_minutes";
        p.time_custom_seconds = 754;
        p.backspace_mode = "deactivate";
        p.highlight_mode = "word_error";
        p.auto_scroll = true;
        p.show_scrollbar = false;
        p.apply_word_limit = true;
        p.word_limit_max = 2000;
        p.font_size = 32;
        p.exercise_id = "hindi_dsssb_007";
        p.alt_keys_enabled = true;
        p.exam_settings_mode = false;
        typing_ui_preferences_save(p);

        // The seed above wrote no schema version, so the 4 found here comes from the save.
        QCOMPARE(storedValue("ui/schema_version").toInt(), 4);
        QCOMPARE(storedValue("font/point_size").toInt(), 32);
        QCOMPARE(typing_ui_exam_play_count("SSC CGL"), 3); // other keys stay
        QVERIFY(typing_ui_preferences_has_saved_data());

        MessageCapture capture;
        QVERIFY(same(typing_ui_preferences_load(), p));
        QVERIFY(capture.lines().contains("[STARTUP_TRACE] stage=typing_ui_preferences_load_exit "
                                         "reason=installed_ini_loaded preset=05_minutes font=32"));
        // The direct call to typing_ui_preferences_has_saved_data() came before the capture began,
        // so this line shows that loading makes the same check itself.
        QVERIFY(capture.lines().contains(
            QStringLiteral(
                "[STARTUP_TRACE] stage=typing_ui_preferences_has_saved_data exists=1 schema=4 ok=1 path=%1")
                .arg(iniPath())));
    }

    // Saving repairs a record before writing it. A bad value becomes the default, not the nearest
    // allowed one: font size 99 is stored as 18, not 32. The modes are case-sensitive, so "Full"
    // becomes "one_word". The id loses its outer blanks but keeps the inner one.
    void saveWritesTheNormalisedRecord()
    {
        TypingUiPreferences p;
        p.font_size = 99;
        p.backspace_mode = "Full";
        p.exercise_id = "  ex 1  ";
        typing_ui_preferences_save(p);
        QCOMPARE(storedValue("font/point_size").toInt(), 18);
        QCOMPARE(storedValue("backspace/mode").toString(), QStringLiteral("one_word"));
        QCOMPARE(storedValue("exercise/last_id").toString(), QStringLiteral("ex 1"));
    }

    // Each row gives a raw INI key, the value stored there, the record field it feeds and the
    // value expected after loading. Rows on both sides of a limit fix where it lies, and a
    // rejected value comes back as the default.
    void storedValuesAreValidated_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QVariant>("loaded");

        QTest::newRow("preset 16_minutes")
            << "time/preset" << QVariant("16_minutes") << "time_preset" << QVariant("1_minute");
        // The leading zero is kept: the preset is not rewritten as a plain number.
        QTest::newRow("preset 05_minutes kept as written")
            << "time/preset" << QVariant("05_minutes") << "time_preset" << QVariant("05_minutes");
        QTest::newRow("preset 15_Minutes")
            << "time/preset" << QVariant("15_Minutes") << "time_preset" << QVariant("1_minute");
        // The singular "1_minute" is the accepted spelling for one minute, so the plural falls
        // back to it as the default.
        QTest::newRow("preset 1_minutes")
            << "time/preset" << QVariant("1_minutes") << "time_preset" << QVariant("1_minute");
        QTest::newRow("preset custom")
            << "time/preset" << QVariant("custom") << "time_preset" << QVariant("custom");
        QTest::newRow("preset x_minutes")
            << "time/preset" << QVariant("x_minutes") << "time_preset" << QVariant("1_minute");
        QTest::newRow("seconds 0") << "time/custom_seconds" << QVariant(0) << "time_custom_seconds"
                                   << QVariant(60);
        // The largest number of seconds shown to be accepted; one more, in the next row, falls
        // back to 60.
        QTest::newRow("seconds 99999")
            << "time/custom_seconds" << QVariant(99999) << "time_custom_seconds" << QVariant(99999);
        QTest::newRow("seconds 100000")
            << "time/custom_seconds" << QVariant(100000) << "time_custom_seconds" << QVariant(60);
        QTest::newRow("backspace full")
            << "backspace/mode" << QVariant("full") << "backspace_mode" << QVariant("full");
        QTest::newRow("backspace FULL")
            << "backspace/mode" << QVariant("FULL") << "backspace_mode" << QVariant("one_word");
        QTest::newRow("highlight letter")
            << "highlight/mode" << QVariant("letter") << "highlight_mode" << QVariant("letter");
        QTest::newRow("highlight Word")
            << "highlight/mode" << QVariant("Word") << "highlight_mode" << QVariant("none");
        QTest::newRow("font 40") << "font/point_size" << QVariant(40) << "font_size" << QVariant(18);
        QTest::newRow("font 11") << "font/point_size" << QVariant(11) << "font_size" << QVariant(18);
        QTest::newRow("font word") << "font/point_size" << QVariant("large") << "font_size" << QVariant(18);
        QTest::newRow("font 32") << "font/point_size" << QVariant(32) << "font_size" << QVariant(32);
        QTest::newRow("font 12") << "font/point_size" << QVariant(12) << "font_size" << QVariant(12);
        // One below the lower limit, which gives the default 500 and not 50. The next row shows
        // that 50 itself is kept.
        QTest::newRow("word limit 49")
            << "word_limit/max_words" << QVariant(49) << "word_limit_max" << QVariant(500);
        QTest::newRow("word limit 50")
            << "word_limit/max_words" << QVariant(50) << "word_limit_max" << QVariant(50);
        // An id that is too long is dropped whole, not cut to 256 characters.
        QTest::newRow("exercise id 300 chars")
            << "exercise/last_id" << QVariant(QString(300, 'x')) << "exercise_id" << QVariant(QString());
        QTest::newRow("exercise id 256 chars") << "exercise/last_id" << QVariant(QString(256, 'x'))
                                               << "exercise_id" << QVariant(QString(256, 'x'));
        QTest::newRow("exercise id trimmed")
            << "exercise/last_id" << QVariant("  eng_ssc_12 \t") << "exercise_id" << QVariant("eng_ssc_12");
        // Stored with 258 characters, but 256 once the outer blanks are gone. It is kept, so
        // trimming has to come before the length check.
        QTest::newRow("long id trimmed to 256 kept")
            << "exercise/last_id" << QVariant(" " + QString(256, 'y') + " ") << "exercise_id"
            << QVariant(QString(256, 'y'));
        // This row and the three after it store the opposite of the flag's default, so a key that
        // was not read would show up.
        QTest::newRow("alt keys") << "hindi/alt_keys_enabled" << QVariant(true) << "alt_keys_enabled"
                                  << QVariant(true);
        QTest::newRow("exam mode off") << "settings_panel/exam_mode_enabled" << QVariant(false)
                                       << "exam_settings_mode" << QVariant(false);
        QTest::newRow("scrollbar off")
            << "scroll/show_enabled" << QVariant(false) << "show_scrollbar" << QVariant(false);
        QTest::newRow("auto scroll") << "scroll/auto_enabled" << QVariant(true) << "auto_scroll"
                                     << QVariant(true);
    }

    void storedValuesAreValidated()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, fieldName);
        QFETCH(QVariant, loaded);
        // The schema version is needed in every row: without a usable one, loading ignores the
        // other keys and returns the defaults.
        writeValues({{"ui/schema_version", 4}, {key, stored}});
        const TypingUiPreferences p = typing_ui_preferences_load();
        // Both sides are compared as text, so one line serves the number, flag and string fields.
        QCOMPARE(field(p, fieldName).toString(), loaded.toString());
        // Whatever was in the file, a loaded record must itself pass the validity check.
        QVERIFY(typing_ui_preferences_is_valid(p));
    }

    // Of the keys seeded here, a version 1 file yields only the font size and the time preset. The
    // others hold usable values that differ from the defaults, such as 1000 words against 500, so
    // reading one of them by mistake would be seen.
    void versionOneFileReadsOnlyItsKeys()
    {
        writeValues({{"ui/schema_version", 1},
                     {"font/point_size", 20},
                     {"time/preset", "10_minutes"},
                     {"word_limit/max_words", 1000},
                     {"scroll/show_enabled", false},
                     {"exercise/last_id", "eng_1"},
                     {"hindi/alt_keys_enabled", true},
                     {"settings_panel/exam_mode_enabled", false}});
        QVERIFY(typing_ui_preferences_has_saved_data());
        const TypingUiPreferences p = typing_ui_preferences_load();
        QCOMPARE(p.font_size, 20);
        QCOMPARE(p.time_preset, QStringLiteral("10_minutes"));
        QCOMPARE(p.word_limit_max, 500);
        QCOMPARE(p.show_scrollbar, true);
        QCOMPARE(p.exercise_id, QString());
        QCOMPARE(p.alt_keys_enabled, false);
        QCOMPARE(p.exam_settings_mode, true);
    }

    // Version 2 is refused although 1 and 4 are accepted, so the check is not a simple upper
    // limit.
    void unusableSchemaIsNoSavedData_data()
    {
        QTest::addColumn<QVariant>("schema");
        QTest::newRow("2") << QVariant(2);
        QTest::newRow("5, newer") << QVariant(5);
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("text") << QVariant("four");
        // An invalid QVariant tells the test to leave the version key out of the file altogether.
        QTest::newRow("missing") << QVariant();
    }

    void unusableSchemaIsNoSavedData()
    {
        QFETCH(QVariant, schema);
        // Font size 30 is allowed and is not the default 18, so a load that overlooked the
        // unusable version would return a different record.
        QVariantMap values{{"font/point_size", 30}};
        if (schema.isValid())
            values.insert("ui/schema_version", schema);
        writeValues(values);
        MessageCapture capture;
        QVERIFY(!typing_ui_preferences_has_saved_data());
        QVERIFY(same(typing_ui_preferences_load(), typing_ui_preferences_defaults()));
        // The schema_key=0 trace is expected only where the key is absent, not where it holds an
        // unusable value.
        if (!schema.isValid()) {
            QVERIFY(capture.lines().contains(
                QStringLiteral("[STARTUP_TRACE] stage=typing_ui_preferences_has_saved_data "
                               "exists=1 schema_key=0 path=%1")
                    .arg(iniPath())));
        }
        // The file is left alone until the next save.
        QCOMPARE(storedValue("font/point_size").toInt(), 30);
    }

    // Unlike loading and saving, the validity check repairs nothing: " e1" is refused here, while
    // a stored id with outer blanks is trimmed and accepted.
    void validityRejectsRecordsOutsideTheRules_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        // The empty name matches no branch in the test, so this row judges a freshly constructed
        // record.
        QTest::newRow("defaults") << QString() << QVariant() << true;
        QTest::newRow("font 40") << "font_size" << QVariant(40) << false;
        QTest::newRow("font 12") << "font_size" << QVariant(12) << true;
        QTest::newRow("preset 3_minutes") << "time_preset" << QVariant("3_minutes") << true;
        QTest::newRow("preset 20_minutes") << "time_preset" << QVariant("20_minutes") << false;
        QTest::newRow("seconds 0") << "time_custom_seconds" << QVariant(0) << false;
        QTest::newRow("backspace") << "backspace_mode" << QVariant("all") << false;
        QTest::newRow("highlight") << "highlight_mode" << QVariant("WORD") << false;
        // One above 2000, the limit that the round trip test saves and loads unchanged.
        QTest::newRow("word limit") << "word_limit_max" << QVariant(2001) << false;
        QTest::newRow("id with blanks") << "exercise_id" << QVariant(" e1") << false;
        QTest::newRow("id too long") << "exercise_id" << QVariant(QString(257, 'e')) << false;
    }

    // Changes one field of a default record, so that field alone decides the result. A row that
    // names a field without a branch below would quietly test the plain defaults.
    void validityRejectsRecordsOutsideTheRules()
    {
        QFETCH(QString, fieldName);
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        TypingUiPreferences p;
        if (fieldName == "font_size")
            p.font_size = value.toInt();
        else if (fieldName == "time_preset")
            p.time_preset = value.toString();
        else if (fieldName == "time_custom_seconds")
            p.time_custom_seconds = value.toInt();
        else if (fieldName == "backspace_mode")
            p.backspace_mode = value.toString();
        else if (fieldName == "highlight_mode")
            p.highlight_mode = value.toString();
        else if (fieldName == "word_limit_max")
            p.word_limit_max = value.toInt();
        else if (fieldName == "exercise_id")
            p.exercise_id = value.toString();
        QCOMPARE(typing_ui_preferences_is_valid(p), valid);
    }

    // Each row gives the stored count, the count read from it and the count after one increment.
    // Negative numbers and text read as 0, so -5 goes to 1 and not to -4.
    void playCounts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const int max = std::numeric_limits<qint32>::max();
        QTest::newRow("none") << QVariant() << 0 << 1;
        QTest::newRow("7") << QVariant(7) << 7 << 8;
        QTest::newRow("-5") << QVariant(-5) << 0 << 1;
        // The count stays at 2147483647 instead of overflowing to a negative number.
        QTest::newRow("largest") << QVariant(max) << max << max;
        QTest::newRow("text") << QVariant("many") << 0 << 1;
    }

    void playCounts()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, before);
        QFETCH(int, after);
        // The "none" row writes nothing, so its increment has to create the file.
        if (stored.isValid())
            writeValues({{"exam_play_counts/DSSSB JJA", stored}});
        QCOMPARE(typing_ui_exam_play_count("DSSSB JJA"), before);
        // The title is written with different outer blanks here and in the read below, yet both
        // must reach the key "DSSSB JJA".
        typing_ui_increment_exam_play_count("  DSSSB JJA ");
        QCOMPARE(typing_ui_exam_play_count(" DSSSB JJA"), after);
        // No row seeds a schema version, so the increment must have written it.
        QCOMPARE(storedValue("ui/schema_version").toInt(), 4);
    }

    // A title that is empty after trimming has no key to count under. The increment must not even
    // create the file, since a file with a schema version would count as saved data.
    void blankTitlesAreNeverCounted()
    {
        typing_ui_increment_exam_play_count("   ");
        typing_ui_increment_exam_play_count(QString());
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(typing_ui_exam_play_count("   "), 0);
    }

    // The increment writes the schema version along with the count, so the file counts as saved
    // data although it holds no preference. has_saved_data therefore does not prove that
    // preferences were ever saved.
    void incrementAloneMakesSavedDataThatLoadsAsDefaults()
    {
        typing_ui_increment_exam_play_count("SSC CHSL");
        QVERIFY(typing_ui_preferences_has_saved_data());
        QVERIFY(same(typing_ui_preferences_load(), typing_ui_preferences_defaults()));
        QCOMPARE(typing_ui_exam_play_count("SSC CHSL"), 1);
    }

    // The increment raises an older version to 4 but does not lower a newer one.
    void incrementKeepsANewerSchema_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("after");
        QTest::newRow("newer 5 stays") << 5 << 5;
        QTest::newRow("newer 9 stays") << 9 << 9;
        QTest::newRow("1 becomes 4") << 1 << 4;
        QTest::newRow("4 stays") << 4 << 4;
    }

    void incrementKeepsANewerSchema()
    {
        QFETCH(int, stored);
        QFETCH(int, after);
        writeValues({{"ui/schema_version", stored}});
        typing_ui_increment_exam_play_count("High Court");
        QCOMPARE(storedValue("ui/schema_version").toInt(), after);
        // Counts are read and written whatever the schema version, even with 5, which loading
        // refuses.
        QCOMPARE(typing_ui_exam_play_count("High Court"), 1);
    }

    // Both writing functions must return false and change nothing when the lock is unavailable,
    // instead of hanging.
    void aLockThatCannotBeTakenFailsTheWrite()
    {
        writeValues({{"ui/schema_version", 4}, {"font/point_size", 24}});
        // QSettings would wait for a lock file in this folder's place for ever.
        const QString lock = iniPath() + QStringLiteral(".lock");
        // A folder under the lock file's name stands in for a lock that cannot be obtained.
        QVERIFY(QDir().mkpath(lock));
        MessageCapture capture;
        TypingUiPreferences prefs = typing_ui_preferences_defaults();
        prefs.font_size = 30;
        QVERIFY(!typing_ui_preferences_save(prefs));
        QVERIFY(!typing_ui_increment_exam_play_count("High Court"));
        QVERIFY(capture.lines().contains(QStringLiteral("[STARTUP_TRACE] stage=typing_ui_preferences_save "
                                                        "result=failed reason=lock_unavailable path=%1")
                                             .arg(iniPath())));
        QVERIFY(capture.lines().contains(
            QStringLiteral("[STARTUP_TRACE] stage=typing_ui_increment_exam_play_count "
                           "result=failed reason=lock_unavailable path=%1")
                .arg(iniPath())));
        // Reading still works while the lock is blocked. The size is the seeded 24, not the 30
        // that the failed save was given.
        QCOMPARE(storedValue("font/point_size").toInt(), 24);
        QCOMPARE(typing_ui_exam_play_count("High Court"), 0);

        // Once the lock can be had again, both write.
        QVERIFY(QDir().rmdir(lock));
        QVERIFY(typing_ui_preferences_save(prefs));
        QVERIFY(typing_ui_increment_exam_play_count("High Court"));
        QCOMPARE(storedValue("font/point_size").toInt(), 30);
        QCOMPARE(typing_ui_exam_play_count("High Court"), 1);
    }

    // Reset must move the current file to the first free backup name, remove a leftover lock file
    // and leave an earlier backup as it was.
    void resetMovesTheFileAside()
    {
        writeValues({{"ui/schema_version", 4}, {"font/point_size", 24}});
        const QString backup = iniPath() + QStringLiteral(".corrupt.bak");
        const QString lock = QFileInfo(iniPath()).absolutePath() + QStringLiteral("/UiPreferences.ini.lock");
        {
            // The inner block closes both files before reset runs, which also flushes the text to
            // disk.
            QFile old(backup);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older backup");
            QFile lockFile(lock);
            QVERIFY(lockFile.open(QIODevice::WriteOnly));
        }
        MessageCapture capture;
        QVERIFY(typing_ui_preferences_reset_persisted_store());
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(!QFile::exists(lock));
        // Beside the older backup, which is kept.
        const QString next = iniPath() + QStringLiteral(".corrupt.1.bak");
        // The seeded size 24 in the new backup proves that the file was moved there with its
        // contents.
        QCOMPARE(QSettings(next, QSettings::IniFormat).value("font/point_size").toInt(), 24);
        QFile older(backup);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older backup"));
        QVERIFY(capture.lines().contains(
            QStringLiteral("[STARTUP_TRACE] stage=typing_ui_preferences_reset_store renamed_to=%1").arg(next)));
        QVERIFY(!typing_ui_preferences_has_saved_data());

        // Nothing to move: still a success.
        QVERIFY(typing_ui_preferences_reset_persisted_store());
    }

    // With no backup name free, reset falls back to deleting the file. That counts as success,
    // because the store is gone either way, but no copy is kept.
    void resetDeletesWhatItCannotMove()
    {
        writeValues({{"ui/schema_version", 4}});
        // A non-empty folder at every backup name: none can be removed or
        // replaced by a rename.
        takeEveryBackupName();
        MessageCapture capture;
        QVERIFY(typing_ui_preferences_reset_persisted_store());
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(
            capture.lines().contains("[STARTUP_TRACE] stage=typing_ui_preferences_reset_store removed=1"));
    }

    // The result is false only because the path is still occupied once both moving and deleting
    // have failed.
    void resetReportsAStoreItCouldNotClear()
    {
        // The INI name taken by a non-empty folder: no rename over the
        // folders at the backup names, and no file delete.
        takeEveryBackupName();
        QVERIFY(QDir().mkpath(iniPath() + QStringLiteral("/inside")));
        MessageCapture capture;
        QVERIFY(!typing_ui_preferences_reset_persisted_store());
        QVERIFY(QFileInfo::exists(iniPath()));
        QVERIFY(
            capture.lines().contains("[STARTUP_TRACE] stage=typing_ui_preferences_reset_store removed=0"));
    }
};

// Supplies main(), which runs the slots. The class is declared in a .cpp file, so the generated
// moc code has to be included after it.
QTEST_MAIN(TestTypingUiPreferences)
#include "tst_typing_ui_preferences.moc"
