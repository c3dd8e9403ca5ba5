#pragma once

// What the calendar editor's files share (calendareditor.cpp: opening, the entry list and the
// file work; calendareditorlayout.cpp: the controls of the two variants;
// calendareditorpreview.cpp: the preview tile and the look). No other file includes it.

#include "calendareditor.h"

#include <QColor>
#include <QIcon>
#include <QRect>

#include <array>

namespace CalendarEditorParts {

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

const Layout &layoutOf(CalendarEditor::Variant variant);

QColor shown(quint32 value);
QIcon swatch(quint32 value);

constexpr int CellPickerOutput = 7;
constexpr int CellPickerHoliday = 8;
constexpr int CellPickerEvent = 9;

} // namespace CalendarEditorParts
