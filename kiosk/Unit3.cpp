#include "Unit3.h"

#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit3_p.h"
#include "belltab.h"
#include "calendareditor.h"
#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "components/dialogs.h"
#include "components/themes.h"
#include "installationsettings.h"
#include "model/calendar.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"
#include "scheduletab.h"
#include "windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace GeneralSettings;
using SettingsWindow::notAnsweredMessage;

namespace {

const QString ReadError = QStringLiteral("Ошибка при чтении!");

// How messages name the number fields: by the captions beside them.
QString fieldName(const TForm3 *w, const QLineEdit *field)
{
    if (field == w->Edit49)
        return QStringLiteral("Интервал между слайдами");
    if (field == w->Edit55)
        return QStringLiteral("Интервал считывания настроек");
    if (field == w->Edit51)
        return QStringLiteral("Время ожидания до открытия основного окна программы");
    if (field == w->Edit53)
        return QStringLiteral("Скорость бегущей строки");
    if (field == w->Edit46)
        return QStringLiteral("Размер шрифта");
    return QStringLiteral("Размер шрифта кнопки сайта");
}

QString notStoredMessage()
{
    return QStringLiteral("Настройки не сохранены: файл настроек недоступен для записи!");
}

} // namespace

QString SettingsWindow::notAnsweredMessage(const QString &path)
{
    return QStringLiteral("Файл настроек «%1» не отвечает: запись не завершена за %2 с. "
                          "Введенное в окне сохранено; нажмите «Сохранить» еще раз, когда "
                          "файл станет доступен.")
        .arg(path)
        .arg(FileReader::instance().bound() / 1000.0);
}

TForm3::TForm3(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Настройки"));
    QFont font;
    font.setFamilies(
        { QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(898, 527);
    createControls();
}

TForm3::~TForm3() = default;

void TForm3::createControls()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true); // flat tab buttons
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    TabSheet1 = createGeneralTab();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Основные настройки"));
    auto page = [this](const char *name, const QString &caption) {
        auto *widget = new QWidget;
        widget->setObjectName(QLatin1String(name));
        PageControl1->addTab(widget, caption);
        return widget;
    };
    TabSheet2 = page("TabSheet2", QStringLiteral("Календарь"));
    TabSheet3 = page("TabSheet3", QStringLiteral("Расписание занятий"));
    TabSheet4 = page("TabSheet4", QStringLiteral("Расписание звонков"));
    PageControl1->setCurrentWidget(TabSheet1);

    // The schedule and bell editors fill their pages; the bell page also carries CheckBox6,
    // which the general Save stores.
    ScheduleTab1 = new ScheduleTab(TabSheet3);
    ScheduleTab1->setObjectName(QStringLiteral("ScheduleTab1"));
    auto *scheduleLayout = new QVBoxLayout(TabSheet3);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    scheduleLayout->addWidget(ScheduleTab1);
    BellTab1 = new BellTab(TabSheet4);
    BellTab1->setObjectName(QStringLiteral("BellTab1"));
    auto *bellLayout = new QVBoxLayout(TabSheet4);
    bellLayout->setContentsMargins(0, 0, 0, 0);
    bellLayout->addWidget(BellTab1);
    CalendarTab1 = new CalendarEditor(CalendarEditor::Variant::SettingsTab, TabSheet2);
    CalendarTab1->setObjectName(QStringLiteral("CalendarTab1"));
    auto *calendarLayout = new QVBoxLayout(TabSheet2);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->addWidget(CalendarTab1);
    // The tabs take the files the opening read; a file that did not answer leaves its tab
    // saying so.
    connect(this, &TForm3::tabsOpening, this, [this] {
        const OpeningFiles *files = m_openingFiles.get();
        if (!files) {
            const QString folder = QFileInfo(Edit54->text()).absolutePath() + QLatin1Char('/');
            CalendarTab1->openUnreadable(folder + Calendar::FileName);
            ScheduleTab1->openUnreadable(folder + StartupSettings::ScheduleFileName);
            BellTab1->openUnreadable(Edit54->text());
            return;
        }
        if (CalendarIni)
            CalendarTab1->open(CalendarIni->path(), files->calendar);
        if (ScheduleIni)
            ScheduleTab1->open(ScheduleIni->path(), PageControl1->height(), files->schedule);
        if (MainSettingsIni)
            BellTab1->open(MainSettingsIni->path(), files->main);
    });
    connect(this, &TForm3::tabsClosing, this, [this] {
        CalendarTab1->close();
        ScheduleTab1->close();
        BellTab1->close();
    });

    CheckBox6 = new QCheckBox(
        QStringLiteral("Отображать расписание на странице расписание занятий"), BellTab1);
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    CheckBox6->move(48, 327);
    CheckBox6->setMinimumHeight(SettingsWindow::RowHeight);
    CheckBox6->adjustSize();
}

