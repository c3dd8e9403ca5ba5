#include "Unit3.h"

#include "Raspisanie.h"
#include "Unit1.h"
#include "belltab.h"
#include "calendareditor.h"
#include "dialogs.h"
#include "inistore.h"
#include "installationsettings.h"
#include "passwordcheck.h"
#include "platform.h"
#include "runtimesettings.h"
#include "scheduletab.h"
#include "startupsettings.h"
#include "themes.h"
#include "windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

using namespace GeneralSettings;

namespace {

const QString ReadError = QStringLiteral("Ошибка при чтении!");
const QString CalendarFileName = QStringLiteral("dateini.ini");
// Height of every field and button: a finger's width on the kiosk's touch screen.
constexpr int RowHeight = 30;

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
    connect(this, &TForm3::tabsOpening, this, [this] {
        if (CalendarIni)
            CalendarTab1->open(*CalendarIni);
        if (ScheduleIni)
            ScheduleTab1->open(*ScheduleIni, PageControl1->height());
        if (MainSettingsIni)
            BellTab1->open(*MainSettingsIni);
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
    CheckBox6->setMinimumHeight(RowHeight);
    CheckBox6->adjustSize();
}

QWidget *TForm3::createGeneralTab()
{
    auto *tab = new QWidget;
    auto edit = [tab](const char *name) {
        auto *e = new QLineEdit(tab);
        e->setObjectName(QLatin1String(name));
        e->setMinimumHeight(RowHeight);
        // Long captions and paths are kept whole, not cut at the field's usual 32767.
        e->setMaxLength(std::numeric_limits<int>::max());
        return e;
    };
    auto number = [&](const char *name) {
        QLineEdit *e = edit(name);
        e->setFixedWidth(70);
        return e;
    };
    auto button = [tab](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, tab);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(RowHeight);
        b->setAutoDefault(false);
        return b;
    };
    auto check = [tab](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, tab);
        c->setObjectName(QLatin1String(name));
        c->setMinimumHeight(RowHeight);
        return c;
    };
    auto combo = [tab](const char *name, bool editable) {
        auto *c = new QComboBox(tab);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        c->setMinimumHeight(RowHeight);
        c->setMaxVisibleItems(15);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto label = [tab](const QString &text) { return new QLabel(text, tab); };
    auto group = [tab](const QString &title) {
        auto *g = new QGroupBox(title, tab);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        return std::pair { g, grid };
    };

    // Left column: captions and password.
    auto [captions, captionsGrid] = group(QStringLiteral("Надписи кнопок"));
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    int row = 0;
    for (QLineEdit *e : { Edit2, Edit3, Edit4, Edit5, Edit6 })
        captionsGrid->addWidget(e, row++, 0);

    auto [password, passwordGrid] = group(QStringLiteral("Смена пароля"));
    Edit22 = edit("Edit22");
    Edit23 = edit("Edit23");
    for (QLineEdit *e : { Edit22, Edit23 }) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    passwordGrid->addWidget(label(QStringLiteral("Текущий пароль")), 0, 0);
    passwordGrid->addWidget(Edit22, 0, 1);
    passwordGrid->addWidget(label(QStringLiteral("Новый пароль")), 1, 0);
    passwordGrid->addWidget(Edit23, 1, 1);

    // Middle column: style, fonts, site, timings.
    auto [look, lookGrid] = group(QString());
    ComboBox1 = combo("ComboBox1", true);
    Button14 = button("Button14", QStringLiteral("Сменить стиль"));
    ComboBox2 = combo("ComboBox2", true);
    Edit46 = number("Edit46");
    CheckBox1 = check("CheckBox1", QStringLiteral("Жирный"));
    CheckBox2 = check("CheckBox2", QStringLiteral("Курсив"));
    CheckBox3 = check("CheckBox3", QStringLiteral("Подчеркнутый"));
    lookGrid->addWidget(label(QStringLiteral("Стиль оформления")), 0, 0);
    lookGrid->addWidget(ComboBox1, 0, 1, 1, 2);
    lookGrid->addWidget(Button14, 1, 1, 1, 2);
    lookGrid->addWidget(label(QStringLiteral("Шрифт")), 2, 0);
    lookGrid->addWidget(ComboBox2, 2, 1, 1, 2);
    lookGrid->addWidget(label(QStringLiteral("Размер шрифта")), 3, 0);
    lookGrid->addWidget(Edit46, 3, 1);
    auto *styles = new QHBoxLayout;
    styles->addWidget(CheckBox1);
    styles->addWidget(CheckBox2);
    styles->addWidget(CheckBox3);
    lookGrid->addLayout(styles, 4, 0, 1, 3);

    auto [site, siteGrid] = group(QString());
    Edit11 = edit("Edit11");
    Edit47 = number("Edit47");
    siteGrid->addWidget(label(QStringLiteral("Адрес сайта")), 0, 0);
    siteGrid->addWidget(Edit11, 0, 1, 1, 3);
    siteGrid->addWidget(label(QStringLiteral("Размер шрифта")), 1, 2);
    siteGrid->addWidget(Edit47, 1, 3);
    siteGrid->setColumnStretch(1, 1);

    auto [timings, timingsGrid] = group(QString());
    Edit55 = number("Edit55");
    Edit53 = number("Edit53");
    Edit49 = number("Edit49");
    Edit51 = number("Edit51");
    const struct
    {
        QString text;
        QLineEdit *field;
        QString unit;
    } timingRows[] = {
        { QStringLiteral("Интервал считывания настроек"), Edit55, QStringLiteral("мин.") },
        { QStringLiteral("Скорость бегущей строки"), Edit53, QStringLiteral("Ед.") },
        { QStringLiteral("Интервал между слайдами"), Edit49, QStringLiteral("сек.") },
        { QStringLiteral("Время ожидания до открытия\nосновоного окна программы"), Edit51,
          QStringLiteral("сек") },
    };
    row = 0;
    for (const auto &r : timingRows) {
        timingsGrid->addWidget(label(r.text), row, 0);
        timingsGrid->addWidget(r.field, row, 1);
        timingsGrid->addWidget(label(r.unit), row, 2);
        ++row;
    }
    timingsGrid->setColumnStretch(0, 1);

    // Right column: folders and files, weather.
    auto [files, filesGrid] = group(QString());
    Edit24 = edit("Edit24");
    Button13 = button("Button13", QStringLiteral("Обзор"));
    Edit48 = edit("Edit48");
    Button25 = button("Button25", QStringLiteral("Обзор"));
    Edit52 = edit("Edit52");
    Button26 = button("Button26", QStringLiteral("Обзор"));
    Label30 = new QLabel(tab);
    Label30->setObjectName(QStringLiteral("Label30"));
    CheckBox5 = check("CheckBox5", QString());
    Edit54 = edit("Edit54");
    Button27 = button("Button27", QStringLiteral("Обзор"));
    for (QLineEdit *e : { Edit24, Edit48, Edit52, Edit54 })
        e->setReadOnly(true);
    for (QPushButton *b : { Button13, Button25, Button26, Button27 })
        b->setFixedWidth(70);
    filesGrid->addWidget(label(QStringLiteral("Каталог фото")), 0, 1);
    filesGrid->addWidget(Edit24, 1, 1);
    filesGrid->addWidget(Button13, 1, 2);
    filesGrid->addWidget(label(QStringLiteral("Каталог видео")), 2, 1);
    filesGrid->addWidget(Edit48, 3, 1);
    filesGrid->addWidget(Button25, 3, 2);
    auto *scrollingCaption = new QHBoxLayout;
    scrollingCaption->addWidget(
        label(QStringLiteral("Файл с текстом для ") + QStringLiteral("бегущей строки")));
    scrollingCaption->addStretch(1);
    scrollingCaption->addWidget(Label30);
    filesGrid->addLayout(scrollingCaption, 4, 1, 1, 2);
    filesGrid->addWidget(Edit52, 5, 1);
    filesGrid->addWidget(Button26, 5, 2);
    filesGrid->addWidget(label(QStringLiteral("Расположение файла настроек")), 6, 1);
    filesGrid->addWidget(CheckBox5, 7, 0);
    filesGrid->addWidget(Edit54, 7, 1);
    filesGrid->addWidget(Button27, 7, 2);
    filesGrid->setColumnStretch(1, 1);

    auto [weather, weatherGrid] = group(QString());
    CheckBox4 = check("CheckBox4", QStringLiteral("Отображать прогноз погоды"));
    // Its caption stands left of the box.
    CheckBox4->setLayoutDirection(Qt::RightToLeft);
    ComboBox4 = combo("ComboBox4", false);
    ComboBox4->setPlaceholderText(QStringLiteral("Города"));
    Edit1 = edit("Edit1");
    Edit1->setFixedWidth(70);
    auto *weatherTop = new QHBoxLayout;
    weatherTop->addWidget(CheckBox4);
    weatherTop->addStretch(1);
    weatherGrid->addLayout(weatherTop, 0, 0, 1, 2);
    weatherGrid->addWidget(label(QStringLiteral("Выберите город или укажите код города")), 1, 0, 1,
                           2);
    weatherGrid->addWidget(ComboBox4, 2, 0);
    weatherGrid->addWidget(Edit1, 2, 1);
    weatherGrid->setColumnStretch(0, 1);

    Button11 = button("Button11", QStringLiteral("Сохранить"));
    Button12 = button("Button12", QStringLiteral("Закрыть"));
    for (QPushButton *b : { Button11, Button12 }) {
        b->setMinimumSize(150, 40);
        QFont f = b->font();
        f.setPixelSize(14);
        f.setBold(true);
        b->setFont(f);
    }

    auto *columns = new QHBoxLayout;
    auto column = [&](std::initializer_list<QWidget *> widgets) {
        auto *c = new QVBoxLayout;
        for (QWidget *w : widgets)
            c->addWidget(w);
        c->addStretch(1);
        columns->addLayout(c, 1);
        return c;
    };
    column({ captions, password });
    column({ look, site, timings });
    column({ files, weather });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button11);
    buttons->addWidget(Button12);
    auto *all = new QVBoxLayout(tab);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(columns, 1);
    all->addLayout(buttons);

