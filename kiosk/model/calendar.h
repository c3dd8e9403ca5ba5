#pragma once

#include <QDate>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class IniReader;
class IniStore;

// The events calendar as dateini.ini holds it: one section per dated entry and the
// section "ini" with the look of the calendar; the month arithmetic of its viewer.

enum class CalendarEntryKind { Event = 1, DayOff = 2, Holiday = 3 };

struct CalendarEntry
{
    QString key; // date key, the section name
    int eventday = 1; // a CalendarEntryKind, or any other number the file holds
    QString event; // HTML fragment; empty: coloured without a tile
    QString image;
    QString file;
};

// The address the web page viewer loads when it is shown; empty at start.
extern QString BrowserPageAddress;

namespace Calendar {

inline const QString FileName = QStringLiteral("dateini.ini");
inline const QString AppearanceSection = QStringLiteral("ini");

// The folder of dateini.ini for the viewer: the program folder when the main settings path
// names an existing directory, else the folder part of that path.
QString CalendarDataFolder(const QString &settingsFilePath, const QString &programFolder);
QString filePath(const QString &folder);
// folder + "\image\event.png" with this platform's separator.
QString defaultPicture(const QString &folder);
// A stored picture or document path as this platform can open it ("\" read as "/").
QString localPath(const QString &stored);

// "8.3.2017": no leading zeros, whatever the locale.
QString dateKey(int day, int month, int year);
QString dateKey(const QDate &date);

// MonthNames, January first.
const QStringList &MonthNames();
QString monthName(int month);
// Russian short weekday names, Monday first.
const QStringList &ShortDayNames();

// Month arithmetic. Columns 0-6 run Monday to Sunday, row 0 is the header.
struct MonthGrid
{
    int year = 2000;
    int month = 1;

    // Weekday of the first day counted from Monday (0) to Sunday (6).
    int firstWeekday() const;
    int dayCount() const;
    // The day number in row 1-6, column 0-6, or 0 when the cell is empty or a header.
    int dayAt(int row, int column) const;
    // The text of a cell: weekday names in row 0, day numbers, empty.
    QString cellText(int row, int column) const;
    // The date key of a cell; header and empty cells give keys that match no entry.
    QString cellKey(int row, int column) const;
    // The cell of a day of this month.
    QPoint cellOfDay(int day) const; // x = column, y = row

    MonthGrid next() const;
    MonthGrid previous() const;
};

enum class HeaderSeparator { Wide, Narrow }; // four spaces after showing or Today; one after a step
QString monthHeader(const MonthGrid &grid, HeaderSeparator separator);
// The captions of the stepping buttons.
QString nextCaption(const MonthGrid &grid);
QString previousCaption(const MonthGrid &grid);
// "Сегодня: 14.12.2026 года."
QString todayLine(const QDate &today);

// The tile's top left beside a cell: right of columns 0-2 and left of 3-6, below rows 1-3 and
// above 4-6. columnWidth and rowHeight are the cells' without the 4 px lines.
QPoint tilePosition(int column, int row, int columnWidth, int rowHeight, int gridLeft, int gridTop);
constexpr int TileWidth = 330;
constexpr int TileHeight = 200;
constexpr int GridLineWidth = 4;

// Colour form. Values are 32 bits: 0x00BBGGRR, 0xFF0000nn (system colour nn), clNone, clDefault.
constexpr quint32 clNone = 0x1FFFFFFF;
constexpr quint32 clDefault = 0x20000000;
// A colour name (case ignored), decimal, or "$" hexadecimal; nothing for anything else.
std::optional<quint32> colourFromText(const QString &text);
// The name when the value has one, else "$" and eight upper-case hexadecimal digits.
QString colourToText(quint32 value);
// The names a colour picker offers: the sixteen standard colours, the four extra ones and
// the system colours.
QStringList pickerColourNames();
// The colour shown for a value as 0xAARRGGBB (opaque; clNone transparent).
quint32 colourToArgb(quint32 value);

// The look of the calendar with the viewer's defaults for missing keys. A colour text that
// is neither a name nor a number keeps the default of its key.
struct CalendarAppearance
{
    int fontSize = 14;
    QString fontName = QStringLiteral("Times New Roman");
    quint32 DownBorderColor = 0x800000; // clNavy
    quint32 DownColor = 0xFFFF00; // clAqua
    quint32 DownTextColor = 0x000080; // clMaroon
    quint32 HoverBorderColor = 0x000000;
    quint32 HoverColor = 0xFFFF00;
    quint32 HoverTextColor = 0x000000;
    quint32 TextColor = 0x000000;
    bool saturday = false;
    bool sunday = true;
    quint32 output = 0x0000FF; // clRed
    quint32 holiday = 0xFF0000; // clBlue
    quint32 event = 0x008000; // clGreen

    static CalendarAppearance read(const IniReader &file);
};

// The entries of one showing: the section names as a set and each entry's kind, read once.
class CalendarEntries
{
public:
    static CalendarEntries read(const IniReader &file);

    bool contains(const QString &key) const { return m_kinds.contains(key); }
    // eventday of an entry (1 when missing or not a number).
    int kind(const QString &key) const { return m_kinds.value(key, 1); }
    int size() const { return int(m_kinds.size()); }

private:
    QHash<QString, int> m_kinds; // exact names: letter case counts
};

// An entry's keys with the viewer's defaults; image falls back to folder's event.png.
CalendarEntry readEntry(const IniReader &file, const QString &key, const QString &folder);

// The fill colour of a kind, black for an unknown one (0x00BBGGRR).
quint32 kindColour(const CalendarAppearance &look, int kind);

// The entry text the editors store: a centred paragraph; "&", "<" and ">" typed are escaped.
QString entryHtml(const QString &plainText);
// The typed text back from the stored HTML: tags dropped, entities decoded, trimmed.
QString HtmlToPlainText(const QString &html);

// Puts the default content in place when "file" of "ini" is not 1. A missing or empty file
// gets all of it; a file that already holds entries or look keys gets only the keys and
// holiday sections it lacks, so an operator's calendar is never overwritten. The holidays'
// pictures lie in programFolder's "image" folder. False when the file could not be written.
bool writeDefaultContent(IniStore &file, const QString &programFolder);

} // namespace Calendar
