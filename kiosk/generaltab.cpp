// The settings window's general tab: its controls and their layout, and the operations
// that belong to the tab alone (pickers, style, city, the settings file's location).

#include "Unit1.h"
#include "Unit3.h"
#include "Unit3_p.h"
#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/themes.h"
#include "model/platform.h"
#include "model/runtimesettings.h"
#include "model/startupsettings.h"
#include "windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace GeneralSettings;
using SettingsWindow::notAnsweredMessage;
using SettingsWindow::RowHeight;

// Small factory lambdas make each control as a child of the tab and give it its object name; the
// form's members keep the pointers for the handlers below. The controls are then sorted into group
// boxes, the boxes into three columns, and the signals are connected last, so nothing done while
// building runs a handler. The tab is returned without a parent: the caller has to put it into a
// widget that will own it.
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
    // Builds on edit, so number fields share its height and length limit. No validator is set: the
    // field accepts any text, and whoever reads it has to check that it is a number.
    auto number = [&](const char *name) {
        QLineEdit *e = edit(name);
        e->setFixedWidth(70);
        return e;
    };
    auto button = [tab](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, tab);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(RowHeight);
        // Inside a QDialog push buttons are auto-default, and Enter in a line edit would then
        // click one of them. Switching it off keeps Enter from starting a save or opening a
        // picker.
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
        // Text typed into an editable combo box and confirmed with Enter is not added to its list;
        // it can still be read through currentText(), as Button14Click does.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto label = [tab](const QString &text) { return new QLabel(text, tab); };
    // Returns the box together with its grid, since callers fill the grid and later place the box
    // in a column. Controls are created as children of the tab; adding them to the grid makes the
    // box their parent.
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
    // Both fields hide what is typed; 42 is the character code of the asterisk, shown in place of
    // the style's own password character.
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
    // Editable, so a style can be typed as well as chosen; a name that cannot be applied is
    // reported by Button14Click.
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
    // One row per timing: caption, field, unit. The order here is the order on screen, and a new
    // timing needs its field created above, a row here and a place in the tab order below.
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
    // Empty until Button26Click has read a scrolling text file and writes its character count
    // here.
    Label30 = new QLabel(tab);
    Label30->setObjectName(QStringLiteral("Label30"));
    CheckBox5 = check("CheckBox5", QString());
    Edit54 = edit("Edit54");
    Button27 = button("Button27", QStringLiteral("Обзор"));
    // The user cannot type into these paths; they change through the picker buttons beside them or
    // when code calls setText.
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
    // Column 0 of this grid holds nothing but this box, which is why the captions and fields start
    // at column 1. It has no caption of its own; it unlocks the row it stands in.
    filesGrid->addWidget(CheckBox5, 7, 0);
    filesGrid->addWidget(Edit54, 7, 1);
    filesGrid->addWidget(Button27, 7, 2);
    filesGrid->setColumnStretch(1, 1);

    auto [weather, weatherGrid] = group(QString());
    CheckBox4 = check("CheckBox4", QStringLiteral("Отображать прогноз погоды"));
    // Its caption stands left of the box.
    CheckBox4->setLayoutDirection(Qt::RightToLeft);
    // Not editable, because ComboBox4Select works by index: each entry has to stand at the same
    // position as its city in cityTable(). A code can be typed into Edit1 instead.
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
    // Stacks the given boxes in a new column. The stretch at the end takes up spare height, so the
    // boxes stay at the top at their natural height, and the equal stretch factor of 1 shares the
    // width evenly among the columns.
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
    // Links each control to the one before it. The pairs have to be set from first to last, as
    // each call places its second widget directly after its first. Edit24, Edit48 and Edit52 are
    // not in the list, so a control added to the tab needs an entry here to get its place.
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
    // activated is emitted only when the user picks an entry, not by setCurrentIndex. Edit1KeyUp
    // relies on this: it moves the selection to match a typed code without ComboBox4Select writing
    // into Edit1 in return.
    connect(ComboBox4, &QComboBox::activated, this, &TForm3::ComboBox4Select);
    // toggled also fires when code changes a box with setChecked, so styleBoxToggled has to cope
    // with calls that no click caused.
    for (QCheckBox *box : { CheckBox1, CheckBox2, CheckBox3 })
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { styleBoxToggled(box, on); });
    // Leads to Edit1KeyUp through eventFilter. Key releases are watched rather than text changes,
    // so the setText in ComboBox4Select does not start a write.
    Edit1->installEventFilter(this);

    // Opening never enables the settings-file row; only CheckBox5 does.
    Edit54->setEnabled(false);
    Button27->setEnabled(false);
    return tab;
}