    // Tab order follows the reading order: column by column, top to bottom.
    const QList<QWidget *> order = {
        Edit2,    Edit3,     Edit4,     Edit5,     Edit6,     Edit22,    Edit23,   ComboBox1,
        Button14, ComboBox2, Edit46,    CheckBox1, CheckBox2, CheckBox3, Edit11,   Edit47,
        Edit55,   Edit53,    Edit49,    Edit51,    Button13,  Button25,  Button26, CheckBox5,
        Edit54,   Button27,  CheckBox4, ComboBox4, Edit1,     Button11,  Button12
    };
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    connect(Button11, &QPushButton::clicked, this, &TForm3::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TForm3::Button12Click);
    connect(Button13, &QPushButton::clicked, this, &TForm3::Button13Click);
    connect(Button25, &QPushButton::clicked, this, &TForm3::Button25Click);
    connect(Button26, &QPushButton::clicked, this, &TForm3::Button26Click);
    connect(Button27, &QPushButton::clicked, this, &TForm3::Button27Click);
    connect(Button14, &QPushButton::clicked, this, &TForm3::Button14Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm3::CheckBox5Click);
    connect(ComboBox4, &QComboBox::activated, this, &TForm3::ComboBox4Select);
    for (QCheckBox *box : { CheckBox1, CheckBox2, CheckBox3 })
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { styleBoxToggled(box, on); });
    Edit1->installEventFilter(this);

    // Opening never enables the settings-file row; only CheckBox5 does.
    Edit54->setEnabled(false);
    Button27->setEnabled(false);
    return tab;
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

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyRelease)
        Edit1KeyUp();
    return QDialog::eventFilter(watched, event);
}

