#include "calendareditor.h"

#include "BrowserChrom.h"
#include "MyCalendar.h"
#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "model/clock.h"
#include "model/platform.h"
#include "windows.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace CalendarWriter;

namespace {

constexpr int PickerHeight = 22;

QColor shown(quint32 value)
{
    return QColor::fromRgba(Calendar::colourToArgb(value));
}

QIcon swatch(quint32 value)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(shown(value));
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// Places and names of the two variants; the differences stop here.
struct Layout
{
    const char *dateName;
    QRect date;
    QRect list;
    QRect add;
    QRect del;
    const char *saveName;
    QRect save;
    const char *fileButtonName;
    QRect fileButton;
    QRect picture;
    QRect text;
    const char *fileFieldName;
    QRect fileField;
    QRect pictureField; // empty: none
    QRect tile;
    int pickerLeft;
    int pickerTop;
    int pickerBottom;
    const char *fontName;
    const char *fontLabel;
    int fontTop;
    const char *sizeName;
    int sizeTop;
    int cellLeft;
    std::array<int, 3> cellTops;
    int dayOffLeft;
    std::array<int, 2> dayOffTops;
    const char *saveLookName;
    QRect saveLook;
    int pickerWidth; // leaves room for the longest label inside the window
};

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

constexpr int CellPickerOutput = 7;
constexpr int CellPickerHoliday = 8;
constexpr int CellPickerEvent = 9;

} // namespace

CalendarEditor::CalendarEditor(Variant variant, QWidget *parent)
    : QWidget(parent), m_variant(variant)
{
    createControls();
}

CalendarEditor::~CalendarEditor() = default;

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
    const Layout &g = tab ? TabLayout : WindowLayout;
    auto button = [this](const char *name, const QString &text, const QRect &r) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        b->setAutoDefault(false);
        return b;
    };

    dateField = new QDateEdit(this);
    dateField->setObjectName(QLatin1String(g.dateName));
    dateField->setGeometry(g.date);
    dateField->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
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
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });

    SpeedButton1 = button("SpeedButton1", QStringLiteral("Добавить"), g.add);
    SpeedButton1->setToolTip(tab ? QStringLiteral("Добавляет новое событие")
                                 : QStringLiteral("Добавляет дату в конец списка"));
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
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        // The tab writes in the window colour, the window in the window-text colour.
        p.setColor(QPalette::Text, palette().color(tab ? QPalette::Base : QPalette::Text));
        RichEdit1->setPalette(p);
    }
    RichEdit1->installEventFilter(this);

    fileField = new QLineEdit(this);
    fileField->setObjectName(QLatin1String(g.fileFieldName));
    fileField->setGeometry(g.fileField);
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
            const quint32 value = *Calendar::colourFromText(name);
            box->addItem(swatch(value), name, value);
        }
        const int top =
            i < 7 ? g.pickerTop + (g.pickerBottom - g.pickerTop) * i / 6 : g.cellTops[i - 7];
        box->setGeometry(i < 7 ? g.pickerLeft : g.cellLeft, top, g.pickerWidth, PickerHeight);
        label(QString::fromUtf8(ColourLabels[i]), box);
        connect(box, &QComboBox::activated, this, [this, i] { colourChange(i); });
        ColorBox[i] = box;
    }
    auto *cellsLabel = new QLabel(QStringLiteral("Цвета ячеек событий"), this);
    cellsLabel->adjustSize();
    cellsLabel->move(g.cellLeft, g.cellTops[0] - cellsLabel->height() - 2);

    fontNameBox = new QComboBox(this);
    fontNameBox->setObjectName(QLatin1String(g.fontName));
    fontNameBox->setEditable(true);
    fontNameBox->addItems(QFontDatabase::families());
    fontNameBox->setGeometry(g.pickerLeft, g.fontTop, g.pickerWidth, PickerHeight);
    label(QString::fromUtf8(g.fontLabel), fontNameBox);
    connect(fontNameBox, &QComboBox::currentTextChanged, this, &CalendarEditor::fontNameChange);

    fontSizeField = new QLineEdit(this);
    fontSizeField->setObjectName(QLatin1String(g.sizeName));
    fontSizeField->setGeometry(g.pickerLeft, g.sizeTop, g.pickerWidth, 21);
    label(QStringLiteral("Размер шрифта"), fontSizeField);
    fontSizeField->installEventFilter(this);

    CheckBox12 = new QCheckBox(QStringLiteral("Суббота выходной день"), this);
    CheckBox12->setObjectName(QStringLiteral("CheckBox12"));
    CheckBox12->adjustSize();
    CheckBox12->move(g.dayOffLeft, g.dayOffTops[0]);
    CheckBox22 = new QCheckBox(QStringLiteral("Воскресенье выходной день"), this);
    CheckBox22->setObjectName(QStringLiteral("CheckBox22"));
    CheckBox22->adjustSize();
    CheckBox22->move(g.dayOffLeft, g.dayOffTops[1]);
    connect(CheckBox12, &QCheckBox::clicked, this, [this] { dayOffClick(CheckBox12); });
    connect(CheckBox22, &QCheckBox::clicked, this, [this] { dayOffClick(CheckBox22); });

    saveLookButton = button(g.saveLookName, QStringLiteral("Сохранить"), g.saveLook);
    if (!tab)
        saveLookButton->installEventFilter(this);
    connect(saveLookButton, &QPushButton::clicked, this, &CalendarEditor::saveLookClick);

    saveEntryButton->setEnabled(false);
}

