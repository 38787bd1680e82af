#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestKeyloomEval : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

    static int run(const QStringList &args, QByteArray *out, QByteArray *err = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral(KEYLOOM_EVAL_PATH), args);
        if (!process.waitForFinished(30000))
            return -1;
        *out = process.readAllStandardOutput();
        if (err != nullptr)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // keyloom_eval's JSON of a Hindi passage and its typing: false unless it
    // ran to its end.
    bool evaluateHindi(const QByteArray &reference, const QByteArray &typed, QJsonObject *root)
    {
        QByteArray out;
        if (run({"--language", "hindi", writeFile("ref_hi.txt", reference), writeFile("typed_hi.txt", typed),
                 "1"},
                &out) != 0)
            return false;
        *root = QJsonDocument::fromJson(out).object();
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void printsValidJson()
    {
        // Prepared as in the program: a tab becomes a space, runs of blanks
        // shrink to one, the final line break is dropped.
        const QString reference = writeFile("ref.txt", "The quick brown fox\tjumps over the lazy dog.\r\n");
        const QString typed = writeFile("typed.txt", "The  quikc brown fox jumps ovr\n");
        QByteArray out;
        QCOMPARE(run({reference, typed, "0.5"}, &out), 0);

        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject root = doc.object();
        // The fair path names the rule of the stop's reading that laid the
        // stop and the choice that took its rows: here none, the rows as
        // aligned kept.
        QCOMPARE(root.keys(),
                 (QStringList{"canonical_last_typed_row", "metrics", "rows", "stop_choice", "stop_rule",
                              "typed_strokes"}));
        QCOMPARE(root.value("typed_strokes").toInt(), 29);
        QCOMPARE(root.value("stop_rule").toString(), QString("none"));
        QCOMPARE(root.value("stop_choice").toString(), QString("kept"));

        const QJsonObject metrics = root.value("metrics").toObject();
        QCOMPARE(metrics.size(), 49);
        for (auto it = metrics.begin(); it != metrics.end(); ++it)
            QVERIFY2(it.value().isDouble(), qPrintable(it.key()));
        QCOMPARE(metrics.value("Total_Keystrokes").toDouble(), 29.0); // "The quikc brown fox jumps ovr"
        QCOMPARE(metrics.value("half_error_keystrokes").toDouble(), 5.0);

        const QJsonArray rows = root.value("rows").toArray();
        QCOMPARE(rows.size(), 9); // six typed rows and three unreached
        for (const QJsonValue &row : rows)
            QCOMPARE(row.toObject().size(), 15); // with the row's charge of the grouped mistakes
        QCOMPARE(rows.at(0).toObject().value("reference_word").toString(), QString("The"));
        QCOMPARE(rows.at(5).toObject().value("typed_word").toString(), QString("ovr"));
        QCOMPARE(root.value("canonical_last_typed_row").toInt(), 5);
        QCOMPARE(metrics.value("canonical_last_typed_row").toInt(), 5);
    }

    void referenceLineBreaksSeparateWords()
    {
        // A passage's line breaks part its words, as when an exercise is loaded.
        const QString reference = writeFile("ref_lines.txt", "The quick brown\nfox jumps\r\nover it");
        const QString typed = writeFile("typed_lines.txt", "The quick brown fox jumps over it");
        QByteArray out;
        QCOMPARE(run({reference, typed, "1"}, &out), 0);
        const QJsonArray rows = QJsonDocument::fromJson(out).object().value("rows").toArray();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(3).toObject().value("reference_word").toString(), QString("fox"));
        QCOMPARE(rows.at(5).toObject().value("reference_word").toString(), QString("over"));
    }

    void hindiLanguage()
    {
        QJsonObject root;
        QVERIFY(evaluateHindi("कमल नयन सुंदर", "कमल नयण", &root));
        QCOMPARE(root.value("metrics").toObject().value("Total_Keystrokes").toDouble(), 19.0);
        QCOMPARE(root.value("rows").toArray().at(1).toObject().value("display_kind").toString(),
                 QString("Spelling"));
    }

    // The strokes the result sheets count: a character a stroke, as the
    // program counts the typed words, so a Kruti Dev glyph above U+007F
    // typed with its Alt code ("ç", Alt+0231) is one stroke, though the
    // engine's own keystroke counters read it as its two bytes.
    void typedStrokesAsTheProgramCountsThem()
    {
        QJsonObject root;
        QVERIFY(evaluateHindi("çfr ds fy, çfr ds ckn", "çfr ds fy, çfr", &root));
        QCOMPARE(root.value("typed_strokes").toInt(), 14);
        QCOMPARE(root.value("metrics").toObject().value("Total_Keystrokes").toDouble(), 16.0);
    }

    // Fair scoring is the default: the swapped words cost one transposition
    // and the misspelling (two half errors); with it switched off every
    // differing row is charged on its own (two substitutions).
    void fairPathByDefault_data()
    {
        QTest::addColumn<QByteArray>("fairScoring");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("half");
        QTest::newRow("default") << QByteArray() << 0.0 << 5.0;
        QTest::newRow("fair scoring off") << QByteArray("0") << 10.0 << 0.0;
    }

    void fairPathByDefault()
    {
        QFETCH(QByteArray, fairScoring);
        QFETCH(double, full);
        QFETCH(double, half);
        const QString reference = writeFile("swap_ref.txt", "alpha bravo charlie delta echo foxtrot");
        const QString typed = writeFile("swap_typed.txt", "alpha charlee bravo delta echo foxtrot");
        if (fairScoring.isEmpty())
            qunsetenv("KL_FAIR_SCORING");
        else
            qputenv("KL_FAIR_SCORING", fairScoring);
        QByteArray out;
        const int code = run({reference, typed, "1"}, &out);
        qunsetenv("KL_FAIR_SCORING");
        QCOMPARE(code, 0);
        const QJsonObject metrics = QJsonDocument::fromJson(out).object().value("metrics").toObject();
        QCOMPARE(metrics.value("full_error_keystrokes").toDouble(), full);
        QCOMPARE(metrics.value("half_error_keystrokes").toDouble(), half);
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList{"/nonexistent/ref.txt", "@typed", "1"} << "cannot read";
        QTest::newRow("minutes not a number") << QStringList{"@ref", "@typed", "abc"} << "bad minutes";
        QTest::newRow("minutes 0") << QStringList{"@ref", "@typed", "0"} << "bad minutes";
        QTest::newRow("minutes negative") << QStringList{"@ref", "@typed", "-1"} << "bad minutes";
        QTest::newRow("minutes nan") << QStringList{"@ref", "@typed", "nan"} << "bad minutes";
        QTest::newRow("minutes infinite") << QStringList{"@ref", "@typed", "inf"} << "bad minutes";
        QTest::newRow("minutes 1.797e308") << QStringList{"@ref", "@typed", "1.797e308"} << "bad minutes";
        QTest::newRow("minutes beyond a day") << QStringList{"@ref", "@typed", "1440.5"} << "bad minutes";
        // Read as a stream it never ends; a folder has no text either.
        QTest::newRow("device") << QStringList{"/dev/zero", "@typed", "1"} << "not a regular file";
        QTest::newRow("folder") << QStringList{"@ref", "/tmp", "1"} << "not a regular file";
        QTest::newRow("file beyond the size limit")
            << QStringList{"@big", "@typed", "1"} << "larger than 67108864 bytes";
        QTest::newRow("too few arguments") << QStringList{"@ref", "@typed"} << "expected three arguments";
        QTest::newRow("unknown language")
            << QStringList{"@ref", "@typed", "1", "--language", "tamil"} << "unknown language";
        QTest::newRow("language without value")
            << QStringList{"@ref", "@typed", "1", "--language"} << "needs a value";
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString reference = writeFile("ok_ref.txt", "a b c");
        const QString typed = writeFile("ok_typed.txt", "a b");
        args.replaceInStrings("@ref", reference);
        args.replaceInStrings("@typed", typed);
        if (args.contains(QStringLiteral("@big"))) {
            // Sparse: its size costs no disk.
            QFile big(writeFile("big.txt", "a b c"));
            QVERIFY(big.resize(64 * 1024 * 1024 + 1));
            args.replaceInStrings("@big", big.fileName());
        }
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(args, &out, &err), 2);
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
    }

    // Input the engine cannot take is refused with its reason before any
    // work: a NUL byte (it would end the text silently), a text too long to
    // align within the engine's bounds, a word held down for minutes.
    void refusedInput_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("NUL in the typed text")
            << QByteArray("a b c") << QByteArray("a b\0 c d", 8) << "holds a NUL byte at offset 3";
        QTest::newRow("NUL in the passage") << QByteArray("a\0b c", 5) << QByteArray("a b") << "NUL byte";
        QByteArray words;
        for (int i = 0; i < 8000; ++i)
            words += "word" + QByteArray::number(i) + ' ';
        QTest::newRow("8,000 words against themselves") << words << words << "too long to evaluate together";
        QTest::newRow("a word of 20,000 letters")
            << QByteArray("a ") + QByteArray(20000, 'k') << QByteArray("a ") + QByteArray(20000, 'k')
            << "words longer than 4096 bytes";
    }

    void refusedInput()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QString, message);
        QByteArray out;
        QByteArray err;
        QCOMPARE(run({writeFile("refused_ref.txt", reference), writeFile("refused_typed.txt", typed), "1"},
                     &out, &err),
                 2);
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
    }
};

QTEST_GUILESS_MAIN(TestKeyloomEval)
#include "tst_keyloom_eval.moc"
