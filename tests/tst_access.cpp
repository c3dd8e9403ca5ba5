/*
 * Tests the two windows that ask for the access password, the exit dialog and the settings gate,
 * and then the real program from outside. In the in-process tests a recorder stands in for modal
 * showings: a key press on the main screen leads to its callback, which plays the operator while
 * the dialog is up, and the test compares what was noted once the key press has returned. start()
 * writes the settings file for the wanted password and builds the windows anew. The last two tests
 * run the kiosk as a separate process and drive it with xdotool, and they are skipped where the X
 * server or the tools are absent.
 */
#include "PASSWORD.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "common/passwordcheck.h"
#include "components/dialogframe.h"
#include "components/dialogs.h"
#include "components/themes.h"
#include "framecheck.h"
#include "kiosktestsupport.h"
#include "model/idle.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "settingsCal.h"
#include "testsupport.h"
#include "windows.h"
#include "xdotoolsupport.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// How the locator keeps the password in a table row.
enum class Stored { Missing, Plain, Hashed };

// The password row decides the [passwd] section: Missing leaves the section out, so the initial
// password applies, Plain writes the text itself and Hashed writes what PasswordCheck::hash()
// makes of it.
void writeLocator(const QString &path, Stored stored, const QString &password)
{
    QByteArray content = "[ini]\r\nfile=1\r\n";
    if (stored == Stored::Plain)
        content += "[passwd]\r\npasswd=" + password.toUtf8() + "\r\n";
    else if (stored == Stored::Hashed)
        content += "[passwd]\r\npasswd=" + PasswordCheck::hash(password).toLatin1() + "\r\n";
    // A failed check in a helper marks the test as failed but returns from the helper alone, so
    // start() still goes on to create the windows.
    QVERIFY(TestSupport::writeBytes(path, content));
}

// Rows both password windows must answer alike. keys are typed into the field after it
// has been shown with its whole text selected; "\b" deletes that selection.
void addEntryRows()
{
    // The column names must match the QFETCH names in exitDialogEntries() and gateEntries(), which
    // both run on these rows.
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("right");

    // clang-format off
    QTest::newRow("initial password") << Stored::Missing << "" << "5730" << true;
    QTest::newRow("wrong against initial") << Stored::Missing << "" << "5731" << false;
    // The entry is compared untrimmed: one blank after 5730 makes it wrong.
    QTest::newRow("initial plus a blank") << Stored::Missing << "" << "5730 " << false;
    QTest::newRow("empty entry") << Stored::Missing << "" << "\b" << false;
    QTest::newRow("plain from an older file") << Stored::Plain << "Secret" << "Secret" << true;
    QTest::newRow("plain, case differs") << Stored::Plain << "Secret" << "secret" << false;
    QTest::newRow("plain, initial no longer counts") << Stored::Plain << "Secret" << "5730" << false;
    // A stored but empty password differs from a missing one. With the line passwd= present, an
    // empty entry is right; without the section, the same entry is refused because 5730 applies.
    QTest::newRow("empty plain password, empty entry") << Stored::Plain << "" << "\b" << true;
    QTest::newRow("empty plain password, some entry") << Stored::Plain << "" << "x" << false;
    QTest::newRow("hashed, right") << Stored::Hashed << "Ключ42" << "Ключ42" << true;
    QTest::newRow("hashed, case differs") << Stored::Hashed << "Ключ42" << "ключ42" << false;
    // Once a password is stored in either form, 5730 stops working.
    QTest::newRow("hashed, initial no longer counts") << Stored::Hashed << "Ключ42" << "5730" << false;
    // clang-format on
}

// The path is fixed at build time through TABLO_PROGRAM. Without that macro it is empty, and
// survivesAltF4FromOutside() stops at its check that the file exists.
QString programUnderTest()
{
#ifdef TABLO_PROGRAM
    return QStringLiteral(TABLO_PROGRAM);
#else
    return {};
#endif
}

} // namespace

Q_DECLARE_METATYPE(Stored)

class AccessTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each data row, not just each test function,
    // so rows share no folder, windows or recorded messages.
    void init();
    void cleanup();

    // Exit password dialog.
    void exitDialogLayout();
    void exitDialogFramedInEveryTheme();
    void exitDialogEntries_data();
    void exitDialogEntries();
    void exitDialogOpensWithSixAsterisks();
    void exitDialogClosesWithoutMessage_data();
    void exitDialogClosesWithoutMessage();
    void exitDialogNoLimitOnAttempts();
    void closeRequestGoesThroughTheDialog();

    // Settings access gate.
    void gateLayout();
    void gateEntries_data();
    void gateEntries();
    void gateWrongEntryKeptAndMessageEmptiedOnReopening();
    void gateRightEntryOpensTargetBeforeCallerReturns();
    void gateAfterSuccessChecksSixAsterisks();
    void gateOpensTheWindowItsCallerNames();
    void gateIgnoresEnterAndEsc();
    void gateCloseBox();

    void changedPasswordCountsAtOnce();

    // The real program under the X server.
    void survivesAltF4FromOutside();
    void staysInFrontUnderWindowManager_data();
    void staysInFrontUnderWindowManager();

