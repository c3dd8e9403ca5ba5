/*
 * Builds the calendar editor's controls for either of its two variants from one routine. A
 * constant table per variant supplies positions, sizes, object names and some captions, and a few
 * tests of the variant cover the rest, such as tooltips and the picture path field. Signals are
 * connected here too, chosen so that filling most controls from code does not look like an
 * operator's action. The colour pickers carry their value as item data, which the helpers at the
 * end look up and extend. No file is read at this stage; that waits for open().
 */
#include "calendareditor.h"

#include "calendareditor_p.h"
#include "components/entrytile.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CalendarWriter;
using namespace CalendarEditorParts;

namespace {

// Shared by the colour pickers and the font name box; the size field has its own height of 21.
constexpr int PickerHeight = 22;

// Designated initialisers must follow the member order of Layout, so a new member goes to the same
// place in both tables. The empty pictureField matches the variant for which no such control is
// created.
const Layout WindowLayout {
    .dateName = "DateEdit1",
    .date = { 8, 16, 166, 21 },
    .list = { 8, 56, 169, 329 },
    .add = { 192, 56, 82, 41 },
    .del = { 192, 103, 82, 41 },
    .saveName = "SpeedButton4",
    .save = { 192, 150, 82, 43 },
    .fileButtonName = "SpeedButton6",
    .fileButton = { 192, 203, 82, 39 },
    .picture = { 192, 253, 82, 42 },
    .text = { 288, 5, 330, 200 },
    .fileFieldName = "Edit2",
    .fileField = { 288, 211, 330, 21 },
    .pictureField = {},
    .tile = { 288, 238, 330, 200 },
    .pickerLeft = 671,
    .pickerTop = 8,
    .pickerBottom = 160,
    .fontName = "ComboBox1",
    .fontLabel = "Шрифт",
    .fontTop = 188,
    .sizeName = "Edit1",
    .sizeTop = 216,
    .cellLeft = 671,
    .cellTops = { 262, 290, 318 },
    .dayOffLeft = 8,
    .dayOffTops = { 400, 423 },
    .saveLookName = "Button3",
    .saveLook = { 672, 370, 145, 38 },
    .pickerWidth = 110,
};

// Same spacing of the upper pickers as in the other table, as 170 - 18 and 160 - 8 are both 152.
const Layout TabLayout {
    .dateName = "DateTimePicker1",
    .date = { 3, 18, 121, 21 },
    .list = { 3, 45, 110, 407 },
    .add = { 130, 64, 89, 41 },
    .del = { 130, 111, 89, 41 },
    .saveName = "SpeedButton3",
    .save = { 130, 158, 89, 41 },
    .fileButtonName = "SpeedButton4",
    .fileButton = { 130, 205, 89, 41 },
    .picture = { 130, 252, 89, 41 },
    .text = { 240, 19, 330, 200 },
    .fileFieldName = "Edit134",
    .fileField = { 240, 225, 330, 21 },
    .pictureField = { 240, 252, 330, 21 },
    .tile = { 240, 274, 330, 200 },
    .pickerLeft = 592,
    .pickerTop = 18,
    .pickerBottom = 170,
    .fontName = "ComboBox3",
    .fontLabel = "Тип шрифта",
    .fontTop = 198,
    .sizeName = "Edit135",
    .sizeTop = 225,
    .cellLeft = 593,
    .cellTops = { 271, 299, 327 },
    .dayOffLeft = 592,
    .dayOffTops = { 355, 378 },
    .saveLookName = "SpeedButton7",
    .saveLook = { 593, 428, 145, 46 },
    .pickerWidth = 145,
};

// Indexed like ColorBox. The last three belong to the event cells and must stay at 7, 8 and 9, the
// values of CellPickerOutput, CellPickerHoliday and CellPickerEvent.
const char *const ColourLabels[ColourCount] = {
    "Цвет рамки при нажатии",
    "Цвет фона при нажатии",
    "Цвет текста при нажатии",
    "Цвет рамки",
    "Цвет фона изображения",
    "Цвет текста при наведении",
    "Цвет текста",
    "Выходной",
    "Праздник",
    "Событие",
};

} // namespace

