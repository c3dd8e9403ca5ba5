/*
 * Applies the look chosen in the calendar editor to the preview tile AdvMetroTile1 and to the
 * settings file. Tile colours and font change just the preview until saveLookClick stores them
 * together, whereas day-cell colours and days off are written as soon as they change. Font sizes
 * pass through fontSize() both for the preview and for saving, and the two paths share
 * m_refusedSize so that one bad text is not reported again when focus returns.
 */
#include "calendareditor.h"

#include "BrowserChrom.h"
#include "MyCalendar.h"
#include "calendareditor_p.h"
#include "common/inistore.h"
#include "components/dialogs.h"
#include "components/entrytile.h"
#include "windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>

using namespace CalendarWriter;
using namespace CalendarEditorParts;

void CalendarEditor::pictureClick()
{
    // One filter lists a pattern for each format Qt can read here, such as "*.png *.jpg", so the
    // choice follows the installed image plugins.
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    const QString path =
        chooseFile({ QStringLiteral("Картинки (%1)").arg(patterns.join(QLatin1Char(' '))) },
                   QStringLiteral("Картинка"));
    if (path.isEmpty())
        return;
    m_lastFile = path;
    // The field and m_rememberedPicture get the platform's separators ("C:/a/b.png" becomes
    // "C:\a\b.png" on Windows), while m_lastFile and the tile keep Qt's form.
    const QString stored = QDir::toNativeSeparators(path);
    // A picture that cannot be decoded leaves the preview empty, without a word.
    AdvMetroTile1->loadPicture(path);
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
    // The position in ColorBox decides the role: 0 to 2 are the pressed state, 3 to 5 hovering, 6
    // the normal text.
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
    // Pickers below CellPickerOutput recolour the tile and return before anything is written.
    if (picker < CellPickerOutput) {
        applyTileColours();
        return;
    }
    const quint32 output = pickerColour(ColorBox[CellPickerOutput]);
    const quint32 holiday = pickerColour(ColorBox[CellPickerHoliday]);
    const quint32 event = pickerColour(ColorBox[CellPickerEvent]);
    if (FormCalendar)
        FormCalendar->setDayCellColours(event, output, holiday);
    // The same index selects the key and the box, so colourKeys() and ColorBox must stay in the
    // same order.
    const QString key = colourKeys()[picker];
    const quint32 colour = pickerColour(ColorBox[picker]);
    write([key, colour](Editor &, IniStore &file) { return writeColour(file, key, colour); },
          m_editor.CurrentEntryKey());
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
            // Recorded before the message opens, because the returning focus can run this check
            // again.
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
    // A box other than CheckBox12 counts as Sunday.
    const QString key = box == CheckBox12 ? QStringLiteral("Saturday") : QStringLiteral("Sunday");
    const bool dayOff = box->isChecked();
    if (!write([key, dayOff](Editor &, IniStore &file) { return writeDayOff(file, key, dayOff); },
               m_editor.CurrentEntryKey())) {
        // The box shows what the file holds.
        box->setChecked(!dayOff);
    }
}

void CalendarEditor::saveLookClick()
{
    const QString size = fontSizeField->text();
    // An unusable size stops the whole save, so neither font name nor colours are written without
    // it.
    if (!fontSize(size)) {
        m_refusedSize = size;
        showMessage(window(), fontSizeRefusedText(size));
        return;
    }
    std::array<quint32, ColourCount> colours {};
    for (int i = 0; i < ColourCount; ++i)
        colours[i] = pickerColour(ColorBox[i]);
    const QString name = fontNameBox->currentText();
    write([size, name, colours](Editor &,
                                IniStore &file) { return saveLook(file, size, name, colours); },
          m_editor.CurrentEntryKey());
    if (isOpen())
        applyFontSize(false);
}
