/*
 * Reads and writes the events calendar for its editors through the store's readers and batches.
 * Entries are created in two steps: Editor::add writes only the kind of the new date, and its
 * text, picture and file follow with the next add, commitPending or save of that key. The key
 * waiting for its fields is the one piece of state kept between calls, besides the file pointer
 * that must be set before writing. The look is handled by free functions that share one fixed
 * order of colour keys.
 */
#include "model/calendarwriter.h"

#include "common/inistore.h"
#include "model/calendar.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace CalendarWriter {

namespace {

const QString Event = QStringLiteral("event");
const QString Image = QStringLiteral("image");
const QString File = QStringLiteral("file");
const QString EventDay = QStringLiteral("eventday");

} // namespace

QStringList entryKeys(const IniReader &file)
{
    QStringList keys;
    QSet<QString> seen;
    // The first spelling met is the one listed, so a later section differing only in letter case
    // is dropped.
    for (const QString &section : file.sections()) {
        // Names match without regard to case, as the store finds them.
        const QString folded = section.toCaseFolded();
        if (section.compare(Calendar::AppearanceSection, Qt::CaseInsensitive) == 0
            || seen.contains(folded))
            continue;
        seen.insert(folded);
        keys.append(section);
    }
    return keys;
}

QString wrappedText(const QString &plainText)
{
    // Without this check an empty box would go through the paragraph wrapping; an entry with an
    // empty event is coloured without a tile.
    if (plainText.isEmpty())
        return QString();
    return Calendar::entryHtml(plainText);
}

// The order is a contract: EditorLook::read pairs its defaults with these keys by index, and
// saveLook does the same with its colours, so reordering one list alone would shift colours to
// other keys.
const std::array<QString, ColourCount> &colourKeys()
{
    static const std::array<QString, ColourCount> keys {
        QStringLiteral("DownBorderColor"), QStringLiteral("DownColor"),
        QStringLiteral("DownTextColor"),   QStringLiteral("HoverBorderColor"),
        QStringLiteral("HoverColor"),      QStringLiteral("HoverTextColor"),
        QStringLiteral("TextColor"),       QStringLiteral("output"),
        QStringLiteral("holiday"),         QStringLiteral("event"),
    };
    return keys;
}

EditorLook EditorLook::read(const IniReader &file)
{
    static const std::array<QString, ColourCount> defaults {
        QStringLiteral("clNavy"),  QStringLiteral("claqua"), QStringLiteral("clMaroon"),
        QStringLiteral("clBlack"), QStringLiteral("clAqua"), QStringLiteral("clBlack"),
        QStringLiteral("clBlack"), QStringLiteral("clred"),  QStringLiteral("clred"),
        QStringLiteral("clBlue"),
    };
    const QString &section = Calendar::AppearanceSection;
    EditorLook look;
    look.fontSize = QString::number(file.readInteger(section, QStringLiteral("fontsize"), 14));
    look.fontName =
        file.readString(section, QStringLiteral("fontname"), QStringLiteral("Times New Roman"));
    // The texts are taken as stored, without checking that they name a colour.
    for (int i = 0; i < ColourCount; ++i)
        look.colours[i] = file.readString(section, colourKeys()[i], defaults[i]);
    look.saturday = file.readBool(section, QStringLiteral("Saturday"), false);
    look.sunday = file.readBool(section, QStringLiteral("Sunday"), true);
    return look;
}

SelectedEntry readEntry(const IniReader &file, const QString &key)
{
    SelectedEntry e;
    e.event = file.readString(key, Event, NoTextYet);
    // Tells a missing image key from one that really holds a single space, since both read back as
    // " ".
    e.hasImage = file.valueExists(key, Image);
    e.image = file.readString(key, Image, QStringLiteral(" "));
    e.file = file.readString(key, File, QString());
    return e;
}

int eventday(CalendarEntryKind kind)
{
    // The enumerator values are the file format: DayOff is stored as 2.
    return int(kind);
}