quint32 CalendarEditor::pickerColour(const QComboBox *box)
{
    return box->currentData().toUInt();
}

void CalendarEditor::setPicker(QComboBox *box, quint32 value)
{
    int index = box->findData(value);
    if (index < 0) {
        // A colour without a name (a "$" value) gets an item of its own.
        box->addItem(swatch(value), Calendar::colourToText(value), value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void CalendarEditor::open(IniStore &file)
{
    m_file = &file;
    m_editor.setFile(&file);
    m_refusedSize.clear();

    {
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(entryKeys(file));
        ListBox1->setCurrentRow(-1);
    }
    if (m_variant == Variant::SettingsWindow)
        dateField->setDate(Clock::now().date());
    saveEntryButton->setEnabled(false);

    static const std::array<quint32, ColourCount> fallback {
        0x800000, 0xFFFF00, 0x000080, 0x000000, 0xFFFF00,
        0x000000, 0x000000, 0x0000FF, 0x0000FF, 0xFF0000,
    };
    const EditorLook look = EditorLook::read(file);
    for (int i = 0; i < ColourCount; ++i)
        setPicker(ColorBox[i], Calendar::colourFromText(look.colours[i]).value_or(fallback[i]));
    fontSizeField->setText(look.fontSize);
    {
        const QSignalBlocker block(fontNameBox);
        fontNameBox->setCurrentIndex(-1);
        fontNameBox->setEditText(look.fontName);
        fontNameBox->lineEdit()->setCursorPosition(0);
    }
    CheckBox12->setChecked(look.saturday);
    CheckBox22->setChecked(look.sunday);

    applyTileColours();
    fontNameChange();
    applyFontSize(false);
}

void CalendarEditor::close()
{
    if (!m_file)
        return;
    if (!m_editor.commitPending(fields()))
        tellWriteFailed();
    m_editor.setFile(nullptr);
    m_file = nullptr;
}

QString CalendarEditor::pictureForWrite() const
{
    return pictureField ? pictureField->text() : m_rememberedPicture;
}

EntryFields CalendarEditor::fields() const
{
    return { RichEdit1->toPlainText(), pictureForWrite(), fileField->text() };
}

int CalendarEditor::selectedRow() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? ListBox1->row(item) : -1;
}

void CalendarEditor::tellWriteFailed()
{
    showMessage(window(), writeFailedText(m_file ? m_file->path() : QString()));
}

void CalendarEditor::ListBox1Click()
{
    const int row = selectedRow();
    if (!m_file || row < 0)
        return;
    // What was typed for the entry added last goes to it before the fields change.
    if (!m_editor.commitPending(fields()))
        tellWriteFailed();

    const QString key = ListBox1->item(row)->text();
    fileField->clear();
    if (pictureField)
        pictureField->clear();
    RichEdit1->clear();

    const SelectedEntry entry = readEntry(*m_file, key);
    m_rememberedPicture = entry.image;
    fileField->setText(entry.file);
    if (pictureField)
        pictureField->setText(entry.hasImage ? entry.image : QString());

    if (!AdvMetroTile1->setPicture(Calendar::localPath(m_rememberedPicture.trimmed())))
        AdvMetroTile1->clearPicture();
    AdvMetroTile1->setText(entry.event);
    RichEdit1->setPlainText(Calendar::HtmlToPlainText(entry.event));
    saveEntryButton->setEnabled(true);
}

void CalendarEditor::SpeedButton1MouseUp()
{
    PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height())));
}

