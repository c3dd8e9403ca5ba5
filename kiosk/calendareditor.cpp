/*
 * Keeps a list of dated calendar entries in step with their file and carries the operator's edits
 * to it. Opening reads a snapshot into m_content, from which the list, the look controls and each
 * selected entry are filled. Changes go through write(), which runs an operation on a copy of
 * m_editor away from the widgets and then takes back the resulting editor state and a fresh
 * snapshot. An entry just added stays pending in m_editor, and what is typed for it is committed
 * when another entry is selected or the editor closes. write() waits with the event loop running,
 * so callers collect their values before it and check the state again after it.
 */
#include "calendareditor.h"

#include "calendareditor_p.h"
#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "components/fileanswer.h"
#include "model/clock.h"
#include "model/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace CalendarWriter;

// What a write of the file answers: whether it landed, the pending entry as the operation
// left it, and the file as it then is (the entry list reads from it).
struct CalendarEditor::Written
{
    bool ok = false;
    Editor editor;
    // Set by write(); commit() leaves it null, so the closing callback must not read it.
    std::shared_ptr<const IniSnapshot> file;
};

CalendarEditor::~CalendarEditor() = default;

bool CalendarEditor::isLoadingPicture() const
{
    return AdvMetroTile1->isLoadingPicture();
}

void CalendarEditor::open(const QString &path, std::shared_ptr<const IniSnapshot> file)
{
    // Forgets the size refused in an earlier showing, so that the same text can be reported again.
    m_refusedSize.clear();
    m_content.reset();
    {
        // clear() and setCurrentRow() can emit currentRowChanged, which is connected to
        // ListBox1Click(); the blocker keeps that handler out while the list is reset.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        ListBox1->setCurrentRow(-1);
    }
    if (m_variant == Variant::SettingsWindow)
        dateField->setDate(Clock::now().date());
    saveEntryButton->setEnabled(false);
    m_file.open(path, std::move(file),
                [this](std::shared_ptr<const IniSnapshot> answer) { fill(std::move(answer)); });
}

void CalendarEditor::openUnreadable(const QString &path)
{
    m_content.reset();
    m_file.openUnreadable(path);
}

void CalendarEditor::fill(std::shared_ptr<const IniSnapshot> file)
{
    // Stored first, because the list and the look below are read from it, and later
    // ListBox1Click() reads entries from it too.
    m_content = std::move(file);
    {
        const QSignalBlocker block(ListBox1);
        ListBox1->addItems(entryKeys(*m_content));
        ListBox1->setCurrentRow(-1);
    }

    // Stands in by picker index when a stored colour text cannot be read: an unreadable text for
    // ColorBox[1] shows 0xFFFF00. The order must stay that of ColorBox.
    static const std::array<quint32, ColourCount> fallback {
        0x800000, 0xFFFF00, 0x000080, 0x000000, 0xFFFF00,
        0x000000, 0x000000, 0x0000FF, 0x0000FF, 0xFF0000,
    };
    const EditorLook look = EditorLook::read(*m_content);
    for (int i = 0; i < ColourCount; ++i)
        setPicker(ColorBox[i], Calendar::colourFromText(look.colours[i]).value_or(fallback[i]));
    fontSizeField->setText(look.fontSize);
    {
        // Both setters would emit currentTextChanged and run fontNameChange() on half-set values;
        // it is called once below instead. Index -1 with an edit text also lets the box show a
        // font that is not in its list.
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
    // Both values are taken before m_file.close() ends the opening, since the pending commit below
    // still depends on them.
    const bool filled = isOpen();
    const QString path = m_file.path();
    m_file.close();
    AdvMetroTile1->clearPicture();
    m_content.reset();
    if (!filled || m_editor.CurrentEntryKey().isEmpty())
        return;
    // The pending entry takes what the fields hold, in its turn after the writes before; the
    // window closes without waiting, and is told if it did not land.
    const EntryFields f = fields();
    // The operation owns copies of the path, the editor state and the fields, so it reads no
    // widget while it runs. The callback gets no value when the file did not answer in time.
    WriteQueue::instance().request<Written>(
        path, [path, editor = m_editor, f]() mutable { return commit(path, editor, f); }, this,
        [this, path, opening = m_file.generation()](std::optional<Written> written) {
            if (!written) {
                showMessage(window(), WriteQueue::lateText(path));
                return;
            }
            if (!written->ok) {
                showMessage(window(), writeFailedText(path));
                return;
            }
            // Not opened again meanwhile: the entry is no longer pending.
            if (opening == m_file.generation())
                m_editor = written->editor;
        });
}

CalendarEditor::Written CalendarEditor::commit(const QString &path, Editor editor,
                                               const EntryFields &fields)
{
    IniStore file(path);
    editor.setFile(&file);
    Written w;
    w.ok = editor.commitPending(fields);
    // The store is local to this function, so the pointer is dropped before the editor is copied
    // out; otherwise the result would point to a destroyed object.
    editor.setFile(nullptr);
    w.editor = editor;
    return w;
}

bool CalendarEditor::write(std::function<bool(Editor &, IniStore &)> operation,
                           const QString &keyWhenLate)
{
    if (!isOpen()) {
        tellWriteFailed();
        return false;
    }
    const QString path = m_file.path();
    const quint64 opening = m_file.generation();
    // The wait below runs the event loop, so this widget can be closed or destroyed meanwhile. The
    // guard and the generation are checked before a member is touched again.
    QPointer<CalendarEditor> self(this);
    const std::optional<Written> written = FileAnswer::awaitWrite<Written>(
        window(), path, [path, editor = m_editor, operation = std::move(operation)]() mutable {
            IniStore file(path);
            editor.setFile(&file);
            Written w;
            w.ok = operation(editor, file);
            editor.setFile(nullptr);
            w.editor = editor;
            // Read anew after the operation, whether it succeeded or not, so that m_content
            // follows what the file now holds.
            w.file = std::make_shared<const IniSnapshot>(path);
            return w;
        });
    if (!self || opening != m_file.generation())
        return false;
    if (!written) {
        // It lands in its turn once the share answers; the screen goes on as if it had.
        showMessage(window(), WriteQueue::lateText(path));
        // The result is not known yet, so the pending state is rebuilt from the caller's key.
        // kindChosen() passes the date's key; the other callers pass an empty one, which leaves
        // nothing pending.
        Editor pending;
        if (!keyWhenLate.isEmpty())
            pending.setCurrentEntryKey(keyWhenLate);
        m_editor = pending;
        return true;
    }
    // Taken over even when the operation failed, as both describe the state after the attempt.
    m_editor = written->editor;
    m_content = written->file;
    if (!written->ok)
        tellWriteFailed();
    return written->ok;
}

QString CalendarEditor::pictureForWrite() const
{
    return pictureField ? pictureField->text() : m_rememberedPicture;
}

EntryFields CalendarEditor::fields() const
{
    return { RichEdit1->toPlainText(), pictureForWrite(), fileField->text() };
}

// An item can stay current without being selected, so both are checked; otherwise the result is
// -1.
int CalendarEditor::selectedRow() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? ListBox1->row(item) : -1;
}