void TForm3::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the main window that owns it.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_open)
        FormShow();
}

void TForm3::hideEvent(QHideEvent *event)
{
    // Every way of closing hides the window: "Закрыть", the close box, the end of the run.
    if (!event->spontaneous() && m_open)
        FormClose();
    QDialog::hideEvent(event);
}

QString TForm3::readMain(const IniReader *main, const char *section, const char *key,
                         const QString &def)
{
    return main ? main->readString(section, key, def) : def;
}

void TForm3::FormShow()
{
    m_open = true;
    RuntimeSettings &s = runtimeSettings();

    m_cityWarned = false;
    // The four files are read together on a reader thread, within one bound; meanwhile the
    // main screen's clock goes on. A share that does not answer gives a window that can
    // save nothing (its fields would be defaults, not the file's values).
    const QString locatorPath = Platform::inProgramFolder(StartupSettings::LocatorFileName);
    const QString byDefault = Platform::inProgramFolder(StartupSettings::MainFileName);
    const auto files = awaitRead<OpeningFiles>(
        QStringLiteral("settingswindow:") + locatorPath,
        [locatorPath, byDefault] { return readOpeningFiles(locatorPath, byDefault); });
    // Closed while the files were on their way: nothing to fill.
    if (!m_open)
        return;
    m_openingFiles = files ? std::make_unique<OpeningFiles>(*files) : nullptr;
    FileSettingIni = std::make_unique<IniStore>(locatorPath);
    Edit54->setText(files                              ? files->mainPath
                        : s.SettingsFilePath.isEmpty() ? byDefault
                                                       : s.SettingsFilePath);
    s.SettingsFilePath = Edit54->text();
    const std::shared_ptr<const IniSnapshot> main = files ? files->main : nullptr;
    // A folder is no settings file: the window then works on no store, so nothing is
    // written into a folder's path and Save says the settings were not stored.
    if (files && files->folder)
        showMessage(this, QStringLiteral("Не доступен файл настроек, проверьте доступ к файлу!"),
                    windowTitle());
    if (!files)
        showMessage(this,
                    QStringLiteral("Файл настроек «%1» не отвечает. Окно показывает значения "
                                   "по умолчанию, сохранение недоступно; закройте окно и "
                                   "откройте его снова, когда файл станет доступен.")
                        .arg(s.SettingsFilePath),
                    windowTitle());
    MainSettingsIni = main ? std::make_unique<IniStore>(files->mainPath) : nullptr;
    ScheduleIni = files ? std::make_unique<IniStore>(files->schedulePath) : nullptr;
    CalendarIni = files ? std::make_unique<IniStore>(files->calendarPath) : nullptr;

    // The fields from the main settings file.
    loadFields(Reload::Opening, main.get());
    CheckBox4->setChecked(main ? main->readBool("weather", "read", true) : true);
    CheckBox6->setChecked(main ? main->readBool("Schedule", "View", true) : true);

    // A timing that is not a whole number keeps its running value; every field is still
    // filled, and the operator learns which field holds it.
    QList<const char *> wrong;
    if (main)
        wrong = refreshOnOpening(*main, s).wrongTimings;

    // The settings-file row stays locked until CheckBox5 opens it; passwords start empty.
    if (!CheckBox5->isChecked()) {
        Edit54->setEnabled(false);
        Button27->setEnabled(false);
    }
    Edit22->clear();
    Edit23->clear();

    // The style and font lists are filled anew; the texts stay as read.
    const QString style = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(Themes::names());
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(style);
    const QString font = ComboBox2->currentText();
    ComboBox2->clear();
    ComboBox2->addItems(QFontDatabase::families());
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText(font);

    // The city list; the code shown is the one in memory.
    ComboBox4->clear();
    for (const City &city : cityTable())
        ComboBox4->addItem(QString::fromUtf8(city.name));
    ComboBox4->setCurrentIndex(cityIndex(s.CityCode));
    Edit1->setText(s.CityCode);

    if (!wrong.isEmpty()) {
        QStringList lines;
        for (const char *key : wrong) {
            const QLineEdit *field = qstrcmp(key, "image") == 0 ? Edit49
                : qstrcmp(key, "page") == 0                     ? Edit51
                                                                : Edit55;
            lines << QStringLiteral("«%1» (%2)").arg(fieldName(this, field), field->text());
        }
        showMessage(this,
                    QStringLiteral("В файле настроек не целое число в поле ")
                        + lines.join(QStringLiteral(", "))
                        + QStringLiteral(". Исправьте значение и сохраните настройки."),
                    windowTitle());
    }

    // The other tabs fill themselves from the files just read.
    emit tabsOpening();
    m_openingFiles.reset();
    PageControl1->setCurrentWidget(TabSheet1);
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TForm3::loadFields(Reload reload, const IniReader *main)
{
    const bool close = reload == Reload::Close;
    const struct
    {
        QLineEdit *field;
        const char *section;
        const char *key;
        QString def;
    } fields[] = {
        { Edit11, "site", "site",
          close ? QString::fromUtf8(InstallationSettings::SiteAddress) : QStringLiteral("Сайт") },
        { Edit2, "Name", "ButtonSite", QStringLiteral("САЙТ") },
        { Edit3, "Name", "ButtonCalendar", QStringLiteral("Календарь событий") },
        { Edit4, "Name", "ButtonPhoto", QStringLiteral("Фотоматериалы") },
        { Edit5, "Name", "ButtonSchedule", QStringLiteral("Расписание занятий") },
        { Edit6, "Name", "ButtonVideo", QStringLiteral("Видеоматериалы") },
        { Edit49, "time", "image", QStringLiteral("5") },
        { Edit51, "time", "page", QStringLiteral("20") },
        { Edit55, "time", "readsetting", close ? QStringLiteral("20") : QStringLiteral("30") },
        { Edit24, "dir", "Dirimage", QStringLiteral("Папка с фото") },
        { Edit48, "dir", "Dirvideo", QStringLiteral("Папка с видео") },
        { Edit52, "file", "ScrollingText", QStringLiteral("text.txt") },
        { Edit53, "file", "speedScrollingText", QStringLiteral("1") },
        { Edit46, "font", "size", ReadError },
        { Edit47, "font", "sizesite", ReadError },
    };
    for (const auto &f : fields) {
        f.field->setText(readMain(main, f.section, f.key, f.def));
        // Long values (a path, a caption) are shown from their start.
        f.field->setCursorPosition(0);
    }
    ComboBox1->setEditText(readMain(main, "style", "styletest", ReadError));
    ComboBox2->setEditText(readMain(main, "font", "style", ReadError));

    // Only exactly "true" ticks a box; each box that changes updates the style set.
    auto isTrue = [main](const char *key) {
        return readMain(main, "Check", key, QStringLiteral("false")) == QLatin1String("true");
    };
    CheckBox1->setChecked(isTrue("fsBold"));
    CheckBox2->setChecked(isTrue("fsItalic"));
    CheckBox3->setChecked(isTrue("fsUnderline"));
}

void TForm3::FormClose()
{
    m_open = false;
    emit tabsClosing();
    FileSettingIni.reset();
    MainSettingsIni.reset();
    ScheduleIni.reset();
    CalendarIni.reset();
}

bool TForm3::numberFieldsValid()
{
    const struct
    {
        QLineEdit *field;
        NumberRule rule;
    } numbers[] = {
        { Edit49, SlideSeconds }, { Edit55, RereadMinutes }, { Edit51, IdleSeconds },
        { Edit53, ScrollSpeed },  { Edit46, FontSize },      { Edit47, FontSize },
    };
    for (const auto &n : numbers) {
        if (checkedNumber(n.field->text(), n.rule))
            continue;
        showMessage(this,
                    QStringLiteral("В поле «%1» должно быть целое число от %2 до %3. "
                                   "Настройки не сохранены.")
                        .arg(fieldName(this, n.field))
                        .arg(n.rule.minimum)
                        .arg(n.rule.maximum),
                    windowTitle());
        PageControl1->setCurrentWidget(TabSheet1);
        n.field->setFocus(Qt::OtherFocusReason);
        n.field->selectAll();
        return false;
    }
    return true;
}

QList<KeyValue> TForm3::mainSettingsValues() const
{
    auto flag = [](const QCheckBox *box) {
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    };
    auto boolean = [](const QCheckBox *box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    return {
        { "time", "image", Edit49->text() },
        { "time", "readsetting", Edit55->text() },
        { "time", "page", Edit51->text() },
        { "dir", "Dirimage", Edit24->text() },
        { "dir", "Dirvideo", Edit48->text() },
        { "file", "ScrollingText", Edit52->text() },
        { "file", "speedScrollingText", Edit53->text() },
        { "style", "styletest", ComboBox1->currentText() },
        { "font", "style", ComboBox2->currentText() },
        { "font", "size", Edit46->text() },
        { "font", "sizesite", Edit47->text() },
        { "Name", "ButtonSite", Edit2->text() },
        { "Name", "ButtonCalendar", Edit3->text() },
        { "Name", "ButtonPhoto", Edit4->text() },
        { "Name", "ButtonSchedule", Edit5->text() },
        { "Name", "ButtonVideo", Edit6->text() },
        { "weather", "sity", Edit1->text() },
        { "site", "site", Edit11->text() },
        { "Font", "StyleFont", runtimeSettings().ButtonFontStyles },
        { "Check", "fsBold", flag(CheckBox1) },
        { "Check", "fsItalic", flag(CheckBox2) },
        { "Check", "fsUnderline", flag(CheckBox3) },
        { "weather", "read", boolean(CheckBox4) },
        { "Schedule", "View", boolean(CheckBox6) },
    };
}

void TForm3::Button11Click()
{
    // No settings file to write to (its location names a folder, or it did not answer).
    if (!MainSettingsIni) {
        showMessage(this, notStoredMessage(), windowTitle());
        return;
    }
    // Every number is checked before anything is written or applied.
    if (!numberFieldsValid())
        return;
    // The fields reach the file first, in one whole write off the screen's thread, after
    // any city code still on its way. The file as written is what Save applies.
    const QString path = MainSettingsIni->path();
    const auto written = awaitWrite<std::shared_ptr<const IniSnapshot>>(
        path, [path, values = mainSettingsValues()] { return writeKeys(path, values); });
    if (!written) {
        showMessage(this, notAnsweredMessage(path), windowTitle());
        return;
    }
    if (!*written) {
        showMessage(this, notStoredMessage(), windowTitle());
        return;
    }
    applyToMainScreen(**written);
    changePassword();
    // The buttons last: on the main screen they show that Save is done.
    if (Form1)
        Form1->applySavedButtons(
            { StyleCheckSet.bold, StyleCheckSet.italic, StyleCheckSet.underline, false });
}

void TForm3::applyToMainScreen(const IniReader &main)
{
    RuntimeSettings &s = runtimeSettings();
    // The running settings and the re-read interval.
    refreshOnSave(main, s);
    if (Form1)
        Form1->setRereadInterval(s.RereadInterval);
    // The schedule screen builds its groups anew at its next showing.
    if (MyRaspisanie)
        MyRaspisanie->forgetGroups();
    // The strip's own list, pictures only.
    if (Form1)
        Form1->setPhotoFolder(s.PhotoFolder);
    // The theme named in the file.
    refreshStyleName(main, s);
    // A scrolling-text file that has gone (or does not answer) keeps the line as it is; the
    // rest is done.
    const QString file = s.ScrollingTextFile;
    const auto text = awaitRead<std::optional<QString>>(QStringLiteral("text:") + file, [file] {
        return StartupSettings::readScrollingText(file);
    });
    if (text && *text) {
        s.ScrollingTextContent = **text;
        if (Form1)
            Form1->restartScrollingText(s.ScrollingTextContent, s.ScrollingTextSpeed);
    } else {
        showMessage(this,
                    QStringLiteral("Не удается прочитать файл бегущей строки «%1». "
                                   "Бегущая строка не изменена, остальные настройки сохранены.")
                        .arg(file),
                    windowTitle());
    }
}

void TForm3::changePassword()
{
    RuntimeSettings &s = runtimeSettings();
    const QString locator = Platform::inProgramFolder(StartupSettings::LocatorFileName);
    // A new password needs the current one.
    QString newPassword;
    if (!Edit22->text().isEmpty() && !Edit23->text().isEmpty()) {
        if (!PasswordCheck::matches(Edit22->text(), s.AccessPassword)) {
            Edit22->setText(QStringLiteral("Неверный пароль"));
            return;
        }
        newPassword = Edit23->text();
    }
    // The new password hashed, or one left in plain by an older file hashed; written off
    // the screen's thread. The answer: the stored form now in the file, empty when nothing
    // was to be written, nullopt when the write failed.
    const auto stored = awaitWrite<std::optional<QString>>(
        locator, [locator, newPassword] { return storePassword(locator, newPassword); });
    if (!newPassword.isEmpty()) {
        if (!stored || !*stored) {
            showMessage(this,
                        !stored ? notAnsweredMessage(locator)
                                : QStringLiteral("Пароль не изменен: файл filesetting.ini "
                                                 "недоступен для записи!"),
                        windowTitle());
            return;
        }
        Edit22->clear();
        Edit23->clear();
    }
    if (stored && *stored && !(*stored)->isEmpty())
        s.AccessPassword = **stored;
}

void TForm3::Button12Click()
{
    // The city code typed last lands first; then the fields come back from the file, unless
    // it does not answer (what was not saved is dropped at the next opening anyway).
    if (MainSettingsIni) {
        const QString path = MainSettingsIni->path();
        awaitWrite<bool>(path, [] { return true; });
        const auto main =
            awaitRead<std::shared_ptr<const IniSnapshot>>(QStringLiteral("ini:") + path, [path] {
                return std::make_shared<const IniSnapshot>(path);
            });
        if (main && *main)
            loadFields(Reload::Close, main->get());
    } else {
        loadFields(Reload::Close, nullptr);
    }
    close();
}
