// Which late answers a screen takes: the latest of a kind, every one of an opening, none
// after the screen closed; and how many are still on their way.
#include "model/pendinganswers.h"

#include <QtTest>

class PendingAnswersTest : public QObject
{
    Q_OBJECT
private slots:
    void latestOfAKindOnly_data();
    void latestOfAKindOnly();
    void everyAnswerOfTheOpening();
    void droppedAtClosing();
};

void PendingAnswersTest::latestOfAKindOnly_data()
{
    QTest::addColumn<bool>("inOrder");
    QTest::newRow("answers in the order asked") << true;
    QTest::newRow("the later answer first") << false;
}

void PendingAnswersTest::latestOfAKindOnly()
{
    QFETCH(bool, inOrder);
    PendingAnswers answers;
    const auto firstPage = answers.askLatest(0);
    const auto photo = answers.askLatest(1);
    const auto secondPage = answers.askLatest(0);
    QCOMPARE(answers.waiting(), 3);
    QVERIFY(!answers.isCurrent(firstPage));
    if (inOrder) {
        QVERIFY(!answers.arrive(firstPage));
        QVERIFY(answers.arrive(secondPage));
    } else {
        QVERIFY(answers.arrive(secondPage));
        QVERIFY(!answers.arrive(firstPage));
    }
    // Another kind is not overtaken.
    QCOMPARE(answers.waiting(), 1);
    QVERIFY(answers.arrive(photo));
    QCOMPARE(answers.waiting(), 0);
}

void PendingAnswersTest::everyAnswerOfTheOpening()
{
    PendingAnswers answers;
    const auto listing = answers.ask();
    const auto check = answers.ask();
    const auto page = answers.askLatest(0);
    QVERIFY(answers.arrive(check));
    QVERIFY(answers.arrive(listing));
    QCOMPARE(answers.waiting(), 1);
    QVERIFY(answers.arrive(page));
    QCOMPARE(answers.waiting(), 0);
}

void PendingAnswersTest::droppedAtClosing()
{
    PendingAnswers answers;
    const auto listing = answers.ask();
    const auto page = answers.askLatest(0);
    answers.dropAll();
    QCOMPARE(answers.waiting(), 0);
    // The next opening asks again; the last opening's answers come late and are dropped,
    // and do not count against the new ones.
    const auto nextPage = answers.askLatest(0);
    QVERIFY(!answers.arrive(page));
    QVERIFY(!answers.arrive(listing));
    QCOMPARE(answers.waiting(), 1);
    QVERIFY(answers.isCurrent(nextPage));
    QVERIFY(answers.arrive(nextPage));
    QCOMPARE(answers.waiting(), 0);
}

QTEST_GUILESS_MAIN(PendingAnswersTest)
#include "tst_pendinganswers.moc"