void CalendarEditor::kindChosen(CalendarEntryKind kind)
{
    if (!m_file)
        return;
    if (!m_editor.add(dateField->date(), kind, fields())) {
        tellWriteFailed();
        return;
    }
    // An existing date changes its kind in place; the list holds each date once.
    const QString key = m_editor.CurrentEntryKey();
    if (ListBox1->findItems(key, Qt::MatchFixedString).isEmpty()) {
        const QSignalBlocker block(ListBox1);
        ListBox1->addItem(key);
    }
    if (m_variant == Variant::SettingsWindow)
        m_rememberedPicture = Calendar::defaultPicture(Platform::programFolder());
    m_lastFile.clear();
    fileField->clear();
}

void CalendarEditor::saveEntryClick()
{
    const int row = selectedRow();
    if (!m_file || row < 0)
        return;
    const QString text = RichEdit1->toPlainText();
    if (!m_editor.save(ListBox1->item(row)->text(), fields()))
        tellWriteFailed();
    AdvMetroTile1->setText(wrappedText(text));
    saveEntryButton->setEnabled(false);
    m_lastFile.clear();
}

void CalendarEditor::deleteClick()
{
    const int row = selectedRow();
    if (!m_file || row < 0)
        return;
    if (!m_editor.remove(ListBox1->item(row)->text())) {
        tellWriteFailed();
        return;
    }
    {
        const QSignalBlocker block(ListBox1);
        delete ListBox1->takeItem(row);
        ListBox1->setCurrentRow(-1);
    }
    RichEdit1->clear();
    AdvMetroTile1->clearPicture();
    AdvMetroTile1->setText(QString());
    m_rememberedPicture.clear();
    m_lastFile.clear();
    fileField->clear();
    if (pictureField)
        pictureField->clear();
    saveEntryButton->setEnabled(false);
}