QString TForm3::readMain(const char *section, const char *key, const QString &def) const
{
    return MainSettingsIni ? MainSettingsIni->readString(section, key, def) : def;
}

void TForm3::FormShow()
{
    m_open = true;
    RuntimeSettings &s = runtimeSettings();

    // Where the main settings file is, from the locator.
    FileSettingIni =
        std::make_unique<IniStore>(Platform::inProgramFolder(StartupSettings::LocatorFileName));
    Edit54->setText(FileSettingIni->readString(
        "file", "filedir", Platform::inProgramFolder(StartupSettings::MainFileName)));

    // A folder is no settings file: the window then works on no store, so nothing is
    // written into a folder's path and Save says the settings were not stored.
    const bool folder = QFileInfo(Edit54->text()).isDir();
    if (folder)
        showMessage(this, QStringLiteral("Не доступен файл настроек, проверьте доступ к файлу!"),
                    windowTitle());
    s.SettingsFilePath = Edit54->text();
    MainSettingsIni = folder ? nullptr : std::make_unique<IniStore>(s.SettingsFilePath);
    const QString settingsFolder = StartupSettings::settingsFolder(s);
    ScheduleIni = std::make_unique<IniStore>(settingsFolder + QDir::separator()
                                             + StartupSettings::ScheduleFileName);
    CalendarIni = std::make_unique<IniStore>(settingsFolder + QDir::separator() + CalendarFileName);

    // The fields from the main settings file.
    loadFields(Reload::Opening);
    CheckBox4->setChecked(MainSettingsIni ? MainSettingsIni->readBool("weather", "read", true)
                                          : true);
    CheckBox6->setChecked(MainSettingsIni ? MainSettingsIni->readBool("Schedule", "View", true)
                                          : true);

    // A timing that is not a whole number keeps its running value; every field is still
    // filled, and the operator learns which field holds it.
    QList<const char *> wrong;
    if (MainSettingsIni)
        wrong = refreshOnOpening(*MainSettingsIni, s).wrongTimings;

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

    // The other tabs fill themselves from the stores just opened.
    emit tabsOpening();
    PageControl1->setCurrentWidget(TabSheet1);
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TForm3::loadFields(Reload reload)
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
        f.field->setText(readMain(f.section, f.key, f.def));
        // Long values (a path, a caption) are shown from their start.
        f.field->setCursorPosition(0);
    }
    ComboBox1->setEditText(readMain("style", "styletest", ReadError));
    ComboBox2->setEditText(readMain("font", "style", ReadError));

    // Only exactly "true" ticks a box; each box that changes updates the style set.
    auto isTrue = [this](const char *key) {
        return readMain("Check", key, QStringLiteral("false")) == QLatin1String("true");
    };
    CheckBox1->setChecked(isTrue("fsBold"));
    CheckBox2->setChecked(isTrue("fsItalic"));
    CheckBox3->setChecked(isTrue("fsUnderline"));
}

