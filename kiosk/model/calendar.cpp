/*
 * Holds the calendar's rules apart from its windows: where its data file lies, which day falls in
 * which grid cell, how colours and event texts pass between file and screen, and what a new file
 * is filled with. A date ties the parts together: dateKey writes it as a section name and
 * MonthGrid::cellKey builds the same text for a day's cell. Event text is stored as one line of
 * HTML, made by entryHtml and turned back by HtmlToPlainText. The readers bring their own defaults
 * for absent keys, so they also work on a file that writeDefaultContent has not filled.
 */
#include "model/calendar.h"

#include "common/inistore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString BrowserPageAddress;

namespace Calendar {

// Normally the folder that holds the settings file. When the settings path names a folder instead
// of a file, the program's folder is taken.
QString CalendarDataFolder(const QString &settingsFilePath, const QString &programFolder)
{
    QString folder;
    if (!settingsFilePath.isEmpty() && QFileInfo(localPath(settingsFilePath)).isDir())
        folder = programFolder;
    else
        folder = QFileInfo(localPath(settingsFilePath)).path();
    folder = QDir::toNativeSeparators(folder);
    // filePath and defaultPicture add the separator themselves, so trailing ones go. The size test
    // keeps a lone "/" from being cut down to nothing.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

QString filePath(const QString &folder)
{
    return folder + QDir::separator() + FileName;
}

QString defaultPicture(const QString &folder)
{
    return folder + QDir::separator() + QStringLiteral("image") + QDir::separator()
        + QStringLiteral("event.png");
}

// Stored paths may use backslashes. Off Windows they are turned into slashes for file access; the
// stored text itself is not changed.
QString localPath(const QString &stored)
{
#ifdef Q_OS_WIN
    return stored;
#else
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
#endif
}

// Day and month carry no leading zero: 8 March 2017 is "8.3.2017". Section names in the file must
// have this form, or the lookup by key misses them.
QString dateKey(int day, int month, int year)
{
    return QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year);
}

QString dateKey(const QDate &date)
{
    return dateKey(date.day(), date.month(), date.year());
}

const QStringList &MonthNames()
{
    static const QStringList names {
        QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь"),
    };
    return names;
}

QString monthName(int month)
{
    // A month outside 1 to 12 gives an empty name instead of an index out of the list.
    return month >= 1 && month <= 12 ? MonthNames().at(month - 1) : QString();
}

const QStringList &ShortDayNames()
{
    // The kiosk speaks Russian whatever the machine's locale.
    static const QStringList names { QStringLiteral("Пн"), QStringLiteral("Вт"),
                                     QStringLiteral("Ср"), QStringLiteral("Чт"),
                                     QStringLiteral("Пт"), QStringLiteral("Сб"),
                                     QStringLiteral("Вс") };
    return names;
}

// Column of the 1st, with Monday as 0 and Sunday as 6; QDate counts Monday as 1. March 2017 began
// on a Wednesday, so it gives 2.
int MonthGrid::firstWeekday() const
{
    return QDate(year, month, 1).dayOfWeek() - 1;
}

int MonthGrid::dayCount() const
{
    return QDate(year, month, 1).daysInMonth();
}

// Day number in a cell, or 0 for a cell outside the month. Row 0 is the weekday header, so days
// use rows 1 to 6; six rows are enough even for 31 days starting on a Sunday.
int MonthGrid::dayAt(int row, int column) const
{
    if (row < 1 || row > 6 || column < 0 || column > 6)
        return 0;
    // March 2017 has firstWeekday 2: row 1, column 2 gives 2 + 0 - 2 + 1 = 1, and row 5, column 4
    // gives 4 + 28 - 2 + 1 = 31. The next cell gives 32 and counts as empty.
    const int d = column + 7 * (row - 1) - firstWeekday() + 1;
    return d >= 1 && d <= dayCount() ? d : 0;
}

QString MonthGrid::cellText(int row, int column) const
{
    if (row == 0)
        return column >= 0 && column < 7 ? ShortDayNames().at(column) : QString();
    const int d = dayAt(row, column);
    return d ? QString::number(d) : QString();
}

// For a day's cell this equals dateKey of that date. An empty cell gives a key such as ".3.2017",
// which has no day and so matches no date.
QString MonthGrid::cellKey(int row, int column) const
{
    return cellText(row, column) + QLatin1Char('.') + QString::number(month) + QLatin1Char('.')
        + QString::number(year);
}

// The inverse of dayAt, but x is the column and y the row, while dayAt takes the row first. For 8
// March 2017 the index is 7 + 2 = 9, so column 2, row 2. The day is not checked against the
// month's length.
QPoint MonthGrid::cellOfDay(int day) const
{
    const int index = day - 1 + firstWeekday();
    return QPoint(index % 7, index / 7 + 1);
}

// December runs over into January of the next year; previous does the reverse.
MonthGrid MonthGrid::next() const
{
    return month == 12 ? MonthGrid { year + 1, 1 } : MonthGrid { year, month + 1 };
}

MonthGrid MonthGrid::previous() const
{
    return month == 1 ? MonthGrid { year - 1, 12 } : MonthGrid { year, month - 1 };
}

QString monthHeader(const MonthGrid &grid, HeaderSeparator separator)
{
    const QString gap =
        separator == HeaderSeparator::Wide ? QStringLiteral("    ") : QStringLiteral(" ");
    return monthName(grid.month) + gap + QString::number(grid.year) + QStringLiteral(" года.");
}

QString nextCaption(const MonthGrid &grid)
{
    return monthName(grid.next().month);
}

QString previousCaption(const MonthGrid &grid)
{
    return monthName(grid.previous().month);
}

QString todayLine(const QDate &today)
{
    return QStringLiteral("Сегодня: ") + today.toString(QStringLiteral("dd.MM.yyyy"))
        + QStringLiteral(" года.");
}

// Puts the tile beside its cell so that it does not cover it, opening towards the middle of the
// grid: to the right for columns 0 to 2, else to the left; below for rows up to 3, else above.
QPoint tilePosition(int column, int row, int columnWidth, int rowHeight, int gridLeft, int gridTop)
{
    const int p = columnWidth + GridLineWidth;
    const int q = rowHeight + GridLineWidth;
    // With p = 100 and gridLeft = 0, column 2 puts the tile's left edge at 300, the cell's right
    // side. Column 3 puts the tile's right edge at 300, the cell's left side.
    const int x = column <= 2 ? gridLeft + (column + 1) * p : gridLeft + column * p - TileWidth;
    const int y = row <= 3 ? gridTop + (row + 1) * q : gridTop + row * q - TileHeight;
    return QPoint(x, y);
}

namespace {

struct NamedColour
{
    const char *name;
    // Either 0x00BBGGRR, with red in the lowest byte, or 0xFF0000nn, where nn is an index into
    // SystemRgb. clNone and clDefault are special values that colourToArgb handles on their own.
    quint32 value;
};

// Names in the order a value is written back: the first name of a value wins.
constexpr NamedColour NamedColours[] = {
    { "clBlack", 0x000000 },
    { "clMaroon", 0x000080 },
    { "clGreen", 0x008000 },
    { "clOlive", 0x008080 },
    { "clNavy", 0x800000 },
    { "clPurple", 0x800080 },
    { "clTeal", 0x808000 },
    { "clGray", 0x808080 },
    { "clSilver", 0xC0C0C0 },
    { "clRed", 0x0000FF },
    { "clLime", 0x00FF00 },
    { "clYellow", 0x00FFFF },
    { "clBlue", 0xFF0000 },
    { "clFuchsia", 0xFF00FF },
    { "clAqua", 0xFFFF00 },
    { "clWhite", 0xFFFFFF },
    { "clMoneyGreen", 0xC0DCC0 },
    { "clSkyBlue", 0xF0CAA6 },
    { "clCream", 0xF0FBFF },
    { "clMedGray", 0xA4A0A0 },
    { "clNone", clNone },
    { "clDefault", clDefault },
    { "clScrollBar", 0xFF000000 },
    { "clBackground", 0xFF000001 },
    { "clActiveCaption", 0xFF000002 },
    { "clInactiveCaption", 0xFF000003 },
    { "clMenu", 0xFF000004 },
    { "clWindow", 0xFF000005 },
    { "clWindowFrame", 0xFF000006 },
    { "clMenuText", 0xFF000007 },
    { "clWindowText", 0xFF000008 },
    { "clCaptionText", 0xFF000009 },
    { "clActiveBorder", 0xFF00000A },
    { "clInactiveBorder", 0xFF00000B },
    { "clAppWorkSpace", 0xFF00000C },
    { "clHighlight", 0xFF00000D },
    { "clHighlightText", 0xFF00000E },
    { "clBtnFace", 0xFF00000F },
    { "clBtnShadow", 0xFF000010 },
    { "clGrayText", 0xFF000011 },
    { "clBtnText", 0xFF000012 },
    { "clInactiveCaptionText", 0xFF000013 },
    { "clBtnHighlight", 0xFF000014 },
    { "cl3DDkShadow", 0xFF000015 },
    { "cl3DLight", 0xFF000016 },
    { "clInfoText", 0xFF000017 },
    { "clInfoBk", 0xFF000018 },
    { "clHotLight", 0xFF00001A },
    { "clGradientActiveCaption", 0xFF00001B },
    { "clGradientInactiveCaption", 0xFF00001C },
    { "clMenuHighlight", 0xFF00001D },
    { "clMenuBar", 0xFF00001E },
};

// The system colours 0-30 as 0xRRGGBB: a light desktop with a blue highlight.
constexpr quint32 SystemRgb[31] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// Swaps the red and blue bytes and leaves green in place: clSkyBlue, 0xF0CAA6, becomes 0xA6CAF0.
// The top byte is dropped.
quint32 bgrToRgb(quint32 bgr)
{
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

// Accepts a colour name in any letter case, hexadecimal after "$" or "0x", or a decimal number.
// Empty or unreadable text gives nullopt, so that the caller can choose the default.
std::optional<quint32> colourFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColour &c : NamedColours) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    }
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // 32 bits, signed or not: system colours are often written as negative numbers.
    if (!ok || value > 0xFFFFFFFFLL || value < -0x80000000LL || t.endsWith(QLatin1Char('-')))
        return std::nullopt;
    // toLongLong accepts a sign after the prefix is cut off, so "$-1" would otherwise pass as -1.
    if (t.startsWith(QLatin1Char('$')) && t.mid(1).startsWith(QLatin1Char('-')))
        return std::nullopt;
    // A negative number wraps to its 32-bit pattern: -16777201 becomes 0xFF00000F, which is
    // clBtnFace.
    return quint32(value);
}

