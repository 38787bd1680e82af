/*
 * Tests the byte-wise edit distance and the fuzzy match on word pairs, together with the
 * process-wide caches behind them. Table rows feed the first two tests, which compare each result
 * with a value worked out by hand. The cache tests count entries before and after a few calls,
 * then run the same calls from two threads. The caches are shared by the whole process, so cache
 * sizes are only ever compared with a size read earlier in the same test.
 */
#include "engine/typing_engine_core.h"
#include "engine/word_similarity.h"

#include <QtTest>

#include <thread>

class TestWordSimilarity : public QObject
{
    Q_OBJECT

private slots:
    void distance_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << QByteArray("home") << QByteArray("home") << 0;
        QTest::newRow("to empty") << QByteArray("home") << QByteArray() << 4;
        QTest::newRow("from empty") << QByteArray() << QByteArray("go") << 2;
        // Three edits: k becomes s, e becomes i, and g is added at the end.
        QTest::newRow("kitten") << QByteArray("kitten") << QByteArray("sitting") << 3;
        QTest::newRow("case counts") << QByteArray("Home") << QByteArray("home") << 1;
        // Devanagari letters are 3 bytes; ma and la differ only in the last byte.
        QTest::newRow("Devanagari letter to empty") << QByteArray("\xE0\xA4\x95") << QByteArray() << 3;
        QTest::newRow("Devanagari last byte")
            << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE") << QByteArray("\xE0\xA4\x95\xE0\xA4\xB2") << 1;
        // A legacy-font glyph above U+007F is 2 bytes.
        QTest::newRow("Kruti Dev glyph") << QByteArray("d\xC3\x89") << QByteArray("d") << 2;
    }

    void distance()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, distance);
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached(a.toStdString(), b.toStdString()), distance);
        // The engine's own method must give the same number as the static cached function, so both
        // ways in are checked on every row.
        const TypingEngineCore engine("", "", 1.0);
        QCOMPARE(engine.char_diff(a.toStdString(), b.toStdString()), distance);
    }

    void fuzzy_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal short") << QByteArray("a") << QByteArray("a") << true;
        // A shorter word of 2 bytes fails however much is shared, while the equal one-byte pair
        // above passes, so equality has to be decided before length.
        QTest::newRow("shorter has 2 bytes") << QByteArray("ab") << QByteArray("abc") << false;
        QTest::newRow("6 and 5 bytes, 5 matched") << QByteArray("abcdef") << QByteArray("abcde") << true;
        // Seven of ten bytes agree, which is just enough: the limit itself counts as a match, and
        // six of ten does not.
        QTest::newRow("exactly 0.7") << QByteArray("abcdefghij") << QByteArray("abcdefgxyz") << true;
        QTest::newRow("0.6") << QByteArray("abcdefghij") << QByteArray("abcdefwxyz") << false;
        // All six letters occur in both words, but only three can be matched in the same order, so
        // sharing letters is not enough.
        QTest::newRow("rotated halves") << QByteArray("abcxyz") << QByteArray("xyzabc") << false;
        QTest::newRow("shifted") << QByteArray("abcd") << QByteArray("bcde") << true;
        QTest::newRow("nothing shared") << QByteArray("abcd") << QByteArray("wxyz") << false;
        QTest::newRow("Devanagari bytes")
            << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE") << QByteArray("\xE0\xA4\x95\xE0\xA4\xB2")
            << true; // 5 of 6 bytes shared
    }

    void fuzzy()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, match);
        QCOMPARE(TypingEngineCore::_is_fuzzy_match_cached(a.toStdString(), b.toStdString()), match);
    }

    void cachesKeepOrderedPairs()
    {
        // Earlier tests may already have filled the caches, so only the growth from here is
        // checked.
        const std::size_t distances = word_similarity_distance_cache_size();
        const std::size_t fuzzies = word_similarity_fuzzy_cache_size();

        // After the common "cache-", turning "left" into "right" takes three replacements and one
        // insertion, with the final t kept: 4.
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached("cache-left", "cache-right"), 4);
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached("cache-right", "cache-left"), 4);
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached("cache-left", "cache-right"), 4);
        // The swapped pair has its own entry and the repeated call adds none, so three calls leave
        // two new entries.
        QCOMPARE(word_similarity_distance_cache_size(), distances + 2);

        QVERIFY(TypingEngineCore::_is_fuzzy_match_cached("cachexy", "cachexz"));
        QVERIFY(TypingEngineCore::_is_fuzzy_match_cached("cachexz", "cachexy"));
        QVERIFY(TypingEngineCore::_is_fuzzy_match_cached("cachexy", "cachexz"));
        QCOMPARE(word_similarity_fuzzy_cache_size(), fuzzies + 2);

        // Byte-equal pairs and short words never reach the caches.
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached("same", "same"), 0);
        QVERIFY(TypingEngineCore::_is_fuzzy_match_cached("same", "same"));
        QVERIFY(!TypingEngineCore::_is_fuzzy_match_cached("qz", "qzzzz"));
        QCOMPARE(word_similarity_distance_cache_size(), distances + 2);
        QCOMPARE(word_similarity_fuzzy_cache_size(), fuzzies + 2);
    }

    // Two evaluations in one process share the caches; they must neither
    // corrupt them nor read torn values.
    void cachesSurviveConcurrentUse()
    {
        // Packs both results into one number, so a distance of 3 gives 7 with a fuzzy match and 6
        // without.
        auto work = [](int seed, std::vector<int> *out) {
            for (int k = 0; k < 3000; ++k) {
                // Both numbers repeat after 500 rounds, so 3000 rounds ask for the same 500 pairs
                // six times.
                const std::string a = "w" + std::to_string((k * 7 + seed) % 500);
                const std::string b = "w" + std::to_string((k * 13) % 500) + "x";
                out->push_back(TypingEngineCore::_char_diff_impl_cached(a, b) * 2 +
                               (TypingEngineCore::_is_fuzzy_match_cached(a, b) ? 1 : 0));
            }
        };
        std::vector<int> first, second, again;
        // Equal seeds make both threads ask for the same pairs in the same order; each writes to
        // its own vector.
        std::thread t1(work, 0, &first);
        std::thread t2(work, 0, &second);
        t1.join();
        t2.join();
        work(0, &again);
        QCOMPARE(first, second);
        QCOMPARE(first, again);
    }
};

QTEST_APPLESS_MAIN(TestWordSimilarity)
#include "tst_word_similarity.moc"
