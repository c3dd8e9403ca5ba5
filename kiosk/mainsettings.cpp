// The main screen and the settings: start-up, the periodic re-read and what the settings
// window's Save applies, each taking the run-time settings onto the screen.
#include "Unit1.h"
#include "common/inistore.h"
#include "components/scrollingtext.h"
#include "components/themes.h"
#include "model/filereader.h"
#include "model/mainscreen.h"
#include "model/platform.h"
#include "model/rereadsettings.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

using namespace StartupSettings;

namespace {

// The main-screen buttons' font: family from the settings, the given size and styles.
QFont buttonFont(int points, const FontStyleSet &styles)
{
    QFont font(runtimeSettings().ButtonFontName);
    font.setPointSize(qMax(1, points));
    font.setBold(styles.bold);
    font.setItalic(styles.italic);
    font.setUnderline(styles.underline);
    font.setStrikeOut(styles.strikeOut);
    return font;
}

QFont buttonFont(int points)
{
    return buttonFont(points, fontStylesFromText(runtimeSettings().ButtonFontStyles));
}

} // namespace

void TForm1::FormCreate()
{
    RuntimeSettings &s = runtimeSettings();

    setWindowTitle(QStringLiteral("Tablo"));

    // Every file is read through the reader, all of them together within one bound: a
    // share that does not answer leaves the defaults in memory, and nothing is written over
    // a file that was not read. Reads still on their way are applied when they arrive.
    FileReader &reader = FileReader::instance();
    const QDeadlineTimer startBound = reader.startDeadline().isForever()
        ? QDeadlineTimer(reader.bound())
        : reader.startDeadline();

    // Where the main settings file is. Unread, it hides the password: none opens.
    const QString locatorPath = Platform::inProgramFolder(LocatorFileName);
    LocatorIni = std::make_unique<IniStore>(locatorPath);
    const auto locator = reader.wait<RuntimeSettings>(
        QStringLiteral("locator:") + locatorPath,
        [locatorPath, copy = s]() mutable {
            IniStore store(locatorPath);
            readLocator(store, copy);
            return copy;
        },
        startBound);
    MainScreen::applyLocator(locator, s);

    // The main settings and the section buttons' captions.
    MainSettingsIni = std::make_unique<IniStore>(s.SettingsFilePath);
    const QString mainPath = s.SettingsFilePath;
    const auto main = reader.wait<std::shared_ptr<const IniSnapshot>>(
        QStringLiteral("ini:") + mainPath,
        [mainPath] { return std::make_shared<const IniSnapshot>(mainPath); }, startBound);
    const bool mainRead = main && (*main)->isReadable();
    const IniSnapshot unread { QString() };
    const SectionCaptions captions = readMainSettings(mainRead ? **main : unread, s);
    Raspisanie1->setText(captions.calendar);
    Button22->setText(captions.photo);
    Raspisanie3->setText(captions.schedule);
    Button21->setText(captions.video);

    // An unknown theme name keeps the theme in force.
    Themes::apply(s.StyleName);

    // The re-read runs; the strip starts afresh.
    Timer9->start();
    Strip->reset();

    // Layout and weather. The strip takes the weather panel's room until a forecast has arrived:
    // the feed is fetched without blocking, so a silent server cannot hold the start-up.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1280, 1024);
    setGeometry(screen);
    applyLayout(MainLayout::Weather::Hidden);
    loadWeater();
    // Unread settings are looked for again in five minutes, as by the re-read.
    setTimerInterval(Timer9, MainScreen::rereadInterval(mainRead, s));

    // The site button's caption and the buttons' fonts.
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    Button26->setText(QStringLiteral("ЗАКРЫТЬ  "));
    applyButtonFonts();

    // The scrolling line.
    ScrollingLine = new ScrollingText(this);
    ScrollingLine->setObjectName(QStringLiteral("ScrollingLine"));
    ScrollingLine->setFont(QFont(QStringLiteral("Times New Roman"), 35, QFont::Bold));
    ScrollingLine->setGeometry(
        MainLayout::compute(width(), height(), MainLayout::Weather::Hidden).ScrollingLine);
    ScrollingLine->setTextOffset(-8);
    startScrollingLine(QStringLiteral("Отсутствует файл бегущей строки"), &startBound);

    // A main settings file read without its marker gets the defaults written (the store
    // looks at the marker again and never writes over a file it cannot read).
    if (mainRead && !hasMarker(**main)) {
        reader.wait<bool>(
            QStringLiteral("write:") + mainPath,
            [mainPath] {
                IniStore store(mainPath);
                return hasMarker(store) || writeMainDefaults(store);
            },
            startBound);
        Themes::apply(s.StyleName);
    }
    applyThemeColors();

    // The strip's list. The photo screen's tiles of the list are made ready in the background, so
    // that its pages are read instead of decoded, even the first after a start.
    listPhotoFolder(PhotoTiles::Store, &startBound);

    // The schedule file, with its defaults when it has no marker.
    const QString schedulePath = settingsFolder(s) + QDir::separator() + ScheduleFileName;
    ScheduleIni = std::make_unique<IniStore>(schedulePath);
    if (mainRead) {
        reader.wait<bool>(
            QStringLiteral("write:") + schedulePath,
            [schedulePath] {
                IniStore store(schedulePath);
                return hasMarker(store) || writeScheduleDefaults(store);
            },
            startBound);
    }

    Timer1->start();
    Timer2->start();
    Timer4->start();
    Timer8->start();
    Timer2Timer();
}

