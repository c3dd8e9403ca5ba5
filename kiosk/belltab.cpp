/*
 * Shows the bell pairs of a settings file as table rows and lets the operator edit, add and delete
 * them. Opening empties the table and hands the path to m_file, whose answer reaches fill(). From
 * then on the table itself holds the working data: typed times go into its cells, and pairs()
 * reads them back for the break texts and for a save. Edits and new rows stay in the table until a
 * save, while a deletion changes the file first and the table after it.
 */
#include "belltab.h"

#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/maskedit.h"
#include "model/schedulewriter.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The values are column indexes, so their order must match the header labels set in the
// constructor.
enum Column { Caption, Start, End, Break };

QLabel *label(const char *name, const QString &text, int left, int top, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

QPushButton *button(const char *name, const QString &text, const QRect &rect, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    return b;
}

// A cell has no item until one is set, so the first write creates it, and the table then owns it.
// Later writes change the text in place.
void setCell(QTableWidget *list, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = list->item(row, column))
        item->setText(text);
    else
        list->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

BellTab::BellTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BellTab"));

    ListView1 = new QTableWidget(0, 4, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(48, 44, 369, 233);
    ListView1->setHorizontalHeaderLabels({ QStringLiteral("Пара"), QStringLiteral("Начало "),
                                           QStringLiteral("Конец"), QStringLiteral("Перерыв") });
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(20);
    ListView1->setWordWrap(false);
    ListView1->horizontalHeader()->setMinimumSectionSize(30);
    ListView1->horizontalHeader()->setSectionResizeMode(Caption, QHeaderView::ResizeToContents);
    ListView1->setColumnWidth(Start, 100);
    ListView1->setColumnWidth(End, 100);
    ListView1->setColumnWidth(Break, 100);
    ListView1->horizontalHeader()->setStretchLastSection(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(true);

    Label40 = label("Label40", QStringLiteral("Пара"), 66, 282, this);
    Label41 = label("Label41", QStringLiteral("Начало"), 138, 282, this);
    Label42 = label("Label42", QStringLiteral("Конец"), 250, 282, this);
    Label43 = label("Label43", QStringLiteral("1"), 73, 302, this);

    MaskEdit1 = new TimeMaskEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setGeometry(138, 300, 80, 21);
    MaskEdit2 = new TimeMaskEdit(this);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    MaskEdit2->setGeometry(232, 300, 80, 21);

    SpeedButton6 = button("SpeedButton6", QStringLiteral("Добавить"), { 432, 88, 97, 41 }, this);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("Удалить"), { 432, 143, 97, 41 }, this);
    SpeedButton9 = button("SpeedButton9", QStringLiteral("Сохранить"), { 432, 200, 97, 41 }, this);

    // The selection handler touches the time fields, the number label and the delete button, so it
    // is connected after they exist.
    connect(ListView1, &QTableWidget::itemSelectionChanged, this, &BellTab::ListView1SelectItem);
    connect(MaskEdit1, &KeyReleaseEdit::keyReleased, this, &BellTab::MaskEdit1KeyUp);
    connect(MaskEdit2, &KeyReleaseEdit::keyReleased, this, &BellTab::MaskEdit2KeyUp);
    connect(SpeedButton6, &QPushButton::clicked, this, &BellTab::SpeedButton6Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &BellTab::SpeedButton8Click);
    connect(SpeedButton9, &QPushButton::clicked, this, &BellTab::SpeedButton9Click);
}

void BellTab::open(const QString &path, std::shared_ptr<const IniSnapshot> file)
{
    ListView1->clearSelection();
    ListView1->setRowCount(0);
    // The signal comes only when a selection changes. The direct call turns the fields and the
    // delete button off even if nothing was selected before.
    ListView1SelectItem();
    m_file.open(path, std::move(file),
                [this](const std::shared_ptr<const IniSnapshot> &answer) { fill(*answer); });
}

void BellTab::openUnreadable(const QString &path)
{
    m_file.openUnreadable(path);
}

// Rows are appended, so the table must be empty on entry; open() sees to that before it asks for
// the file.
void BellTab::fill(const IniSnapshot &file)
{
    // Every pair of the counter is shown, also after a gap in the keys, so that a save
    // never drops pairs the schedule screen shows.
    const QList<BellPair> pairs = ScheduleEditor::readBellPairs(file);
    // The loop below indexes both lists with i, so it relies on one break text for each pair.
    const QStringList breaks = ScheduleEditor::breakTexts(pairs);
    for (int i = 0; i < pairs.size(); ++i)
        appendRow(pairs[i], breaks[i]);
    ListView1SelectItem();
    // Row 1 is selected only when every pair had a following start (keys left above the
    // counter by earlier saves).
    if (!pairs.isEmpty() && ScheduleEditor::hasStartAfter(file, int(pairs.size()))) {
        // Selecting the row runs ListView1SelectItem() through the signal, which enables the
        // fields and the delete button.
        ListView1->selectRow(0);
        MaskEdit1->setTimeText(pairs.first().start);
        MaskEdit2->setTimeText(pairs.first().end);
    }
}

void BellTab::close()
{
    m_file.close();
}

bool BellTab::write(std::function<bool(IniStore &)> operation)
{
    return m_file.write(std::move(operation), ScheduleEditor::writeFailedText(m_file.path()));
}

// Numbers come from the row's position, not from its Caption cell: the third row gives pair 3. The
// items are used without a null check, which holds because rows are made by appendRow(), and that
// fills each of the four columns.
QList<BellPair> BellTab::pairs() const
{
    QList<BellPair> list;
    for (int row = 0; row < ListView1->rowCount(); ++row) {
        BellPair pair;
        pair.number = row + 1;
        pair.start = ListView1->item(row, Start)->text();
        pair.end = ListView1->item(row, End)->text();
        list.append(pair);
    }
    return list;
}

void BellTab::appendRow(const BellPair &pair, const QString &breakText)
{
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    setCell(ListView1, row, Caption, QString::number(pair.number));
    setCell(ListView1, row, Start, pair.start);
    setCell(ListView1, row, End, pair.end);
    setCell(ListView1, row, Break, breakText);
}

// Gives -1 when nothing is selected. The table allows a single selection, so the first index is
// the selected row.
int BellTab::selectedRow() const
{
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Typing a time changes just the Start or End cell, so the break texts are recomputed here from
// the rows as shown, after a deletion or a save.
void BellTab::setBreaks()
{
    const QStringList breaks = ScheduleEditor::breakTexts(pairs());
    for (int row = 0; row < breaks.size(); ++row)
        setCell(ListView1, row, Break, breaks[row]);
}

void BellTab::ListView1SelectItem()
{
    const int row = selectedRow();
    const bool selected = row >= 0;
    MaskEdit1->setEnabled(selected);
    MaskEdit2->setEnabled(selected);
    SpeedButton8->setEnabled(selected);
    if (!selected)
        return;
    Label43->setText(ListView1->item(row, Caption)->text());
    Label43->adjustSize();
    MaskEdit1->setTimeText(ListView1->item(row, Start)->text());
    MaskEdit2->setTimeText(ListView1->item(row, End)->text());
}

// Copies the field into the selected row after each key release; the file is not touched until
// SpeedButton9Click().
void BellTab::MaskEdit1KeyUp()
{
    const int row = selectedRow();
    if (row >= 0)
        setCell(ListView1, row, Start, MaskEdit1->timeText());
}

void BellTab::MaskEdit2KeyUp()
{
    const int row = selectedRow();
    if (row >= 0)
        setCell(ListView1, row, End, MaskEdit2->timeText());
}

void BellTab::SpeedButton6Click()
{
    const int count = ListView1->rowCount();
    // The pair counter is 8 bits wide.
    if (count >= ScheduleEditor::MaxRows)
        return;
    const QString midnight = QStringLiteral("00:00:00");
    // With 5 rows the new pair gets number 6. It is not selected and reaches the file with the
    // next save.
    appendRow({ count + 1, midnight, midnight }, QStringLiteral("0"));
}

void BellTab::SpeedButton8Click()
{
    const int row = selectedRow();
    if (row < 0 || m_file.path().isEmpty())
        return;
    // Rows count from 0 and pairs from 1, so row 2 deletes pair 3. The table changes only after
    // write() returns true, so a failed deletion leaves the row visible.
    if (!write([row](IniStore &file) { return ScheduleEditor::deletePair(file, row + 1); }))
        return;
    ListView1->removeRow(row);
    // Removing the current row can make the view select a neighbour. Clearing that leaves no
    // selection, in keeping with the emptied and disabled fields.
    ListView1->clearSelection();
    MaskEdit1->clear();
    MaskEdit2->clear();
    MaskEdit1->setEnabled(false);
    MaskEdit2->setEnabled(false);
    // Closes the gap in the numbers: with pair 2 gone from 1, 2, 3, the remaining 1, 3 become 1,
    // 2. pairs() numbers by position in the same way.
    for (int r = 0; r < ListView1->rowCount(); ++r)
        setCell(ListView1, r, Caption, QString::number(r + 1));
    setBreaks();
}

void BellTab::SpeedButton9Click()
{
    if (m_file.path().isEmpty())
        return;
    // The rows are read once, so the list that was checked is the one written and counted for the
    // warning.
    const QList<BellPair> list = pairs();
    const ScheduleEditor::BellCheck check = ScheduleEditor::checkBellPairs(list);
    // Messages are shown before ok() is asked, so one that does not stop the save would still be
    // seen.
    for (const QString &text : check.messages())
        showMessage(window(), text);
    if (!check.ok())
        return;
    if (!write([list](IniStore &file) { return ScheduleEditor::saveBellPairs(file, list); }))
        return;
    setBreaks();
    // The warning depends on the number of pairs and comes after the write went through; an empty
    // text means there is nothing to say.
    const QString warning = ScheduleEditor::pairsWarning(int(list.size()));
    if (!warning.isEmpty())
        showMessage(window(), warning);
}