bool Editor::writeFields(const QString &key, const EntryFields &fields)
{
    // Inside a batch a write reports only what it could not even keep (an unreadable file).
    bool ok = m_file->deleteKey(key, Event);
    // The call stands before "&& ok" so that a failed write does not skip the fields after it.
    ok = m_file->writeString(key, Event, wrappedText(fields.text)) && ok;
    ok = m_file->writeString(key, Image, fields.image) && ok;
    return m_file->writeString(key, File, fields.file) && ok;
}

bool Editor::add(const QDate &date, CalendarEntryKind kind, const EntryFields &fields)
{
    if (!m_file)
        return false;
    const QString key = Calendar::dateKey(date);
    m_file->beginBatch();
    bool ok = m_file->writeInteger(key, EventDay, eventday(kind));
    // The fields belong to the entry added before, not to date. With 8.3.2017 pending, adding
    // 9.3.2017 writes the kind under 9.3.2017 and the fields under 8.3.2017.
    if (!m_currentEntryKey.isEmpty())
        ok = writeFields(m_currentEntryKey, fields) && ok;
    // commitBatch comes first so the batch is closed even when a write failed; on failure the old
    // pending key stays, so its fields can be written again.
    if (!m_file->commitBatch() || !ok)
        return false;
    m_currentEntryKey = key;
    return true;
}

bool Editor::commitPending(const EntryFields &fields)
{
    // Tested before the file, so having nothing pending counts as success even with a null file.
    if (m_currentEntryKey.isEmpty())
        return true;
    if (!m_file)
        return false;
    m_file->beginBatch();
    const bool ok = writeFields(m_currentEntryKey, fields);
    if (!m_file->commitBatch() || !ok)
        return false;
    m_currentEntryKey.clear();
    return true;
}

bool Editor::save(const QString &key, const EntryFields &fields)
{
    if (!m_file)
        return false;
    m_currentEntryKey = key;
    m_file->beginBatch();
    const bool ok = writeFields(key, fields);
    const bool written = m_file->commitBatch() && ok;
    // Forgotten whether or not the write succeeded, unlike in commitPending, which keeps the key
    // on failure.
    m_currentEntryKey.clear();
    return written;
}

bool Editor::remove(const QString &key)
{
    if (!m_file)
        return false;
    m_currentEntryKey.clear();
    return m_file->eraseSection(key);
}

bool writeColour(IniStore &file, const QString &key, quint32 colour)
{
    // Stored as a name where one exists, so 0x0000FF becomes clRed, otherwise in a form like
    // $00123456.
    return file.writeString(Calendar::AppearanceSection, key, Calendar::colourToText(colour));
}

bool writeDayOff(IniStore &file, const QString &key, bool dayOff)
{
    return file.writeBool(Calendar::AppearanceSection, key, dayOff);
}

std::optional<int> fontSize(const QString &text)
{
    // At most three digits, so toInt cannot overflow; signs and fractions fail here, while 0 and
    // 201 to 999 are left to the range check. " 14 " gives 14.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,3}\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int size = text.trimmed().toInt();
    if (size < 1 || size > 200)
        return std::nullopt;
    return size;
}

QString fontSizeRefusedText(const QString &text)
{
    return QStringLiteral("Размер шрифта «%1» не принят: введите целое число от 1 до 200. "
                          "Вид календаря не сохранён.")
        .arg(text);
}

bool saveLook(IniStore &file, const QString &fontSize, const QString &fontName,
              const std::array<quint32, ColourCount> &colours)
{
    const QString &section = Calendar::AppearanceSection;
    file.beginBatch();
    // The parameter hides the function fontSize here; the text is stored trimmed but not
    // reformatted, so "014" stays "014".
    bool ok = file.writeString(section, QStringLiteral("fontsize"), fontSize.trimmed());
    ok = file.writeString(section, QStringLiteral("fontname"), fontName) && ok;
    for (int i = 0; i < ColourCount; ++i)
        ok = file.writeString(section, colourKeys()[i], Calendar::colourToText(colours[i])) && ok;
    return file.commitBatch() && ok;
}

QString writeFailedText(const QString &path)
{
    return QStringLiteral("Изменения не сохранены: не удалось записать файл ")
        + QDir::toNativeSeparators(path) + QStringLiteral(".");
}

} // namespace CalendarWriter
