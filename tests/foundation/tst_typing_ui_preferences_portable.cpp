/*
 * Checks that in forced portable mode saving, counting and resetting leave the config folder as it
 * was, and that loading gives the defaults even when a settings file with other values is there.
 * The start-up slot points the config folder at a temporary directory and forces the mode before
 * it asks for it, and both tests compare listings of that directory. The slots run in the order
 * written: the first test expects an empty folder, and the second puts a file there.
 */
#include "foundation/typing_ui_preferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// A portable copy stores no preferences: one process per deployment mode,
// since the decision is kept for the life of the process.
class TestTypingUiPreferencesPortable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;

    QStringList filesUnderConfig() const
    {
        // Directories are listed too, so a folder made on the way to a file would also show; the
        // iterator promises no order, hence the sort.
        QStringList files;
        QDirIterator it(m_config.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("KEYLOOM_PORTABLE", "1");
        QVERIFY(keyloom_is_portable_deployment());
    }

    void forcedPortableRunWritesNothing()
    {
        QCOMPARE(typing_ui_preferences_settings_path(),
                 m_config.path() + QStringLiteral("/Keyloom/UiPreferences.ini"));

        // 30 differs from the 18 expected back below, so a value that had been stored would show.
        TypingUiPreferences p;
        p.font_size = 30;
        typing_ui_preferences_save(p);
        typing_ui_increment_exam_play_count("SSC CGL");
        QVERIFY(typing_ui_preferences_reset_persisted_store());
        QCOMPARE(filesUnderConfig(), QStringList());
        QCOMPARE(typing_ui_preferences_load().font_size, 18);
        QVERIFY(!typing_ui_preferences_has_saved_data());
    }

    void existingFileIsNeitherReadNorTouched()
    {
        // The inner scope ends before the listing is taken, because QSettings writes its file at
        // the latest when it is destroyed.
        const QString path = typing_ui_preferences_settings_path();
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue("ui/schema_version", 4);
            settings.setValue("font/point_size", 28);
            settings.setValue("exam_play_counts/SSC CGL", 9);
        }
        const QStringList before = filesUnderConfig();
        QVERIFY(!typing_ui_preferences_has_saved_data());
        QCOMPARE(typing_ui_preferences_load().font_size, 18);
        QCOMPARE(typing_ui_exam_play_count("SSC CGL"), 0);
        typing_ui_increment_exam_play_count("SSC CGL");
        QVERIFY(typing_ui_preferences_reset_persisted_store());
        QCOMPARE(filesUnderConfig(), before);
        // Read past the preferences code, straight from the file: 9 and not 10 shows the increment
        // above never reached it.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("exam_play_counts/SSC CGL").toInt(), 9);
    }
};

QTEST_MAIN(TestTypingUiPreferencesPortable)
#include "tst_typing_ui_preferences_portable.moc"