QString CalendarEditor::chooseFile(const QStringList &filters, const QString &title)
{
    QFileDialog dialog(window(), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_lastFile.isEmpty())
        dialog.selectFile(m_lastFile);
    if (showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CalendarEditor::fileClick()
{
    saveEntryButton->setEnabled(true);
    const QString path = chooseFile({}, QStringLiteral("Файл доп. информации"));
    if (path.isEmpty())
        return;
    m_lastFile = path;
    fileField->setText(QDir::toNativeSeparators(path));
}

void CalendarEditor::pictureClick()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    const QString path =
        chooseFile({ QStringLiteral("Картинки (%1)").arg(patterns.join(QLatin1Char(' '))) },
                   QStringLiteral("Картинка"));
    if (path.isEmpty())
        return;
    m_lastFile = path;
    const QString stored = QDir::toNativeSeparators(path);
    // A picture that cannot be decoded leaves the preview empty, without a word.
    if (!AdvMetroTile1->setPicture(path))
        AdvMetroTile1->clearPicture();
    m_rememberedPicture = stored;
    if (pictureField)
        pictureField->setText(stored);
}

void CalendarEditor::AdvMetroTile1Click()
{
    BrowserPageAddress = fileField->text();
    if (!BrowserPageAddress.isEmpty() && FormBrowser)
        showModal(FormBrowser);
}

void CalendarEditor::applyTileColours()
{
    EntryTile::Colours c;
    c.downBorder = shown(pickerColour(ColorBox[0]));
    c.down = shown(pickerColour(ColorBox[1]));
    c.downText = shown(pickerColour(ColorBox[2]));
    c.hoverBorder = shown(pickerColour(ColorBox[3]));
    c.hover = shown(pickerColour(ColorBox[4]));
    c.hoverText = shown(pickerColour(ColorBox[5]));
    c.text = shown(pickerColour(ColorBox[6]));
    AdvMetroTile1->setColours(c);
}

void CalendarEditor::colourChange(int picker)
{
    if (picker < CellPickerOutput) {
        applyTileColours();
        return;
    }
    const quint32 output = pickerColour(ColorBox[CellPickerOutput]);
    const quint32 holiday = pickerColour(ColorBox[CellPickerHoliday]);
    const quint32 event = pickerColour(ColorBox[CellPickerEvent]);
    if (FormCalendar)
        FormCalendar->setDayCellColours(event, output, holiday);
    if (!m_file || !writeColour(*m_file, colourKeys()[picker], pickerColour(ColorBox[picker])))
        tellWriteFailed();
}

void CalendarEditor::fontNameChange()
{
    QFont font = AdvMetroTile1->font();
    font.setFamily(fontNameBox->currentText());
    AdvMetroTile1->setFont(font);
    AdvMetroTile1->setText(AdvMetroTile1->text());
}

void CalendarEditor::applyFontSize(bool report)
{
    const QString text = fontSizeField->text();
    const std::optional<int> size = fontSize(text);
    if (!size) {
        // Focus comes back to the field when the message closes: say it once per text.
        if (report && text != m_refusedSize) {
            m_refusedSize = text;
            showMessage(window(), fontSizeRefusedText(text));
        }
        return;
    }
    QFont font = AdvMetroTile1->font();
    font.setPointSize(*size);
    AdvMetroTile1->setFont(font);
    AdvMetroTile1->setText(AdvMetroTile1->text());
}

void CalendarEditor::fontSizeEnter()
{
    applyFontSize(true);
}

void CalendarEditor::dayOffClick(QCheckBox *box)
{
    const QString key = box == CheckBox12 ? QStringLiteral("Saturday") : QStringLiteral("Sunday");
    if (!m_file || !writeDayOff(*m_file, key, box->isChecked())) {
        // The box shows what the file holds.
        box->setChecked(!box->isChecked());
        tellWriteFailed();
    }
}

void CalendarEditor::saveLookClick()
{
    const QString size = fontSizeField->text();
    if (!fontSize(size)) {
        m_refusedSize = size;
        showMessage(window(), fontSizeRefusedText(size));
        return;
    }
    std::array<quint32, ColourCount> colours {};
    for (int i = 0; i < ColourCount; ++i)
        colours[i] = pickerColour(ColorBox[i]);
    if (!m_file || !saveLook(*m_file, size, fontNameBox->currentText(), colours))
        tellWriteFailed();
    applyFontSize(false);
}

bool CalendarEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SpeedButton1 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The left button only (a finger arrives as the left button); released on the button.
        if (mouse->button() == Qt::LeftButton
            && SpeedButton1->rect().contains(mouse->position().toPoint())) {
            SpeedButton1->setDown(false);
            SpeedButton1MouseUp();
            return true;
        }
        return false;
    }
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress)
        saveEntryButton->setEnabled(true);
    if (event->type() == QEvent::FocusIn && watched == fontSizeField)
        fontSizeEnter();
    // The window's save button shows the size too; its click reports a wrong one.
    if (event->type() == QEvent::FocusIn && watched == saveLookButton)
        applyFontSize(false);
    return QWidget::eventFilter(watched, event);
}