QString colourToText(quint32 value)
{
    for (const NamedColour &c : NamedColours) {
        if (c.value == value)
            return QLatin1String(c.name);
    }
    // A value without a name is written with eight digits, 0x123456 as "$00123456", a form that
    // colourFromText reads back to the same value.
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The names keep the table's order. clNone and clDefault are left out because they stand for no
// definite colour.
QStringList pickerColourNames()
{
    QStringList names;
    for (const NamedColour &c : NamedColours) {
        if (c.value != clNone && c.value != clDefault)
            names.append(QLatin1String(c.name));
    }
    return names;
}

// Turns a stored value into 0xAARRGGBB for painting. The special values come first: both later
// branches return an opaque colour, so clNone would otherwise not come out transparent.
quint32 colourToArgb(quint32 value)
{
    if (value == clNone)
        return 0x00000000;
    if (value == clDefault)
        return 0xFFFFFFFF;
    // A top byte of FF marks a system colour. clBtnFace, 0xFF00000F, has index 15 and gives
    // 0xFFF0F0F0. The bound keeps an index past the table from reading beyond it; such a value is
    // shown black.
    if ((value & 0xFF000000) == 0xFF000000) {
        const quint32 n = value & 0xFFFFFF;
        return 0xFF000000 | (n < 31 ? SystemRgb[n] : 0x000000);
    }
    // An ordinary colour: clRed, 0x0000FF, becomes 0xFFFF0000.
    return 0xFF000000 | bgrToRgb(value & 0xFFFFFF);
}

namespace {

// The default stands in both for an absent key and for text that is not a colour, so a typing
// error in the file does not turn into black.
quint32 readColour(const IniReader &file, const QString &key, quint32 def)
{
    return colourFromText(file.readString(AppearanceSection, key, QString())).value_or(def);
}

} // namespace

// Colours start from the values that a new CalendarAppearance holds, and each is passed as its own
// default. Changing those initial values therefore changes what an incomplete file looks like.
CalendarAppearance CalendarAppearance::read(const IniReader &file)
{
    CalendarAppearance a;
    const QString &s = AppearanceSection;
    a.fontSize = file.readInteger(s, QStringLiteral("fontsize"), 14);
    a.fontName = file.readString(s, QStringLiteral("fontname"), QStringLiteral("Times New Roman"));
    a.DownBorderColor = readColour(file, QStringLiteral("DownBorderColor"), a.DownBorderColor);
    a.DownColor = readColour(file, QStringLiteral("DownColor"), a.DownColor);
    a.DownTextColor = readColour(file, QStringLiteral("DownTextColor"), a.DownTextColor);
    a.HoverBorderColor = readColour(file, QStringLiteral("HoverBorderColor"), a.HoverBorderColor);
    a.HoverColor = readColour(file, QStringLiteral("HoverColor"), a.HoverColor);
    a.HoverTextColor = readColour(file, QStringLiteral("HoverTextColor"), a.HoverTextColor);
    a.TextColor = readColour(file, QStringLiteral("TextColor"), a.TextColor);
    a.saturday = file.readInteger(s, QStringLiteral("saturday"), 0) != 0;
    a.sunday = file.readInteger(s, QStringLiteral("sunday"), 1) != 0;
    a.output = readColour(file, QStringLiteral("output"), a.output);
    a.holiday = readColour(file, QStringLiteral("holiday"), a.holiday);
    a.event = readColour(file, QStringLiteral("event"), a.event);
    return a;
}

// Loads only the kind of each section, so that a whole month can be marked without reading texts
// and pictures; readEntry fetches those for one date. Sections are not filtered, and one without
// eventday counts as kind 1.
CalendarEntries CalendarEntries::read(const IniReader &file)
{
    CalendarEntries entries;
    for (const QString &section : file.sections())
        entries.m_kinds.insert(section, file.readInteger(section, QStringLiteral("eventday"), 1));
    return entries;
}

// Does not check that the section exists: an unknown key gives an entry of kind 1 with no text and
// the default picture. The event field is the stored HTML, not plain text.
CalendarEntry readEntry(const IniReader &file, const QString &key, const QString &folder)
{
    CalendarEntry e;
    e.key = key;
    e.eventday = file.readInteger(key, QStringLiteral("eventday"), 1);
    e.event = file.readString(key, QStringLiteral("event"), QString());
    e.image = file.readString(key, QStringLiteral("image"), defaultPicture(folder));
    e.file = file.readString(key, QStringLiteral("file"), QString());
    return e;
}

// The kind comes from the file as a plain number, so values outside the enumeration can arrive
// here; they are drawn black.
quint32 kindColour(const CalendarAppearance &look, int kind)
{
    switch (kind) {
    case int(CalendarEntryKind::Event):
        return look.event;
    case int(CalendarEntryKind::DayOff):
        return look.output;
    case int(CalendarEntryKind::Holiday):
        return look.holiday;
    default:
        return 0x000000;
    }
}

QString entryHtml(const QString &plainText)
{
    QString text = plainText;
    // Markup characters typed are text: unescaped, "<b>" would vanish into a tag on the tile.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    // These two must follow the ampersand's replacement. The other way round, "<" would become
    // "&lt;" and then "&amp;lt;", and the tile would show the code instead of the character.
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // The stored value is one line; each typed line break is kept as a tag.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n|\u2028|\u2029"));
    // Done after the escaping, which would otherwise turn the new tags into visible text. The
    // pattern tries "\r\n" first, so a Windows line end gives one break, not two.
    text.replace(lineBreak, QStringLiteral("<br>"));
    return QStringLiteral("<body> <p align=\"center\"> ") + text + QStringLiteral("</p> </body>");
}

namespace {

// Drops <script>…</script> and <style>…</style> blocks, as one pattern with a lazy body
// ("<(script|style)\b[^>]*>.*?</\1\s*>") would. That pattern searches the rest of the text
// again from every opening tag that has no closing tag, so a long stored value full of them
// held the editor for minutes. An opening without its closing tag means no later opening of
// that name has one either: that name is then left alone.
QString withoutHiddenBlocks(const QString &html)
{
    const auto options = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression eitherOpening(QStringLiteral("<(script|style)\\b[^>]*>"),
                                                  options);
    static const QRegularExpression scriptOpening(QStringLiteral("<(script)\\b[^>]*>"), options);
    static const QRegularExpression styleOpening(QStringLiteral("<(style)\\b[^>]*>"), options);
    static const QRegularExpression scriptClosing(QStringLiteral("</script\\s*>"), options);
    static const QRegularExpression styleClosing(QStringLiteral("</style\\s*>"), options);

    // Each flag falls once an opening of its name has no closing tag after it. Each name can fail
    // only once, so the futile searches to the end of the text number two at most.
    bool scriptMayClose = true;
    bool styleMayClose = true;
    QString text;
    // copied is the end of the last dropped block, up to which the input has been dealt with; from
    // is where the next search for an opening starts. They differ after an opening that is left
    // alone.
    qsizetype copied = 0;
    qsizetype from = 0;
    while (scriptMayClose || styleMayClose) {
        const QRegularExpression &opening = !styleMayClose ? scriptOpening
            : !scriptMayClose                              ? styleOpening
                                                           : eitherOpening;
        const QRegularExpressionMatch open = opening.match(html, from);
        if (!open.hasMatch())
            break;
        // Every letter of both names has one UTF-16 unit in any case, so the length tells.
        const bool script = open.capturedLength(1) == 6;
        const QRegularExpressionMatch close =
            (script ? scriptClosing : styleClosing).match(html, open.capturedEnd());
        if (!close.hasMatch()) {
            (script ? scriptMayClose : styleMayClose) = false;
            // Steps on by one character, not past the whole match, because an opening of the other
            // name can lie inside it: in "<script <style>x</style>" the first match swallows
            // "<style>", which still has to be found.
            from = open.capturedStart() + 1;
            continue;
        }
        // Keeps the text between the last dropped block and this one. In "a<style>p{}</style>b"
        // this adds "a", copied becomes 19, and the final step adds "b".
        text += QStringView(html).sliced(copied, open.capturedStart() - copied);
        copied = from = close.capturedEnd();
    }
    // A dropped block ends past position 0, so 0 means that none was dropped and the input can be
    // returned as it is.
    if (copied == 0)
        return html;
    text += QStringView(html).sliced(copied);
    return text;
}

} // namespace

// Turns stored HTML into text for editing; the order of the steps matters. Hidden blocks go first,
// since removing tags alone would leave their script or style code as text. An unclosed one loses
// only its tag and its content stays.
QString HtmlToPlainText(const QString &html)
{
    QString text = withoutHiddenBlocks(html);
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Breaks must become line ends before all tags are removed, or the lines would run together.
    text.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    // Blanks collapse within each line: [ \t\r\f\v] without "\n", as PCRE's \v is every
    // vertical space. One pass over the whole text: a pass per line cost more than all the
    // rest on a value of many short lines.
    static const QRegularExpression spaces(
        QStringLiteral("[ \\t\\x{0B}-\\x{0D}\\x{85}\\x{2028}\\x{2029}]+"));
    text.replace(spaces, QStringLiteral(" "));
    // Trimming each line drops the blanks around a break; the trim after joining drops empty lines
    // at both ends, while those in the middle stay.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    text = lines.join(QLatin1Char('\n')).trimmed();
    // Entities are decoded only after the tags are gone, or a typed "<b>", stored as "&lt;b&gt;",
    // would be removed as a tag. Coming after the collapsing, several "&nbsp;" in a row keep their
    // number of blanks.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Must stay last: "&amp;lt;" stands for the typed text "&lt;", and decoding the ampersand
    // earlier would turn it into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

namespace {

struct DefaultKey
{
    const char *key;
    const char *value;
};

// The "file" row is the marker that writeDefaultContent looks for; its value must read as 1, or
// the defaults would be gone through again at each call.
constexpr DefaultKey DefaultLook[] = {
    { "file", "1" },
    { "fontsize", "14" },
    { "fontname", "Times New Roman" },
    { "DownBorderColor", "claqua" },
    { "DownColor", "claqua" },
    { "DownTextColor", "clBlack" },
    { "HoverBorderColor", "clNavy" },
    { "HoverColor", "claqua" },
    { "HoverTextColor", "clBlack" },
    { "TextColor", "clBlack" },
    { "Saturday", "0" },
    { "Sunday", "1" },
    { "output", "clRed" },
    { "holiday", "clRed" },
    { "event", "clRed" },
};

struct DefaultHoliday
{
    // The date in dateKey's form, without leading zeros.
    QString section;
    // Goes into the HTML as it stands, without entryHtml's escaping, so it must hold no markup
    // characters.
    QString name;
    // A file name in the program's image folder. The suffix matters: calendar_pictures chooses the
    // format to write from the suffix of its target name.
    QString picture;
};

QList<DefaultHoliday> defaultHolidays()
{
    return {
        { QStringLiteral("31.12.2017"), QStringLiteral("Новый год"),
          QStringLiteral("Новый год.jpg") },
        { QStringLiteral("23.2.2017"), QStringLiteral("День защитника отечества"),
          QStringLiteral("23 февраля.PNG") },
        { QStringLiteral("8.3.2017"), QStringLiteral("8 Марта"), QStringLiteral("8 марта.jpg") },
        { QStringLiteral("9.5.2017"), QStringLiteral("День победы"), QStringLiteral("9 мая.jpg") },
    };
}

} // namespace

// Fills a file that has no marker yet and keeps what an operator has entered. True means that the
// marker was there already or that the batch was committed.
bool writeDefaultContent(IniStore &file, const QString &programFolder)
{
    if (file.readInteger(AppearanceSection, QStringLiteral("file"), 0) == 1)
        return true;
    // An unreadable file also looks as if it had no marker. Stopping here keeps the defaults from
    // being written over content that could not be seen.
    if (!file.isReadable())
        return false;

    // Set by a section other than the appearance one, or by an appearance key other than the
    // marker. A file holding only "file=0" still counts as empty.
    bool operatorContent = false;
    for (const QString &section : file.sections()) {
        if (section.compare(AppearanceSection, Qt::CaseInsensitive) != 0) {
            operatorContent = true;
            break;
        }
        for (const QString &key : file.keys(section)) {
            if (key.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
                operatorContent = true;
        }
    }

    file.beginBatch();
    for (const DefaultKey &k : DefaultLook) {
        const QString key = QLatin1String(k.key);
        const bool isMarker = key == QLatin1String("file");
        // The marker is written in any case, replacing a value other than 1. Beside operator
        // content, the other keys are added only where they are absent.
        if (isMarker || !operatorContent || !file.valueExists(AppearanceSection, key))
            file.writeString(AppearanceSection, key, QLatin1String(k.value));
    }
    const QString sep = QDir::separator();
    for (const DefaultHoliday &h : defaultHolidays()) {
        // A date the operator has already entered is left whole: keys missing from its section are
        // not filled in.
        if (operatorContent && file.sectionExists(h.section))
            continue;
        file.writeString(h.section, QStringLiteral("event"),
                         QStringLiteral("<body> <p align=\"center\"> ") + h.name
                             + QStringLiteral(" </p> </body>"));
        file.writeString(h.section, QStringLiteral("image"),
                         programFolder + sep + QStringLiteral("image") + sep + h.picture);
        file.writeString(h.section, QStringLiteral("file"), QString());
        file.writeInteger(h.section, QStringLiteral("eventday"), 3);
    }
    // The writes above are not checked one by one; this result is what tells the caller whether
    // the defaults were stored.
    return file.commitBatch();
}

} // namespace Calendar