void CalendarEditor::tellWriteFailed()
{
    showMessage(window(), writeFailedText(m_file.path()));
}

void CalendarEditor::ListBox1Click()
{
    if (!isOpen() || selectedRow() < 0)
        return;
    // What was typed for the entry added last goes to it before the fields change.
    if (!m_editor.CurrentEntryKey().isEmpty()) {
        const EntryFields f = fields();
        write([f](Editor &editor, IniStore &) { return editor.commitPending(f); }, QString());
    }
    // Read again, because the commit above may have let the event loop change the selection or
    // close the editor.
    const int row = selectedRow();
    if (!isOpen() || row < 0)
        return;

    const QString key = ListBox1->item(row)->text();
    fileField->clear();
    if (pictureField)
        pictureField->clear();
    RichEdit1->clear();

    const SelectedEntry entry = readEntry(*m_content, key);
    m_rememberedPicture = entry.image;
    fileField->setText(entry.file);
    // The tab's field shows a path only if hasImage is set, while the remembered picture and the
    // tile take entry.image either way.
    if (pictureField)
        pictureField->setText(entry.hasImage ? entry.image : QString());

    // Decoded at the tile's size as the calendar's tile decodes it, so the two join.
    AdvMetroTile1->loadPicture(Calendar::localPath(m_rememberedPicture.trimmed()));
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
    const QDate date = dateField->date();
    const EntryFields f = fields();
    if (!write([date, kind, f](Editor &editor, IniStore &) { return editor.add(date, kind, f); },
               Calendar::dateKey(date)))
        return;
    // An existing date changes its kind in place; the list holds each date once.
    const QString key = m_editor.CurrentEntryKey();
    // MatchFixedString compares the whole text, so a key that merely contains this one does not
    // count as present.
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
    if (!isOpen() || row < 0)
        return;
    // Text, key and fields are taken before write(), whose wait lets events change the controls.
    const QString text = RichEdit1->toPlainText();
    const QString key = ListBox1->item(row)->text();
    const EntryFields f = fields();
    write([key, f](Editor &editor, IniStore &) { return editor.save(key, f); }, QString());
    // Closed meanwhile: nothing more to show.
    if (!isOpen())
        return;
    AdvMetroTile1->setText(wrappedText(text));
    saveEntryButton->setEnabled(false);
    m_lastFile.clear();
}

void CalendarEditor::deleteClick()
{
    const int row = selectedRow();
    if (!isOpen() || row < 0)
        return;
    const QString key = ListBox1->item(row)->text();
    if (!write([key](Editor &editor, IniStore &) { return editor.remove(key); }, QString()))
        return;
    {
        const QSignalBlocker block(ListBox1);
        // takeItem() hands the item over, so it must be deleted here. The blocker stops the move
        // to a neighbouring row from loading that entry.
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
    // A cancelled dialog gives an empty list, for which value(0) returns an empty string. Qt
    // separates name filters with ";;".
    return pickPaths(window(),
                     { title, QStringLiteral("FilePicker"), QFileDialog::ExistingFile,
                       filters.join(QStringLiteral(";;")), m_lastFile })
        .value(0);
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

bool CalendarEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SpeedButton1 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The left button only (a finger arrives as the left button); released on the button.
        if (mouse->button() == Qt::LeftButton
            && SpeedButton1->rect().contains(mouse->position().toPoint())) {
            // Returning true keeps the release from the button, which would otherwise raise
            // itself, so it is raised by hand. Other releases are passed on to the button.
            SpeedButton1->setDown(false);
            SpeedButton1MouseUp();
            return true;
        }
        return false;
    }
    // Reacts to keys, not to text changes, so filling the field from code does not enable the
    // button.
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress)
        saveEntryButton->setEnabled(true);
    if (event->type() == QEvent::FocusIn && watched == fontSizeField)
        fontSizeEnter();
    // The window's save button shows the size too; its click reports a wrong one.
    if (event->type() == QEvent::FocusIn && watched == saveLookButton)
        applyFontSize(false);
    return QWidget::eventFilter(watched, event);
}