void TForm1::applyButtonFonts()
{
    const RuntimeSettings &s = runtimeSettings();
    SpeedButton10->setFont(buttonFont(s.SiteButtonFontSize));
    const QFont sectionFont = buttonFont(s.ButtonFontSize);
    for (QPushButton *b : { Raspisanie1, Raspisanie3, Button21, Button22, Button26 })
        b->setFont(sectionFont);
}

void TForm1::startScrollingLine(const QString &missingText, const QDeadlineTimer *startBound)
{
    const QString path = runtimeSettings().ScrollingTextFile;
    readThenApply<std::optional<QString>>(
        QStringLiteral("text:") + path, [path] { return readScrollingText(path); },
        [this, missingText](std::optional<std::optional<QString>> text) {
            showScrollingLine(text ? *text : std::nullopt, missingText);
        },
        startBound);
}

void TForm1::showScrollingLine(const std::optional<QString> &text, const QString &missingText)
{
    RuntimeSettings &s = runtimeSettings();
    s.ScrollingTextContent = text.value_or(missingText);
    restartScrollingText(s.ScrollingTextContent, s.ScrollingTextSpeed);
}

void TForm1::Timer9Timer()
{
    // The files are read off the screen's thread; the screen keeps what it shows until they
    // arrive. A re-read still stuck on a share is joined, not started again.
    const QString locatorPath = Platform::inProgramFolder(LocatorFileName);
    readThenApply<RereadSettings::Files>(
        QStringLiteral("reread:") + locatorPath,
        [locatorPath] { return RereadSettings::readFiles(locatorPath); },
        [this](const std::optional<RereadSettings::Files> &files) { applyReread(files); });
}

void TForm1::applyReread(const std::optional<RereadSettings::Files> &files)
{
    // Told when the answer has been taken in, whichever way it went.
    auto applied = qScopeGuard([this] { emit rereadApplied(); });
    RuntimeSettings &s = runtimeSettings();

    // A main settings file that has vanished or does not answer (a share that is down) is
    // looked for again in five minutes; the screen keeps what it has.
    if (!files) {
        setTimerInterval(Timer9, MainScreen::UnreadRetryInterval);
        return;
    }
    s.SettingsFilePath = files->settingsFilePath;
    // A file that is there but cannot be read counts as missing: its keys are unknown.
    if (!files->main || !RereadSettings::readMainSettings(*files->main, s)) {
        setTimerInterval(Timer9, MainScreen::UnreadRetryInterval);
        return;
    }
    const IniSnapshot &main = *files->main;
    MainSettingsIni = std::make_unique<IniStore>(s.SettingsFilePath);
    stopStrip();

    // The weather: switched off, the panel keeps its content until the hourly reload.
    if (s.WeatherEnabled)
        loadWeater();

    // Style boxes, theme and colours; the strip's swipes start over.
    FontCheckBoxes = RereadSettings::readCheckBoxes(main);
    Themes::apply(s.StyleName);
    applyThemeColors();
    Strip->setIndex(-1);

    // After a re-read the section buttons take the site button's size too.
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    const QFont font = buttonFont(s.SiteButtonFontSize);
    for (QPushButton *b : { SpeedButton10, Raspisanie1, Raspisanie3, Button21, Button22 })
        b->setFont(font);

    // The scrolling line, read afresh.
    startScrollingLine(QStringLiteral("Нет доступа до файла бегущей строки"));

    // The strip's list and its advance. A strip stopped by [time] image = 0 runs again once the
    // setting is positive.
    listPhotoFolder(PhotoTiles::Store);
    if (Timer1->interval() <= 0 && s.SlideInterval > 0)
        Timer1->setInterval(s.SlideInterval);
    startTimer1();
    setRereadInterval(s.RereadInterval);
}

// Applied by the settings window's Save.

void TForm1::setRereadInterval(int milliseconds)
{
    setTimerInterval(Timer9, milliseconds);
}

void TForm1::applySavedButtons(const FontStyleSet &styles)
{
    const RuntimeSettings &s = runtimeSettings();
    Button26->setText(QStringLiteral("ЗАКРЫТЬ  "));
    Button26->setFont(buttonFont(s.ButtonFontSize, styles));
    SpeedButton10->setText(s.SiteButtonCaption + QStringLiteral("  "));
    const QFont siteFont = buttonFont(s.SiteButtonFontSize, styles);
    for (QPushButton *b : { SpeedButton10, Raspisanie1, Raspisanie3, Button21, Button22 })
        b->setFont(siteFont);
}

void TForm1::restartScrollingText(const QString &text, int speed)
{
    ScrollingLine->stop();
    ScrollingLine->setStep(qBound(0, speed, 255));
    ScrollingLine->setText(text);
    ScrollingLine->start();
}

void TForm1::setPhotoFolder(const QString &folder)
{
    runtimeSettings().PhotoFolder = folder;
    listPhotoFolder(PhotoTiles::Store);
}