private:
    // May be called repeatedly within one test. Each call replaces all the windows, so pointers to
    // them or their controls taken earlier must not be used afterwards.
    void start(Stored stored = Stored::Missing, const QString &password = QString());
    // Presses the key on the main screen; act runs while window is shown (and active, as
    // an operator meets it). Other windows shown modally meanwhile land in m_targets.
    void press(QDialog *window, Qt::Key key, Qt::KeyboardModifiers modifiers,
               const std::function<void()> &act);
    // Alt+F4 on the main screen; act runs while the exit dialog is shown.
    void altF4(const std::function<void()> &act);
    // Ctrl+F3 on the main screen; act runs while the gate is shown.
    void ctrlF3(const std::function<void()> &act);
    void typeInto(QLineEdit *edit, const QString &keys);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // init() puts a new folder here for each test, and letting go of the old object deletes the
    // previous test's folder from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Dialogs keeps this object's address between init() and cleanup(), so it has to stay a member
    // and not become a local of a test.
    RecordingDialogs m_dialogs;
    // Modal showings of windows other than the two password windows, in order.
    QList<QDialog *> m_targets;
    // Called by press() for each window that lands in m_targets, at the moment it would be shown.
    // Left empty, the window is just recorded.
    std::function<void(QDialog *)> m_onTarget;
};

void AccessTest::init()
{
    QVERIFY(TestSupport::startInFreshProgramFolder(m_dir, m_dialogs));
    // The clock stands still at 0, so no idle time adds up however long a test waits.
    Idle::setMillisecondsSource([] { return quint32(0); });
    m_targets.clear();
    m_onTarget = {};
}

void AccessTest::cleanup()
{
    // The windows go while the recorder is still installed, so a message raised by one of them on
    // the way out would be recorded as well.
    destroyWindows();
    Dialogs::setInstance(nullptr);
    Idle::setMillisecondsSource({});
}

void AccessTest::start(Stored stored, const QString &password)
{
    // The file is written and the run-time settings are reset before createWindows(), so the new
    // windows work with this call's password and not with one left by an earlier start().
    writeLocator(path("filesetting.ini"), stored, password);
    destroyWindows();
    runtimeSettings() = RuntimeSettings();
    createWindows();
    // Not full screen, so that centring on the screen differs from centring on the owner.
    Form1->setGeometry(20, 20, 400, 300);
    Form1->show();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void AccessTest::press(QDialog *window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                       const std::function<void()> &act)
{
    // The callback stays installed after press() returns, until the next press() or init()
    // replaces it, and therefore holds its own copy of act. The test's locals that act refers to
    // are still needed whenever it runs.
    m_dialogs.onModal = [this, window, act](QDialog *dialog) {
        if (dialog != window) {
            m_targets.append(dialog);
            if (m_onTarget)
                m_onTarget(dialog);
            // Any other window is answered at once as if cancelled. A target opened by the gate
            // thus never waits for input.
            return int(QDialog::Rejected);
        }
        // Clears the result of an earlier showing of the same object, so that the value returned
        // below belongs to this one. If act closes nothing, 0 is returned, which equals
        // QDialog::Rejected.
        dialog->setResult(0);
        // Activation is a round trip through the X server.
        dialog->activateWindow();
        // Running out of time gives a warning and no failure. The checks in act still run, and the
        // warning explains a focus check that fails afterwards.
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000))
            qWarning("%s did not become active", qPrintable(dialog->objectName()));
        act();
        return dialog->result();
    };
    // The key is delivered directly, and the dialog runs inside its handler. When this call
    // returns, act has finished and the locals it filled can be compared.
    QTest::keyClick(Form1, key, modifiers);
}

void AccessTest::altF4(const std::function<void()> &act)
{
    press(PasswordDlg, Qt::Key_F4, Qt::AltModifier, act);
}

void AccessTest::ctrlF3(const std::function<void()> &act)
{
    press(Form4, Qt::Key_F3, Qt::ControlModifier, act);
}