// Watches Edit1 for key releases. By then the line edit has handled the key press, so its text
// already holds the new character. The event is passed on to the base class and not swallowed
// here.
bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyRelease)
        Edit1KeyUp();
    return QDialog::eventFilter(watched, event);
}

// Keeps StyleCheckSet and the button font styles in runtimeSettings() in step with the three
// boxes. Any box other than CheckBox1 and CheckBox2 counts as underline, so a fourth style needs
// its own branch here.
void TForm3::styleBoxToggled(QCheckBox *box, bool checked)
{
    bool &member = box == CheckBox1 ? StyleCheckSet.bold
        : box == CheckBox2          ? StyleCheckSet.italic
                                    : StyleCheckSet.underline;
    // A box set to the value StyleCheckSet already holds changes nothing, so showing the current
    // styles in the boxes does not rewrite the setting.
    if (member == checked)
        return;
    member = checked;
    // The text is rebuilt from the whole set, not from the one box: with italic already on,
    // ticking bold stores both.
    runtimeSettings().ButtonFontStyles = styleSetText(StyleCheckSet);
}

// Asks for one folder, beginning at start. value(0) yields an empty string when the returned list
// is empty, so callers need only test isEmpty() to keep the old path.
QString TForm3::pickFolder(const QString &title, const QString &start)
{
    return pickPaths(this,
                     { title, QStringLiteral("FolderPicker"), QFileDialog::Directory, {}, start })
        .value(0);
}

void TForm3::Button13Click()
{
    const QString folder = pickFolder(QStringLiteral("Выбор каталога с фото"), Edit24->text());
    // The stored path ends in a separator: /data/photo becomes /data/photo/. Button25Click does
    // the same for the video folder, so code that uses either field can append a file name
    // directly.
    if (!folder.isEmpty())
        Edit24->setText(QDir::toNativeSeparators(folder) + QDir::separator());
}

void TForm3::Button25Click()
{
    const QString folder = pickFolder(QStringLiteral("Выбор каталога с видео"), Edit48->text());
    if (!folder.isEmpty())
        Edit48->setText(QDir::toNativeSeparators(folder) + QDir::separator());
}