void TForm3::styleBoxToggled(QCheckBox *box, bool checked)
{
    bool &member = box == CheckBox1 ? StyleCheckSet.bold
        : box == CheckBox2          ? StyleCheckSet.italic
                                    : StyleCheckSet.underline;
    if (member == checked)
        return;
    member = checked;
    runtimeSettings().ButtonFontStyles = styleSetText(StyleCheckSet);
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

bool TForm3::writeMainSettings()
{
    if (!MainSettingsIni)
        return false;
    auto flag = [](const QCheckBox *box) {
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    };
    // One whole-file write: all 24 keys land together or none does.
    IniStore &ini = *MainSettingsIni;
    ini.beginBatch();
    ini.writeString("time", "image", Edit49->text());
    ini.writeString("time", "readsetting", Edit55->text());
    ini.writeString("time", "page", Edit51->text());
    ini.writeString("dir", "Dirimage", Edit24->text());
    ini.writeString("dir", "Dirvideo", Edit48->text());
    ini.writeString("file", "ScrollingText", Edit52->text());
    ini.writeString("file", "speedScrollingText", Edit53->text());
    ini.writeString("style", "styletest", ComboBox1->currentText());
    ini.writeString("font", "style", ComboBox2->currentText());
    ini.writeString("font", "size", Edit46->text());
    ini.writeString("font", "sizesite", Edit47->text());
    ini.writeString("Name", "ButtonSite", Edit2->text());
    ini.writeString("Name", "ButtonCalendar", Edit3->text());
    ini.writeString("Name", "ButtonPhoto", Edit4->text());
    ini.writeString("Name", "ButtonSchedule", Edit5->text());
    ini.writeString("Name", "ButtonVideo", Edit6->text());
    ini.writeString("weather", "sity", Edit1->text());
    ini.writeString("site", "site", Edit11->text());
    ini.writeString("Font", "StyleFont", runtimeSettings().ButtonFontStyles);
    ini.writeString("Check", "fsBold", flag(CheckBox1));
    ini.writeString("Check", "fsItalic", flag(CheckBox2));
    ini.writeString("Check", "fsUnderline", flag(CheckBox3));
    ini.writeBool("weather", "read", CheckBox4->isChecked());
    ini.writeBool("Schedule", "View", CheckBox6->isChecked());
    return ini.commitBatch();
}

void TForm3::Button11Click()
{
    // No settings file to write to (its location names a folder).
    if (!MainSettingsIni) {
        showMessage(this, notStoredMessage(), windowTitle());
        return;
    }
    // Every number is checked before anything is written or applied.
    if (!numberFieldsValid())
        return;
    // The fields reach the file first, in one whole write.
    if (!writeMainSettings()) {
        showMessage(this, notStoredMessage(), windowTitle());
        return;
    }
    applyToMainScreen();
    changePassword();
}

void TForm3::applyToMainScreen()
{
    RuntimeSettings &s = runtimeSettings();
    // The running settings and the re-read interval.
    refreshOnSave(*MainSettingsIni, s);
    if (Form1)
        TForm1::setTimerInterval(Form1->Timer9, s.RereadInterval);
    // The schedule screen builds its groups anew at its next showing.
    if (MyRaspisanie)
        MyRaspisanie->GroupCount = 0;
    // Captions, fonts and styles of the buttons.
    if (Form1)
        Form1->applySavedButtons(
            { StyleCheckSet.bold, StyleCheckSet.italic, StyleCheckSet.underline, false });
    // A scrolling-text file that has gone keeps the line as it is; the rest goes on.
    const std::optional<QString> text = StartupSettings::readScrollingText(s.ScrollingTextFile);
    if (text) {
        s.ScrollingTextContent = *text;
        if (Form1)
            Form1->restartScrollingText(s.ScrollingTextContent, s.ScrollingTextSpeed);
    } else {
        showMessage(this,
                    QStringLiteral("Не удается прочитать файл бегущей строки «%1». "
                                   "Бегущая строка не изменена, остальные настройки сохранены.")
                        .arg(s.ScrollingTextFile),
                    windowTitle());
    }
    // The strip's own list, pictures only.
    if (Form1)
        Form1->setPhotoFolder(s.PhotoFolder);
    // The theme named in the file.
    refreshStyleName(*MainSettingsIni, s);
}

void TForm3::changePassword()
{
    RuntimeSettings &s = runtimeSettings();
    // A new password needs the current one.
    if (!Edit22->text().isEmpty() && !Edit23->text().isEmpty()) {
        if (!PasswordCheck::matches(Edit22->text(), s.AccessPassword)) {
            Edit22->setText(QStringLiteral("Неверный пароль"));
            return;
        }
        const QString hashed = PasswordCheck::hash(Edit23->text());
        if (hashed.isEmpty() || !FileSettingIni->writeString("passwd", "passwd", hashed)) {
            showMessage(
                this,
                QStringLiteral("Пароль не изменен: файл filesetting.ini недоступен для записи!"),
                windowTitle());
            return;
        }
        s.AccessPassword = hashed;
        Edit22->clear();
        Edit23->clear();
    }
    // A password left in plain by an older file is stored hashed.
    const QString stored = FileSettingIni->readString("passwd", "passwd", QString());
    if (FileSettingIni->valueExists("passwd", "passwd") && !PasswordCheck::isHashed(stored)) {
        const QString hashed = PasswordCheck::hash(stored);
        if (!hashed.isEmpty() && FileSettingIni->writeString("passwd", "passwd", hashed))
            s.AccessPassword = hashed;
    }
}

void TForm3::Button12Click()
{
    loadFields(Reload::Close);
    close();
}

QString TForm3::pickFolder(const QString &title)
{
    QFileDialog dialog(this, title);
    dialog.setObjectName(QStringLiteral("FolderPicker"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TForm3::Button13Click()
{
    const QString folder = pickFolder(QStringLiteral("Выбор каталога с фото"));
    if (!folder.isEmpty())
        Edit24->setText(QDir::toNativeSeparators(folder) + QDir::separator());
}

void TForm3::Button25Click()
{
    const QString folder = pickFolder(QStringLiteral("Выбор каталога с видео"));
    if (!folder.isEmpty())
        Edit48->setText(QDir::toNativeSeparators(folder) + QDir::separator());
}

void TForm3::Button26Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FilePicker"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.txt"));
    dialog.selectFile(Edit52->text());
    if (showModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit52->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));

    const std::optional<QString> text = StartupSettings::readScrollingText(Edit52->text());
    if (!text) {
        showMessage(this, QStringLiteral("Не удается прочитать файл «%1».").arg(Edit52->text()),
                    windowTitle());
        return;
    }
    const int count = int(text->size());
    Label30->setText(QString::number(count) + QStringLiteral(" символов"));
    if (count > MaxScrollingCharacters)
        showMessage(this,
                    QStringLiteral("Файл содержит более 1489 символов, удалите лишние символы в "
                                   "файле бегущей строки"),
                    windowTitle());
}

