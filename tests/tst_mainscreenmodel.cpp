// The main screen's decisions without its window: the clock's texts, what a key does, the
// locator's answer and the re-read's interval.
#include "common/passwordcheck.h"
#include "model/mainscreen.h"
#include "model/platform.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

class MainScreenModelTest : public QObject
{
    Q_OBJECT

private slots:
    void clockTexts_data();
    void clockTexts();
    void keyAction_data();
    void keyAction();
    void unreadLocatorKeepsTheSettingsClosed();
    void readLocatorIsTaken();
    void rereadInterval();
};

void MainScreenModelTest::clockTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    // Hour, day, month, minute and second all have one digit, so missing or extra padding shows in
    // every field. The same moment gives 9:05:07 for Russian and 09:05:07 for German.
    const QDateTime morning(QDate(2026, 3, 8), QTime(9, 5, 7));
    QTest::newRow("Russian hour without a leading zero")
        << QLocale(QLocale::Russian, QLocale::Russia) << morning << "9:05:07"
        << "08.03.2026";
    QTest::newRow("Russian last second of the year")
        << QLocale(QLocale::Russian, QLocale::Russia)
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "23:59:59"
        << "31.12.2026";
    QTest::newRow("German keeps the locale's hour, no time zone")
        << QLocale(QLocale::German, QLocale::Germany) << morning << "09:05:07"
        << "08.03.26";
}

void MainScreenModelTest::clockTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, now);
    QFETCH(QString, time);
    QFETCH(QString, date);
    const MainScreen::ClockTexts texts = MainScreen::clockTexts(now, locale);
    QCOMPARE(texts.time, time);
    QCOMPARE(texts.date, date);
}

void MainScreenModelTest::keyAction_data()
{
    using MainScreen::KeyAction;
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The column type has to be the type QFETCH names in keyAction(); the alias and
    // MainScreen::KeyAction are one type.
    QTest::addColumn<KeyAction>("action");
    QTest::newRow("Ctrl+F3 opens the gate")
        << int(Qt::Key_F3) << Qt::KeyboardModifiers(Qt::ControlModifier) << KeyAction::SettingsGate;
    // The keypad flag only says where the key sits. Comparing the modifiers for plain equality
    // with Ctrl would fail this row.
    QTest::newRow("Ctrl+F3 on the keypad still the gate")
        << int(Qt::Key_F3) << (Qt::ControlModifier | Qt::KeypadModifier) << KeyAction::SettingsGate;
    QTest::newRow("Alt+F4 asks for the exit password")
        << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier) << KeyAction::Exit;
    QTest::newRow("F3 alone") << int(Qt::Key_F3) << Qt::KeyboardModifiers() << KeyAction::None;
    // An extra Shift makes another shortcut, so testing only that Ctrl is among the modifiers
    // would fail here.
    QTest::newRow("Ctrl+Shift+F3")
        << int(Qt::Key_F3) << (Qt::ControlModifier | Qt::ShiftModifier) << KeyAction::None;
    QTest::newRow("Ctrl+Alt+F4") << int(Qt::Key_F4) << (Qt::ControlModifier | Qt::AltModifier)
                                 << KeyAction::None;
    QTest::newRow("Alt+F3") << int(Qt::Key_F3) << Qt::KeyboardModifiers(Qt::AltModifier)
                            << KeyAction::None;
    QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::ControlModifier)
                             << KeyAction::None;
}

void MainScreenModelTest::keyAction()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(MainScreen::KeyAction, action);
    QCOMPARE(MainScreen::keyAction(key, modifiers), action);
}

void MainScreenModelTest::unreadLocatorKeepsTheSettingsClosed()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Set before applyLocator(), because the fallback path expected below lies in the program
    // folder.
    Platform::setProgramFolder(folder.path());
    RuntimeSettings state;
    state.SettingsFilePath = QStringLiteral("/elsewhere/vitrina.ini");
    state.AccessPassword = QStringLiteral("5730");
    // nullopt stands for a locator that could not be read. Both fields start with other values, so
    // leaving them untouched would be noticed.
    MainScreen::applyLocator(std::nullopt, state);
    QCOMPARE(QDir::cleanPath(state.SettingsFilePath),
             QDir::cleanPath(folder.filePath(QStringLiteral("vitrina.ini"))));
    // Neither the old password nor the empty one opens anything.
    QCOMPARE(state.AccessPassword, PasswordCheck::hiddenPassword());
    // The comparison above would also hold if hiddenPassword() itself were 5730 or empty; these
    // two checks rule that out.
    QVERIFY(state.AccessPassword != QStringLiteral("5730"));
    QVERIFY(!state.AccessPassword.isEmpty());
}

void MainScreenModelTest::readLocatorIsTaken()
{
    RuntimeSettings read;
    read.SettingsFilePath = QStringLiteral("/srv/share/vitrina.ini");
    read.AccessPassword = QStringLiteral("1234");
    read.IdleTimeout = 7; // not the locator's: stays as it was
    RuntimeSettings state;
    // Taken before the call, so the last check shows that IdleTimeout is not copied along with the
    // path and the password.
    const int idle = state.IdleTimeout;
    MainScreen::applyLocator(read, state);
    QCOMPARE(state.SettingsFilePath, read.SettingsFilePath);
    QCOMPARE(state.AccessPassword, read.AccessPassword);
    QCOMPARE(state.IdleTimeout, idle);
}

void MainScreenModelTest::rereadInterval()
{
    RuntimeSettings state;
    state.RereadInterval = 60000;
    QCOMPARE(MainScreen::rereadInterval(true, state), 60000);
    // After a failed read the configured minute gives way to 300000 ms, five minutes.
    QCOMPARE(MainScreen::rereadInterval(false, state), 300000);
    // A re-read switched off stays off while the file reads.
    state.RereadInterval = 0;
    QCOMPARE(MainScreen::rereadInterval(true, state), 0);
    // A failed read is tried again even with the re-read switched off: 0 becomes 300000.
    QCOMPARE(MainScreen::rereadInterval(false, state), 300000);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(MainScreenModelTest)
#include "tst_mainscreenmodel.moc"