// Picks the scrolling text file, then reads it to show its length. The reading also happens when
// nothing was picked: the file already in the field is counted again, which picks up edits made to
// it since.
void TForm3::Button26Click()
{
    const QString picked =
        pickPaths(this,
                  { QString(), QStringLiteral("FilePicker"), QFileDialog::ExistingFile,
                    QStringLiteral("*.txt"), Edit52->text() })
            .value(0);
    if (!picked.isEmpty())
        Edit52->setText(QDir::toNativeSeparators(picked));

    const QString file = Edit52->text();
    // The path is copied into the lambda, so the read does not touch the field wherever it runs.
    // The result is nested: the outer optional is empty when no answer came, the inner one when
    // the file could not be read.
    const auto read = awaitRead<std::optional<QString>>(QStringLiteral("text:") + file, [file] {
        return StartupSettings::readScrollingText(file);
    });
    // Both kinds of failure become one empty value here, as the user gets the same message for
    // either.
    const std::optional<QString> text = read ? *read : std::nullopt;
    if (!text) {
        showMessage(this, QStringLiteral("Не удается прочитать файл «%1».").arg(Edit52->text()),
                    windowTitle());
        return;
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    const int count = int(text->size());
    Label30->setText(QString::number(count) + QStringLiteral(" символов"));
    // This only warns; the file stays chosen. The 1489 in the message is written out as text and
    // has to be changed together with MaxScrollingCharacters.
    if (count > MaxScrollingCharacters)
        showMessage(this,
                    QStringLiteral("Файл содержит более 1489 символов, удалите лишние символы в "
                                   "файле бегущей строки"),
                    windowTitle());
}

// Records where the settings file lies, in a small locator file in the program's folder. AnyFile
// lets the user name a file that does not exist yet. If nothing is picked, the path already in
// Edit54 is recorded again.
void TForm3::Button27Click()
{
    const QString picked =
        pickPaths(this,
                  { QStringLiteral("Укажите файл настроек"), QStringLiteral("FilePicker"),
                    QFileDialog::AnyFile, QStringLiteral("vitrina (*.ini)"), Edit54->text() })
            .value(0);
    if (!picked.isEmpty())
        Edit54->setText(QDir::toNativeSeparators(picked));
    // Button14Click takes its path from here and so writes to the new file from now on, while
    // Edit1KeyUp takes its path from MainSettingsIni.
    runtimeSettings().SettingsFilePath = Edit54->text();
    const QString locator = Platform::inProgramFolder(StartupSettings::LocatorFileName);
    // The field's text is read while the lambda is being made, so the write itself works on a copy
    // and never reaches for the widget.
    const auto written = awaitWrite<bool>(locator, [locator, path = Edit54->text()] {
        return IniStore(locator).writeString("file", "filedir", path);
    });
    // The first test guards the second: an empty optional means that no answer came and must not
    // be dereferenced, while a contained false means that the file refused the write. Each case
    // gets its own message.
    if (!written || !*written) {
        showMessage(this,
                    !written ? notAnsweredMessage(locator)
                             : QStringLiteral("Расположение файла настроек не сохранено: файл "
                                              "filesetting.ini недоступен для записи!"),
                    windowTitle());
        return;
    }
    showMessage(this,
                QStringLiteral("Для применения настроек сохраните\nи перезапустите программу!!!"),
                windowTitle());
}

// Stores the style's name in the settings file first, then tries it on the running program. An
// empty name is stored too, but leaves the present look alone.
void TForm3::Button14Click()
{
    const QString name = ComboBox1->currentText();
    const QString path = runtimeSettings().SettingsFilePath;
    const auto written = awaitWrite<bool>(
        path, [path, name] { return IniStore(path).writeString("style", "styletest", name); });
    if (!written)
        showMessage(this, notAnsweredMessage(path), windowTitle());
    if (name.isEmpty())
        return;
    if (!Themes::apply(name)) {
        showMessage(
            this,
            QStringLiteral("Стиль оформления «%1» не найден, оформление не изменено.").arg(name),
            windowTitle());
        return;
    }
    // Reached only after the style was applied. The main window may not exist, hence the test
    // before its colours are refreshed.
    if (Form1)
        Form1->applyThemeColors();
}

// Also decides whether the settings file's location can be changed at all. toggled fires only on a
// change, which is why createGeneralTab sets the disabled starting state itself.
void TForm3::CheckBox5Click()
{
    Edit54->setEnabled(CheckBox5->isChecked());
    Button27->setEnabled(CheckBox5->isChecked());
}

// Puts the chosen city's code into Edit1. The bounds test covers both -1, which Qt uses for no
// selection, and a list longer than the table.
void TForm3::ComboBox4Select(int index)
{
    if (index >= 0 && index < cityTable().size())
        Edit1->setText(QString::fromUtf8(cityTable().at(index).code));
}

// Stores the typed city code and moves the list to the matching city. Without MainSettingsIni the
// writing is skipped, but the list still follows the field.
void TForm3::Edit1KeyUp()
{
    // Written at every key release, in order, without holding the typing; the operator
    // hears once per opening when the file does not take it.
    if (MainSettingsIni) {
        const QString path = MainSettingsIni->path();
        // Typing 123 slowly queues 1, 12 and 123; because the writes keep their order, the file
        // ends with the full code. The code is copied when the request is made, so each write
        // stores the text as it was at that key release.
        WriteQueue::instance().request<bool>(
            path,
            [path, code = Edit1->text()] {
                return IniStore(path).writeString("weather", "sity", code);
            },
            this,
            [this, path](std::optional<bool> written) {
                if ((written && *written) || m_cityWarned)
                    return;
                // Set before the message is shown: answers to further writes may arrive while the
                // message is open, and they must find the flag already set.
                m_cityWarned = true;
                showMessage(this,
                            written ? QStringLiteral("Код города не сохранен: файл настроек "
                                                     "недоступен для записи!")
                                    : notAnsweredMessage(path),
                            windowTitle());
            });
    }
    // A negative index means that no city has this code, as with one typed halfway; the list then
    // keeps its last selection.
    const int index = cityIndex(Edit1->text());
    if (index >= 0)
        ComboBox4->setCurrentIndex(index);
}