void TForm3::Button27Click()
{
    QFileDialog dialog(this, QStringLiteral("Укажите файл настроек"));
    dialog.setObjectName(QStringLiteral("FilePicker"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("vitrina (*.ini)"));
    dialog.selectFile(Edit54->text());
    if (showModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit54->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    runtimeSettings().SettingsFilePath = Edit54->text();
    if (!FileSettingIni || !FileSettingIni->writeString("file", "filedir", Edit54->text())) {
        showMessage(this,
                    QStringLiteral("Расположение файла настроек не сохранено: файл "
                                   "filesetting.ini недоступен для записи!"),
                    windowTitle());
        return;
    }
    showMessage(this,
                QStringLiteral("Для применения настроек сохраните\nи перезапустите программу!!!"),
                windowTitle());
}

void TForm3::Button14Click()
{
    const QString name = ComboBox1->currentText();
    {
        IniStore main(runtimeSettings().SettingsFilePath);
        main.writeString("style", "styletest", name);
    }
    if (name.isEmpty())
        return;
    if (!Themes::apply(name)) {
        showMessage(
            this,
            QStringLiteral("Стиль оформления «%1» не найден, оформление не изменено.").arg(name),
            windowTitle());
        return;
    }
    if (Form1)
        Form1->applyThemeColors();
}

void TForm3::CheckBox5Click()
{
    Edit54->setEnabled(CheckBox5->isChecked());
    Button27->setEnabled(CheckBox5->isChecked());
}

void TForm3::ComboBox4Select(int index)
{
    if (index >= 0 && index < cityTable().size())
        Edit1->setText(QString::fromUtf8(cityTable().at(index).code));
}

void TForm3::Edit1KeyUp()
{
    if (MainSettingsIni)
        MainSettingsIni->writeString("weather", "sity", Edit1->text());
    const int index = cityIndex(Edit1->text());
    if (index >= 0)
        ComboBox4->setCurrentIndex(index);
}
