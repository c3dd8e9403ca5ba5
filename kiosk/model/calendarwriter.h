#pragma once

#include "model/calendar.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class IniReader;
class IniStore;

// The editing side of the events calendar: what the two calendar editors read when they open
// and every write they make. Each operation is one batch of the store, so it lands in
// dateini.ini whole or not at all; false when the file could not be written.
namespace CalendarWriter {

// The date keys of the entry list: the sections in file order without "ini" (wherever it
// stands), each name once.
QStringList entryKeys(const IniReader &file);

// The typed text as an entry stores it: the centred paragraph of the viewer, each line break
// kept as <br> so that the value stays one line; empty for an empty box.
QString wrappedText(const QString &plainText);

constexpr int ColourCount = 10;
// The ten keys of "ini" in the order the look is saved: seven tile colours, then the
// day-off, holiday and event cell colours.
const std::array<QString, ColourCount> &colourKeys();

// The look as the editors show it, with their own defaults; colours as the file's texts.
struct EditorLook
{
    QString fontSize; // the text, as the size field shows it
    QString fontName;
    std::array<QString, ColourCount> colours;
    bool saturday = false;
    bool sunday = true;

    static EditorLook read(const IniReader &file);
};

// What the editor fields hold when an entry is written: the typed text, the picture, the
// extra-information file.
struct EntryFields
{
    QString text;
    QString image;
    QString file;
};

// An entry as selecting it shows: event (default "Здесь должен быть Ваш текст"), image
// (default a single space) and file (default empty), as stored.
struct SelectedEntry
{
    QString event;
    QString image;
    QString file;
    bool hasImage = false;
};
SelectedEntry readEntry(const IniReader &file, const QString &key);
inline const QString NoTextYet = QStringLiteral("Здесь должен быть Ваш текст");

// The "eventday" a kind menu item writes.
int eventday(CalendarEntryKind kind);

// One editor's pending entry: the entry added last whose text, picture and file are written
// by the next add, the next selection or the window's closing.
class Editor
{
public:
    // The file of one showing; null while the window is closed.
    void setFile(IniStore *file) { m_file = file; }

    const QString &CurrentEntryKey() const { return m_currentEntryKey; }
    // An editor whose write is still on its way takes the key the write leaves.
    void setCurrentEntryKey(const QString &key) { m_currentEntryKey = key; }

    // Writes the kind of the date's entry (appending a new section) and commits the pending
    // entry with the fields, in one write; the date's key becomes the pending entry.
    bool add(const QDate &date, CalendarEntryKind kind, const EntryFields &fields);
    // Writes the pending entry's text, picture and file; nothing to do without one.
    bool commitPending(const EntryFields &fields);
    // Writes key's text, picture and file; its kind stays. Forgets the pending entry.
    bool save(const QString &key, const EntryFields &fields);
    // Erases key's section; forgets the pending entry.
    bool remove(const QString &key);

private:
    bool writeFields(const QString &key, const EntryFields &fields);

    IniStore *m_file = nullptr;
    QString m_currentEntryKey;
};

// A cell colour picker's change: output, holiday or event of "ini" at once.
bool writeColour(IniStore &file, const QString &key, quint32 colour);
// A Saturday or Sunday box's click.
bool writeDayOff(IniStore &file, const QString &key, bool dayOff);

// The font size the size field holds, when it is a whole number from 1 to 200.
std::optional<int> fontSize(const QString &text);
QString fontSizeRefusedText(const QString &text);

// Saving the look: fontsize, fontname, then the ten colours in the order of colourKeys().
// The caller has checked the size.
bool saveLook(IniStore &file, const QString &fontSize, const QString &fontName,
              const std::array<quint32, ColourCount> &colours);

QString writeFailedText(const QString &path);

} // namespace CalendarWriter