// Empty keys send nothing, so the field keeps the text it was shown with. The rows that press OK
// or Enter at once depend on this.
void AccessTest::typeInto(QLineEdit *edit, const QString &keys)
{
    // QTest::keyClicks takes Latin-1 characters only; Cyrillic goes as key events with text.
    for (const QChar c : keys) {
        // Backspace is sent as a real key, because it has to delete the selection and not arrive
        // as a character of the password.
        if (c == u'\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// ---------------------------------------------------------------------------------------
// Exit password dialog

void AccessTest::exitDialogLayout()
{
    start();
    QRect shownAt;
    bool focused = false;
    // Position and focus mean something only while the dialog is up, so they are noted here and
    // compared after Escape has closed it.
    altF4([&] {
        shownAt = PasswordDlg->frameGeometry();
        focused = PasswordDlg->Password->hasFocus();
        QTest::keyClick(PasswordDlg->Password, Qt::Key_Escape);
    });
    QCOMPARE(PasswordDlg->windowTitle(), "Пароль");
    // The client area is the dialog's; its own frame and title line lie around it.
    QCOMPARE(PasswordDlg->Label1->parentWidget()->size(), QSize(233, 93));
    QCOMPARE(PasswordDlg->size(),
             QSize(233 + 2 * DialogFrame::Border,
                   93 + 2 * DialogFrame::Border + DialogFrame::titleRect(PasswordDlg).height()));
    // Equal minimum and maximum sizes mean that the operator cannot resize the dialog.
    QCOMPARE(PasswordDlg->minimumSize(), PasswordDlg->maximumSize());
    // start() puts the main window at 20,20 with 400x300, so its centre is 219,169. On a larger
    // screen a dialog centred on its owner would fail this comparison.
    QCOMPARE(shownAt.center(), Form1->screen()->geometry().center());

    QCOMPARE(PasswordDlg->Label1->text(), "Введите пароль для закрытия программы");
    QCOMPARE(PasswordDlg->Label1->pos(), QPoint(8, 9));
    QVERIFY(PasswordDlg->Label1->geometry().right() < PasswordDlg->width());
    QCOMPARE(PasswordDlg->Password->geometry(), QRect(8, 27, 217, 21));
    QCOMPARE(PasswordDlg->Password->echoMode(), QLineEdit::Password);
    // Qt asks the style for the masking character, not the line edit, so the test puts the same
    // question to the field's style and gets a character code back.
    QCOMPARE(PasswordDlg->Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                       nullptr, PasswordDlg->Password),
             int(u'*'));
    QVERIFY(focused);
    QCOMPARE(PasswordDlg->OKBtn->text(), "OK");
    QCOMPARE(PasswordDlg->OKBtn->geometry(), QRect(70, 59, 75, 25));
    // Enter typed in the password field presses the default button, which is how
    // exitDialogEntries() confirms without the mouse.
    QVERIFY(PasswordDlg->OKBtn->isDefault());
    QCOMPARE(PasswordDlg->CancelBtn->text(), "Cancel");
    // The button ends at 150 + 75 = 225, the same as the field with 8 + 217, which leaves 8 pixels
    // to the client area's right edge at 233.
    QCOMPARE(PasswordDlg->CancelBtn->geometry(), QRect(150, 59, 75, 25));
    QVERIFY(!PasswordDlg->CancelBtn->isDefault());
    QCOMPARE(PasswordDlg->Password->nextInFocusChain(), PasswordDlg->OKBtn);
}

void AccessTest::exitDialogFramedInEveryTheme()
{
    start();
    // The theme belongs to the whole process and would carry over into the following tests, so its
    // name is kept for the end.
    const QString before = Themes::current();
    // Faults are collected instead of failing on the first one, so one run names each theme that
    // has a problem.
    QStringList faults;
    altF4([&] {
        for (const QString &name : Themes::names()) {
            QVERIFY(Themes::apply(name));
            // Lets the events posted by the theme change be handled before frameFault() takes its
            // picture; otherwise the picture could still show the previous theme.
            QCoreApplication::processEvents();
            // Over the main screen, whose background is the theme's window colour.
            const QString fault = TestSupport::frameFault(PasswordDlg, Themes::windowColor(name));
            if (!fault.isEmpty())
                faults.append(name + ": " + fault);
        }
        QTest::keyClick(PasswordDlg->Password, Qt::Key_Escape);
    });
    // Restored before the check below, since a failing QVERIFY2 leaves the function at once. An
    // empty name cannot be applied again, so TabletDark takes its place.
    Themes::apply(before.isEmpty() ? QStringLiteral("TabletDark") : before);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void AccessTest::exitDialogEntries_data()
{
    addEntryRows();
    // clang-format off
    QTest::newRow("Enter at once checks the six asterisks") << Stored::Missing << "" << "" << false;
    // The asterisks are ordinary text and no sign for an unchanged field: they are wrong against
    // 5730 and right when the password is itself six asterisks.
    QTest::newRow("six asterisks as the password, Enter at once") << Stored::Plain << "******" << "" << true;
    // clang-format on
}

void AccessTest::exitDialogEntries()
{
    QFETCH(Stored, stored);
    QFETCH(QString, password);
    QFETCH(QString, keys);
    QFETCH(bool, right);

    // Both ways of confirming must give the same answer. The windows are built again for each,
    // because a right entry in the first round has closed the main screen.
    for (const bool click : { false, true }) {
        start(stored, password);
        bool closed = false;
        altF4([&] {
            typeInto(PasswordDlg->Password, keys);
            if (click)
                QTest::mouseClick(PasswordDlg->OKBtn, Qt::LeftButton);
            else
                QTest::keyClick(PasswordDlg->Password, Qt::Key_Return);
            // Noted inside the showing, so it tells that the key or click itself closed the
            // dialog. A wrong entry closes it too, unlike the gate's.
            closed = !PasswordDlg->isVisible();
        });
        const char *how = click ? "OK clicked" : "Enter";
        QVERIFY2(closed, how);
        // Message boxes are recorded apart from modal showings, so the exit dialog is the one
        // entry here even after a wrong password.
        QCOMPARE(m_dialogs.shown.size(), 1);
        if (right) {
            QVERIFY2(m_dialogs.messages.isEmpty(), how);
            QVERIFY2(!Form1->isVisible(), how);
        } else {
            QCOMPARE(m_dialogs.messages.size(), 1);
            QCOMPARE(m_dialogs.messages.first().text, "Неверный пароль");
            QCOMPARE(m_dialogs.messages.first().title, "Ошибка");
            QVERIFY(m_dialogs.messages.first().owner == nullptr);
            QVERIFY2(Form1->isVisible(), how);
        }
        // start() does not touch the recorder, so the second round would otherwise count the first
        // round's message and showing too.
        m_dialogs.messages.clear();
        m_dialogs.shown.clear();
    }
}

void AccessTest::exitDialogOpensWithSixAsterisks()
{
    start();
    // The second round shows that the field is filled and selected afresh at each showing: the 12
    // typed before must not come back.
    for (const char *typed : { "12", "abc" }) {
        QString shown;
        QString selected;
        QString afterTyping;
        altF4([&] {
            shown = PasswordDlg->Password->text();
            selected = PasswordDlg->Password->selectedText();
            QTest::keyClicks(PasswordDlg->Password, QLatin1String(typed));
            afterTyping = PasswordDlg->Password->text();
            QTest::keyClick(PasswordDlg->Password, Qt::Key_Escape);
        });
        QCOMPARE(shown, "******");
        QCOMPARE(selected, "******");
        // Typing replaces the six characters.
        QCOMPARE(afterTyping, QLatin1String(typed));
    }
    QVERIFY(m_dialogs.messages.isEmpty());
}

void AccessTest::exitDialogClosesWithoutMessage_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("Cancel clicked") << false;
}

void AccessTest::exitDialogClosesWithoutMessage()
{
    QFETCH(bool, escape);
    start();
    bool closed = false;
    altF4([&] {
        // The right password typed, then abandoned.
        QTest::keyClicks(PasswordDlg->Password, "5730");
        if (escape)
            QTest::keyClick(PasswordDlg->Password, Qt::Key_Escape);
        else
            QTest::mouseClick(PasswordDlg->CancelBtn, Qt::LeftButton);
        closed = !PasswordDlg->isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(PasswordDlg->result(), int(QDialog::Rejected));
    QVERIFY(m_dialogs.messages.isEmpty());
    // The abandoned entry was the right one, so the main screen would be gone if Esc or Cancel had
    // checked it.
    QVERIFY(Form1->isVisible());
}

void AccessTest::exitDialogNoLimitOnAttempts()
{
    start(Stored::Hashed, "Ключ42");
    // Types 0 to 4, all wrong. The dialog closes after each, so every attempt needs an Alt+F4 of
    // its own.
    for (int attempt = 0; attempt < 5; ++attempt) {
        altF4([&] {
            QTest::keyClicks(PasswordDlg->Password, QByteArray::number(attempt).constData());
            QTest::keyClick(PasswordDlg->Password, Qt::Key_Return);
        });
    }
    QCOMPARE(m_dialogs.messages.size(), 5);
    QVERIFY(Form1->isVisible());
    altF4([&] {
        typeInto(PasswordDlg->Password, "Ключ42");
        QTest::keyClick(PasswordDlg->Password, Qt::Key_Return);
    });
    // Still five messages: the right password works directly after five wrong ones and adds none.
    QCOMPARE(m_dialogs.messages.size(), 5);
    QVERIFY(!Form1->isVisible());
}

// A window manager turns Alt+F4 into a close request; it leads to the same dialog.
void AccessTest::closeRequestGoesThroughTheDialog()
{
    start();
    int showings = 0;
    QString typed = QStringLiteral("wrong");
    // A callback of its own, because no key press opens the dialog here. It reads typed by
    // reference, so changing that variable below changes the answer given at the second showing.
    m_dialogs.onModal = [&](QDialog *dialog) {
        ++showings;
        if (dialog != PasswordDlg)
            return int(QDialog::Rejected);
        dialog->setResult(0);
        PasswordDlg->Password->setText(typed);
        QTest::mouseClick(PasswordDlg->OKBtn, Qt::LeftButton);
        return dialog->result();
    };
    // The close request itself is refused, whatever the password will be. The dialog may follow
    // later from the event loop, which is why the showings are waited for.
    QVERIFY(!Form1->close());
    QTRY_COMPARE_WITH_TIMEOUT(showings, 1, 2000);
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(Form1->isVisible());

    typed = QStringLiteral("5730");
    QVERIFY(!Form1->close());
    // After the right password the main window goes by itself, without a further close request
    // from the test.
    QTRY_VERIFY_WITH_TIMEOUT(!Form1->isVisible(), 2000);
    QCOMPARE(showings, 2);
    QCOMPARE(m_dialogs.messages.size(), 1);
}

// ---------------------------------------------------------------------------------------
// Settings access gate

void AccessTest::gateLayout()
{
    start();
    QRect shownAt;
    bool focused = false;
    ctrlF3([&] {
        shownAt = Form4->frameGeometry();
        focused = Form4->Edit1->hasFocus();
        // Cancel ends the showing without a check, so no target window is opened and the field
        // keeps its first text for the comparisons below.
        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    QCOMPARE(Form4->windowTitle(), "Доступ к настройкам");
    QCOMPARE(Form4->size(), QSize(275, 98));
    QCOMPARE(Form4->minimumSize(), Form4->maximumSize());
    QCOMPARE(shownAt.center(), Form1->screen()->geometry().center());
    QCOMPARE(Form4->font().families().value(0), "Tahoma");
    QCOMPARE(Form4->font().pixelSize(), 11);

    QCOMPARE(Form4->Label2->text(), "Введите пароль");
    QCOMPARE(Form4->Label2->pos(), QPoint(10, 19));
    QCOMPARE(Form4->Edit1->pos(), QPoint(10, 35));
    QCOMPARE(Form4->Edit1->width(), 145);
    // Until an entry has succeeded or been typed, the field holds the text Edit1 and not the six
    // asterisks. The rows for the first opening in gateEntries_data() build on that.
    QCOMPARE(Form4->Edit1->text(), "Edit1");
    QCOMPARE(Form4->Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(Form4->Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                              Form4->Edit1),
             int(u'*'));
    QVERIFY(focused);
    QCOMPARE(Form4->Label1->pos(), QPoint(10, 62));
    QCOMPARE(Form4->Label1->text(), "");
    QCOMPARE(Form4->Button1->text(), "OK");
    QCOMPARE(Form4->Button1->geometry(), QRect(176, 19, 75, 25));
    QCOMPARE(Form4->Button2->text(), "Отмена");
    QCOMPARE(Form4->Button2->geometry(), QRect(176, 50, 75, 25));
    for (QPushButton *button : { Form4->Button1, Form4->Button2 }) {
        // In a QDialog an autoDefault button would also answer Enter, so both properties have to
        // be off for the gate to ignore that key.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    QCOMPARE(m_targets.size(), 0);
}

void AccessTest::gateEntries_data()
{
    addEntryRows();
    // clang-format off
    QTest::newRow("first opening, OK at once checks Edit1") << Stored::Missing << "" << "" << false;
    // The untouched field is checked like typed text, so OK at once succeeds when the password
    // happens to be Edit1.
    QTest::newRow("Edit1 as the password, OK at once") << Stored::Plain << "Edit1" << "" << true;
    // clang-format on
}

void AccessTest::gateEntries()
{
    QFETCH(Stored, stored);
    QFETCH(QString, password);
    QFETCH(QString, keys);
    QFETCH(bool, right);

    start(stored, password);
    bool open = false;
    QString message;
    ctrlF3([&] {
        typeInto(Form4->Edit1, keys);
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        // A wrong entry leaves the gate open with its message in Label1. It is then closed with
        // Button2 so that the showing ends in the usual way.
        open = Form4->isVisible();
        message = Form4->Label1->text();
        if (open)
            QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    // The gate reports a wrong password in its own label; a message box here would mean it behaves
    // like the exit dialog.
    QVERIFY(m_dialogs.messages.isEmpty());
    if (right) {
        QVERIFY(!open);
        QCOMPARE(message, "");
        QCOMPARE(m_targets, QList<QDialog *>({ Form3 }));
        // Success replaces the typed password with six asterisks, so it does not stay in the field
        // for the next opening.
        QCOMPARE(Form4->Edit1->text(), "******");
    } else {
        QVERIFY(open);
        QCOMPARE(message, "Неверный пароль");
        QVERIFY(m_targets.isEmpty());
    }
    QVERIFY(Form1->isVisible());
}

void AccessTest::gateWrongEntryKeptAndMessageEmptiedOnReopening()
{
    start();
    ctrlF3([&] {
        QTest::keyClicks(Form4->Edit1, "1234");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        QCOMPARE(Form4->Label1->text(), "Неверный пароль");
        QCOMPARE(Form4->Edit1->text(), "1234");
        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    QCOMPARE(Form4->result(), int(QDialog::Rejected));

    // Starts with a text the label never holds. Had the second showing not taken place, an empty
    // string would pass the check below unnoticed.
    QString message = QStringLiteral("not read");
    QString entry;
    ctrlF3([&] {
        message = Form4->Label1->text();
        entry = Form4->Edit1->text();
        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    QCOMPARE(message, "");
    // Reopening empties the message but leaves the wrong entry in the field.
    QCOMPARE(entry, "1234");
    QVERIFY(m_targets.isEmpty());
}

void AccessTest::gateRightEntryOpensTargetBeforeCallerReturns()
{
    start();
    QStringList log;
    // Runs while the target is being shown, so the log catches the gate's state at that moment:
    // already closed, and the field already reset.
    m_onTarget = [&](QDialog *target) {
        log << QStringLiteral("target %1, gate %2, field %3")
                   .arg(target->objectName(),
                        Form4->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"),
                        Form4->Edit1->text());
    };
    ctrlF3([&] {
        QTest::keyClicks(Form4->Edit1, "5730");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        log << QStringLiteral("click returned");
    });
    log << QStringLiteral("Ctrl+F3 returned");
    // The order proves the nesting: the target runs inside the click on OK, and the click inside
    // Ctrl+F3. Whoever opened the gate continues only after the target has closed.
    QCOMPARE(log,
             QStringList({ "target " + Form3->objectName() + ", gate closed, field ******",
                           "click returned", "Ctrl+F3 returned" }));
    QCOMPARE(m_dialogs.shown, QList<QDialog *>({ Form4, Form3 }));
    QCOMPARE(Form4->result(), int(QDialog::Accepted));
}

void AccessTest::gateAfterSuccessChecksSixAsterisks()
{
    start();
    ctrlF3([&] {
        QTest::keyClicks(Form4->Edit1, "5730");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    });
    QCOMPARE(m_targets.size(), 1);

    QString entry;
    QString message;
    ctrlF3([&] {
        entry = Form4->Edit1->text();
        QCOMPARE(Form4->Edit1->echoMode(), QLineEdit::Password);
        // OK without clearing: the six asterisks are the entry.
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        message = Form4->Label1->text();
        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    QCOMPARE(entry, "******");
    QCOMPARE(message, "Неверный пароль");
    // Still the one target from the first opening; the second attempt opened nothing.
    QCOMPARE(m_targets.size(), 1);
}

void AccessTest::gateOpensTheWindowItsCallerNames()
{
    start();
    // Set directly instead of through press(), because the gate is opened here by showFor() and
    // not by a key. It stays installed for the Ctrl+F3 further down and enters the password there
    // as well.
    m_dialogs.onModal = [this](QDialog *dialog) {
        if (dialog != Form4) {
            m_targets.append(dialog);
            return int(QDialog::Rejected);
        }
        QTest::keyClicks(Form4->Edit1, "5730");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        return Form4->result();
    };
    // As the calendar viewer calls it.
    QCOMPARE(Form4->showFor(FormCalendarSetting), int(QDialog::Accepted));
    // The window passed to showFor() was opened, not the Form3 that Ctrl+F3 leads to.
    QCOMPARE(m_targets, QList<QDialog *>({ FormCalendarSetting }));

    // The main screen's Ctrl+F3 afterwards still leads to the settings window.
    QTest::keyClick(Form1, Qt::Key_F3, Qt::ControlModifier);
    // The target named by the earlier call does not stick; the list grows by Form3, not by a
    // second FormCalendarSetting.
    QCOMPARE(m_targets, QList<QDialog *>({ FormCalendarSetting, Form3 }));
}

void AccessTest::gateIgnoresEnterAndEsc()
{
    start();
    bool openAfterEnter = false;
    bool openAfterEsc = false;
    QString message = QStringLiteral("not read");
    ctrlF3([&] {
        // The right password is typed on purpose: had Enter pressed OK, the gate would have closed
        // and opened its target.
        QTest::keyClicks(Form4->Edit1, "5730");
        QTest::keyClick(Form4->Edit1, Qt::Key_Return);
        // Return and the keypad's Enter are different key codes in Qt, so both are tried.
        QTest::keyClick(Form4->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        openAfterEnter = Form4->isVisible();
        message = Form4->Label1->text();
        QTest::keyClick(Form4->Edit1, Qt::Key_Escape);
        openAfterEsc = Form4->isVisible();
        QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    });
    QVERIFY(openAfterEnter);
    // An empty message shows that Enter did not even start a check.
    QCOMPARE(message, "");
    QVERIFY(openAfterEsc);
    QVERIFY(m_targets.isEmpty());
}

void AccessTest::gateCloseBox()
{
    start();
    bool closed = false;
    ctrlF3([&] {
        QTest::keyClicks(Form4->Edit1, "5730");
        // Closing the window counts as Cancel: the right entry is not checked, nothing opens, and
        // the text stays in the field.
        Form4->close();
        closed = !Form4->isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(Form4->result(), int(QDialog::Rejected));
    QVERIFY(m_targets.isEmpty());
    QCOMPARE(Form4->Edit1->text(), "5730");
}

// The settings window makes a new password the run-time AccessPassword when it stores it;
// both windows read that value at each check.
void AccessTest::changedPasswordCountsAtOnce()
{
    start();
    // Only the value in memory changes. The file and the existing windows stay as they are, so a
    // window that had kept its own copy of the password would fail below.
    runtimeSettings().AccessPassword = PasswordCheck::hash(QStringLiteral("new1"));

    ctrlF3([&] {
        QTest::keyClicks(Form4->Edit1, "5730");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
        QCOMPARE(Form4->Label1->text(), "Неверный пароль");
        // A wrong entry stays in the field, so without selecting it the new text would be added to
        // it and 5730new1 would be checked.
        Form4->Edit1->selectAll();
        QTest::keyClicks(Form4->Edit1, "new1");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    });
    QCOMPARE(m_targets, QList<QDialog *>({ Form3 }));

    altF4([&] {
        QTest::keyClicks(PasswordDlg->Password, "5730");
        QTest::keyClick(PasswordDlg->Password, Qt::Key_Return);
    });
    // This message comes from the exit dialog; the gate's refusal above went into its label and is
    // not counted.
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(Form1->isVisible());
    altF4([&] {
        QTest::keyClicks(PasswordDlg->Password, "new1");
        QTest::keyClick(PasswordDlg->Password, Qt::Key_Return);
    });
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(!Form1->isVisible());
}

// ---------------------------------------------------------------------------------------
// The real program: Alt+F4 sent from outside the process through the X server.

using XDo::clickAt;
using XDo::keysTo;
// A short name for the function, so that calls below read like the xdotool command line.
const auto xdotool = XDo::run;
using XDo::typeTo;
using XDo::windowOf;

void AccessTest::survivesAltF4FromOutside()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    const QString program = programUnderTest();
    QVERIFY(QFileInfo::exists(program));

    // A program folder of its own: the kiosk writes its settings next to itself.
    XDo::Kiosk kiosk;
    QVERIFY(kiosk.startIn(program, m_dir->path()));
    // Windows are looked up by process as well as by title, so an equally named window of another
    // program is not taken for the kiosk's.
    const qint64 pid = kiosk.processId();

    QString main;
    // The lookup is repeated until it gives a window id; an empty string means not found yet. The
    // assignment inside the condition keeps the id for the steps that follow.
    QTRY_VERIFY_WITH_TIMEOUT(!(main = windowOf(pid, QStringLiteral("Tablo"))).isEmpty(), 10000);

    // Alt+F4 asks for the password instead of closing.
    keysTo(main, { QStringLiteral("alt+F4") });
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = windowOf(pid, QStringLiteral("Пароль"))).isEmpty(), 10000);
    QCOMPARE(kiosk.state(), QProcess::Running);

    // A wrong password: a message box, and the kiosk goes on.
    typeTo(dialog, QStringLiteral("1111"));
    keysTo(dialog, { QStringLiteral("Return") });
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = windowOf(pid, QStringLiteral("Ошибка"))).isEmpty(), 10000);
    keysTo(box, { QStringLiteral("Return") });
    // Both must have gone, as the exit dialog closes after a wrong entry too. Sending the next
    // Alt+F4 earlier could meet a window still on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(windowOf(pid, QStringLiteral("Ошибка")).isEmpty()
                                 && windowOf(pid, QStringLiteral("Пароль")).isEmpty(),
                             10000);
    QCOMPARE(kiosk.state(), QProcess::Running);
    QVERIFY(!windowOf(pid, QStringLiteral("Tablo")).isEmpty());

    // The right one ends the program normally.
    keysTo(main, { QStringLiteral("alt+F4") });
    // Looked up again, since the id from the first showing need not fit the second.
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = windowOf(pid, QStringLiteral("Пароль"))).isEmpty(), 10000);
    typeTo(dialog, QStringLiteral("5730"));
    keysTo(dialog, { QStringLiteral("Return") });
    QVERIFY(kiosk.waitForFinished(10000));
    // A crash or a kill would also end the process, so the normal end and the exit code 0 are
    // checked separately.
    QCOMPARE(kiosk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kiosk.exitCode(), 0);
}

void AccessTest::staysInFrontUnderWindowManager_data()
{
    // The text is parsed by the test: the part before the comma picks the visitor's act, and the
    // ending ', site view' asks for the site view to be opened first.
    QTest::addColumn<QString>("how");
    // What a visitor reaches in a stock desktop session: afterwards the desktop would offer
    // a terminal.
    QTest::newRow("iconified (window menu)") << "iconify";
    QTest::newRow("show desktop (Super+D)") << "desktop";
    QTest::newRow("another program's window over it") << "cover";
    // The site view is a window of its own over the main screen: it comes back with it.
    QTest::newRow("show desktop with the site view open") << "desktop, site view";
    QTest::newRow("iconified with the site view open") << "iconify, site view";
}

void AccessTest::staysInFrontUnderWindowManager()
{
    QFETCH(QString, how);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("needs xdotool, xprop and openbox");

    // A window manager that follows the EWMH standard sets this property on the root window. xprop
    // prints 'window id' for it when it is set and an error text when it is not.
    const auto managed = [] {
        QProcess p;
        p.start(QStringLiteral("xprop"),
                { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
        p.waitForFinished(5000);
        return p.readAllStandardOutput().contains("window id");
    };
    // A manager that ended leaves its mark behind: cleared, the mark tells when this one is up.
    QProcess::execute(QStringLiteral("xprop"),
                      { QStringLiteral("-root"), QStringLiteral("-remove"),
                        QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
    QVERIFY(!managed());
    QProcess manager;
    // Both output channels go to the null device, so the manager's messages do not mix with the
    // test's.
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    QVERIFY(manager.waitForStarted(10000));
    // Runs on each way out, including the early return of a failed check, so no manager is left
    // over for the next row. Being declared before the kiosk, it acts after the kiosk object has
    // been destroyed.
    auto stopManager = qScopeGuard([&] {
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill();
        manager.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(managed(), 10000);

    const bool siteView = how.endsWith(QLatin1String(", site view"));
    if (siteView) {
        const QString site = m_dir->filePath(QStringLiteral("site.html"));
        QVERIFY(TestSupport::writeBytes(site,
                                        "<html><body style='background:#2a6'>site</body></html>"));
        // Written before the kiosk starts. The site is a page in the test's own folder, so the
        // site view needs no network.
        QVERIFY(TestSupport::writeBytes(
            m_dir->filePath(QStringLiteral("vitrina.ini")),
            "[ini]\r\nfile=1\r\n[weather]\r\nread=0\r\n[site]\r\nsite=" + site.toUtf8() + "\r\n"));
    }
    // A program folder of its own: the kiosk writes its settings next to itself.
    XDo::Kiosk kiosk;
    QVERIFY(kiosk.startIn(programUnderTest(), m_dir->path()));
    const qint64 pid = kiosk.processId();
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = windowOf(pid, QStringLiteral("Tablo"))).isEmpty(), 10000);
    // The act must start from a settled state, so the test waits until the manager has given the
    // main window the focus.
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({ QStringLiteral("getactivewindow") }), main, 10000);

    // The window holding the focus before the visitor's act holds it again afterwards: the
    // site view, when open (the manager gives it the focus on opening), else the main window.
    QString front = main;
    if (siteView) {
        // Cuts ', site view', which has 11 characters, so 'desktop, site view' becomes 'desktop'
        // and the comparisons below work for both kinds of row.
        how.chop(11);
        // The site button, at the top left of the screen's buttons.
        clickAt(main, QPoint(470, 84));
        QTRY_VERIFY_WITH_TIMEOUT(
            !(front = windowOf(pid, QStringLiteral("Tablo site view"))).isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({ QStringLiteral("getactivewindow") }), front, 10000);
    }
    // Every change of the active window, from the value before the visitor's act on: a look
    // now and then could come before the manager took the kiosk away, or miss the focus
    // passing between the kiosk's windows.
    QProcess spy;
    // With -spy, xprop prints the current value first and then one line for each change, until it
    // is stopped.
    spy.start(
        QStringLiteral("xprop"),
        { QStringLiteral("-root"), QStringLiteral("-spy"), QStringLiteral("_NET_ACTIVE_WINDOW") });
    QVERIFY(spy.waitForStarted(5000));
    auto stopSpy = qScopeGuard([&] {
        spy.kill();
        spy.waitForFinished(5000);
    });
    QStringList actives;
    // Turns each line's hexadecimal id into decimal, the form in which xdotool gives ids:
    // 0x1c00007 becomes 29360135. A line without an id adds an empty string, which counts as a
    // window other than the kiosk's.
    const auto readSpy = [&] {
        while (spy.canReadLine()) {
            const QByteArray line = spy.readLine().trimmed();
            const qsizetype hex = line.lastIndexOf("0x");
            actives << (hex < 0 ? QString()
                                : QString::number(line.mid(hex + 2).toULongLong(nullptr, 16)));
        }
        return actives;
    };
    // The first value has to be in before the act. It proves that xprop is listening, and
    // cameBack() skips it as the state before the visitor did anything.
    QTRY_VERIFY_WITH_TIMEOUT(!readSpy().isEmpty(), 5000);
    QCOMPARE(actives.first(), front);
    // The main window's state as the manager keeps it: minimised or hidden, it may leave the
    // focus on the site view over it.
    QProcess stateSpy;
    stateSpy.start(
        QStringLiteral("xprop"),
        { QStringLiteral("-spy"), QStringLiteral("-id"), main, QStringLiteral("WM_STATE") });
    QVERIFY(stateSpy.waitForStarted(5000));
    auto stopStateSpy = qScopeGuard([&] {
        stateSpy.kill();
        stateSpy.waitForFinished(5000);
    });
    // Collects the output and is never emptied, because cameBack() compares the places where the
    // state names last occur in the whole text.
    QByteArray states;
    QTRY_VERIFY_WITH_TIMEOUT(!(states += stateSpy.readAllStandardOutput()).isEmpty(), 5000);

    // Belongs to the test's process, so to the kiosk it is another program's window. It lives
    // until the function ends and is shown just for the 'cover' rows.
    QWidget other;
    QElapsedTimer away;
    away.start();
    if (how == "iconify") {
        xdotool({ QStringLiteral("windowminimize"), main });
    } else if (how == "desktop") {
        xdotool({ QStringLiteral("key"), QStringLiteral("super+d") });
    } else {
        other.setWindowTitle(QStringLiteral("Other program"));
        other.setGeometry(100, 100, 600, 400);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        xdotool({ QStringLiteral("windowactivate"), QString::number(other.winId()) });
    }
    // Away for a moment at most: then in front again, the focus back where it was (passing
    // between the kiosk's windows on the way is no fault, ending on the wrong one is).
    const auto cameBack = [&] {
        readSpy();
        states += stateSpy.readAllStandardOutput();
        // The place of the latest sign that the main window was hidden, or -1 if there was none. A
        // window without the property gives 'not found'.
        const qsizetype away =
            std::max({ states.lastIndexOf("Iconic"), states.lastIndexOf("Withdrawn"),
                       states.lastIndexOf("not found") });
        // Starts at the second entry, which is possible because the list was checked to be
        // non-empty above. A window that is neither front nor main means the focus had left the
        // kiosk.
        const bool focusLeft =
            std::any_of(actives.cbegin() + 1, actives.cend(),
                        [&](const QString &active) { return active != front && active != main; });
        // Away (hidden, or the focus on another program's window), then the main window shown
        // again and the focus on the kiosk's window that held it.
        return (away >= 0 || focusLeft) && states.lastIndexOf("Normal") > away
            && actives.last() == front;
    };
    // Requiring that the window was away first keeps the wait from succeeding at once, before the
    // manager has acted. On failure the message shows both recorded histories.
    QTRY_VERIFY2_WITH_TIMEOUT(cameBack(),
                              qPrintable(actives.join(u' ') + u' ' + states.simplified()), 6000);
    qInfo("in front again after %lld ms (active windows: %s)", away.elapsed(),
          qPrintable(actives.join(u' ')));
    // Asks the server once more, independently of the list gathered from xprop.
    QCOMPARE(xdotool({ QStringLiteral("getactivewindow") }), front);
    // The site view may hold the front before the main window under it is mapped again.
    QTRY_VERIFY_WITH_TIMEOUT(!windowOf(pid, QStringLiteral("Tablo")).isEmpty(), 10000);
    const QString geometry = xdotool({ QStringLiteral("getwindowgeometry"), main });
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The main window has to come back at the full size of the screen, for example 1280x1024, so
    // that no part of the desktop can be reached beside it.
    QVERIFY2(geometry.contains(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())),
             qPrintable(geometry));
    if (siteView) {
        QTRY_VERIFY_WITH_TIMEOUT(!windowOf(pid, QStringLiteral("Tablo site view")).isEmpty(),
                                 10000);
    }
    // The same process is still running, so the window came back by itself and not through a
    // restart.
    QCOMPARE(kiosk.state(), QProcess::Running);
}

// createWindows() also creates the browser window, so this main() prepares the process for the
// browser engine before the QApplication exists.
TABLO_BROWSER_TEST_MAIN(AccessTest)

#include "tst_access.moc"