// Stored colour values go through Calendar::colourToArgb() and are not given to QColor directly.
QColor CalendarEditorParts::shown(quint32 value)
{
    return QColor::fromRgba(Calendar::colourToArgb(value));
}

QIcon CalendarEditorParts::swatch(quint32 value)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(shown(value));
    // A one-pixel outline reaches one pixel past the given size, so 15 by 15 covers pixels 0 to 15
    // of the 16 by 16 pixmap. With 16 the right and bottom edges would be cut off.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

const Layout &CalendarEditorParts::layoutOf(CalendarEditor::Variant variant)
{
    return variant == CalendarEditor::Variant::SettingsTab ? TabLayout : WindowLayout;
}

CalendarEditor::CalendarEditor(Variant variant, QWidget *parent)
    : QWidget(parent), m_variant(variant)
{
    createControls();
}

// Puts the text 6 pixels clear of the control and centres it vertically: a label 16 high beside a
// picker 22 high starts 3 pixels lower. The control needs its final geometry before this call and
// must be a child of the editor, since both use the same coordinates.
QLabel *CalendarEditor::label(const QString &text, QWidget *beside)
{
    auto *l = new QLabel(text, this);
    l->adjustSize();
    l->move(beside->geometry().right() + 6,
            beside->geometry().top() + (beside->height() - l->height()) / 2);
    return l;
}

void CalendarEditor::createControls()
{
    const bool tab = m_variant == Variant::SettingsTab;
    const Layout &g = layoutOf(m_variant);
    auto button = [this](const char *name, const QString &text, const QRect &r) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        // Push buttons in a dialog are auto-default, so without this Enter in a field could press
        // one of them.
        b->setAutoDefault(false);
        return b;
    };

    dateField = new QDateEdit(this);
    dateField->setObjectName(QLatin1String(g.dateName));
    dateField->setGeometry(g.date);
    dateField->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Must come before the calendarWidget() calls below, which give null while the pop-up is off.
    dateField->setCalendarPopup(true);
    // A pop-up shows no caption: the title is its tooltip and its accessible name too.
    dateField->calendarWidget()->setWindowTitle(QStringLiteral("Выберите дату"));
    dateField->calendarWidget()->setToolTip(QStringLiteral("Выберите дату"));
    dateField->calendarWidget()->setAccessibleName(QStringLiteral("Выберите дату"));
    if (tab) {
        dateField->setToolTip(
            QStringLiteral("Выберите дату для события, \nпраздника или выходного дня."));
        // The tab keeps its date between showings; this is the first one.
        dateField->setDate(QDate(2017, 2, 3));
    }

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(g.list);
    // A row change covers keyboard moves, and a click covers the row that is already current, for
    // which no change is emitted. A click on a new row can therefore run the handler twice. Code
    // that changes the list without wanting a load has to block the signals.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });

    SpeedButton1 = button("SpeedButton1", QStringLiteral("Добавить"), g.add);
    SpeedButton1->setToolTip(tab ? QStringLiteral("Добавляет новое событие")
                                 : QStringLiteral("Добавляет дату в конец списка"));
    // This button has no clicked connection: eventFilter() catches the mouse release and opens the
    // menu from there.
    SpeedButton1->installEventFilter(this);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Удалить"), g.del);
    SpeedButton2->setToolTip(tab ? QStringLiteral("Удаляет выбранное в списке событие")
                                 : QStringLiteral("Удаляет выбранную дату"));
    connect(SpeedButton2, &QPushButton::clicked, this, &CalendarEditor::deleteClick);
    // A line break between the words; the carriage return of the old captions shows nothing.
    saveEntryButton = button(g.saveName, QStringLiteral("Сохранить\nизменения"), g.save);
    if (tab)
        saveEntryButton->setToolTip(
            QStringLiteral("Сохраняет изменения в текущем,\n выбранном событии."));
    connect(saveEntryButton, &QPushButton::clicked, this, &CalendarEditor::saveEntryClick);
    fileButton = button(g.fileButtonName, QStringLiteral("Файл доп.\nинформации"), g.fileButton);
    if (tab)
        fileButton->setToolTip(QStringLiteral(
            "Позволяет добавить файл с дополнительной \nинформацией к текущему событию."));
    connect(fileButton, &QPushButton::clicked, this, &CalendarEditor::fileClick);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("Картинка"), g.picture);
    if (tab)
        SpeedButton5->setToolTip(QStringLiteral("Добавляет фоновую картинку\nк текущему событию."));
    connect(SpeedButton5, &QPushButton::clicked, this, &CalendarEditor::pictureClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Myholiday = PopupMenu1->addAction(QStringLiteral("Праздник"));
    Myholiday->setObjectName(QStringLiteral("Myholiday"));
    Myevent = PopupMenu1->addAction(QStringLiteral("Событие"));
    Myevent->setObjectName(QStringLiteral("Myevent"));
    Myoutput = PopupMenu1->addAction(QStringLiteral("Выходной"));
    Myoutput->setObjectName(QStringLiteral("Myoutput"));
    connect(Myholiday, &QAction::triggered, this,
            [this] { kindChosen(CalendarEntryKind::Holiday); });
    connect(Myevent, &QAction::triggered, this, [this] { kindChosen(CalendarEntryKind::Event); });
    connect(Myoutput, &QAction::triggered, this, [this] { kindChosen(CalendarEntryKind::DayOff); });

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(g.text);
    QFont textFont(QStringLiteral("Times New Roman"));
    textFont.setPixelSize(19);
    RichEdit1->setFont(textFont);
    {
        QPalette p = RichEdit1->palette();
        // The text area takes the button colour as its background instead of the usual base
        // colour.
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        // The tab writes in the window colour, the window in the window-text colour.
        p.setColor(QPalette::Text, palette().color(tab ? QPalette::Base : QPalette::Text));
        RichEdit1->setPalette(p);
    }
    RichEdit1->installEventFilter(this);

    fileField = new QLineEdit(this);
    fileField->setObjectName(QLatin1String(g.fileFieldName));
    fileField->setGeometry(g.fileField);
    // Stays null in the other variant, so code that uses pictureField tests it first;
    // pictureForWrite() also chooses its source by that test.
    if (tab) {
        pictureField = new QLineEdit(this);
        pictureField->setObjectName(QStringLiteral("Edit136"));
        pictureField->setGeometry(g.pictureField);
    }

    AdvMetroTile1 = new EntryTile(this);
    AdvMetroTile1->setObjectName(QStringLiteral("AdvMetroTile1"));
    AdvMetroTile1->setGeometry(g.tile);
    connect(AdvMetroTile1, &EntryTile::clicked, this, &CalendarEditor::AdvMetroTile1Click);

    const QStringList names = Calendar::pickerColourNames();
    for (int i = 0; i < ColourCount; ++i) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("ColorBox%1").arg(i + 1));
        box->setMaxVisibleItems(20);
        for (const QString &name : names) {
            // The result is dereferenced unchecked, so each name from pickerColourNames() must be
            // one that colourFromText() can read. The value becomes the item's data, by which
            // setPicker() finds it and pickerColour() reads it.
            const quint32 value = *Calendar::colourFromText(name);
            box->addItem(swatch(value), name, value);
        }
        // Spreads the first seven pickers evenly and takes the last three from cellTops. With top
        // 8 and bottom 160, i = 1 gives 8 + 152 * 1 / 6 = 33 and i = 6 gives exactly 160. Dividing
        // before multiplying would put the last one at 158.
        const int top =
            i < 7 ? g.pickerTop + (g.pickerBottom - g.pickerTop) * i / 6 : g.cellTops[i - 7];
        box->setGeometry(i < 7 ? g.pickerLeft : g.cellLeft, top, g.pickerWidth, PickerHeight);
        label(QString::fromUtf8(ColourLabels[i]), box);
        // activated is emitted for the operator's choice but not by setCurrentIndex(), so fill()
        // can set the pickers without running colourChange().
        connect(box, &QComboBox::activated, this, [this, i] { colourChange(i); });
        ColorBox[i] = box;
    }
    auto *cellsLabel = new QLabel(QStringLiteral("Цвета ячеек событий"), this);
    cellsLabel->adjustSize();
    // The heading sits 2 pixels above the first cell picker, so its height must be settled by
    // adjustSize() first.
    cellsLabel->move(g.cellLeft, g.cellTops[0] - cellsLabel->height() - 2);

    fontNameBox = new QComboBox(this);
    fontNameBox->setObjectName(QLatin1String(g.fontName));
    fontNameBox->setEditable(true);
    fontNameBox->addItems(QFontDatabase::families());
    fontNameBox->setGeometry(g.pickerLeft, g.fontTop, g.pickerWidth, PickerHeight);
    label(QString::fromUtf8(g.fontLabel), fontNameBox);
    // Connected after the families are added, because filling an empty box selects its first item
    // and would run the handler during construction. This signal also follows changes made from
    // code, so fill() blocks it.
    connect(fontNameBox, &QComboBox::currentTextChanged, this, &CalendarEditor::fontNameChange);

    fontSizeField = new QLineEdit(this);
    fontSizeField->setObjectName(QLatin1String(g.sizeName));
    fontSizeField->setGeometry(g.pickerLeft, g.sizeTop, g.pickerWidth, 21);
    label(QStringLiteral("Размер шрифта"), fontSizeField);
    // Lets eventFilter() call fontSizeEnter() when the field gets the focus.
    fontSizeField->installEventFilter(this);

    CheckBox12 = new QCheckBox(QStringLiteral("Суббота выходной день"), this);
    CheckBox12->setObjectName(QStringLiteral("CheckBox12"));
    CheckBox12->adjustSize();
    CheckBox12->move(g.dayOffLeft, g.dayOffTops[0]);
    CheckBox22 = new QCheckBox(QStringLiteral("Воскресенье выходной день"), this);
    CheckBox22->setObjectName(QStringLiteral("CheckBox22"));
    CheckBox22->adjustSize();
    CheckBox22->move(g.dayOffLeft, g.dayOffTops[1]);
    // clicked, unlike toggled, is not emitted by setChecked(), so loading the stored state does
    // not run dayOffClick().
    connect(CheckBox12, &QCheckBox::clicked, this, [this] { dayOffClick(CheckBox12); });
    connect(CheckBox22, &QCheckBox::clicked, this, [this] { dayOffClick(CheckBox22); });

    saveLookButton = button(g.saveLookName, QStringLiteral("Сохранить"), g.saveLook);
    if (!tab)
        saveLookButton->installEventFilter(this);
    connect(saveLookButton, &QPushButton::clicked, this, &CalendarEditor::saveLookClick);

    // There is no entry to save yet; selecting one, typing in the text or choosing a file turns it
    // on.
    saveEntryButton->setEnabled(false);
}

// With no current item the data is invalid and the result is 0.
quint32 CalendarEditor::pickerColour(const QComboBox *box)
{
    return box->currentData().toUInt();
}

// Selects the item that holds the value, adding one if there is none. An added item stays in the
// box, so the same colour is found by its data the next time and is not added twice.
void CalendarEditor::setPicker(QComboBox *box, quint32 value)
{
    int index = box->findData(value);
    if (index < 0) {
        // A colour without a name (a "$" value) gets an item of its own.
        box->addItem(swatch(value), Calendar::colourToText(value), value);
        // addItem() appends, so the new item is the last one.
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}
