/*
 * Moves the general tab's values between the INI files and RuntimeSettings. On opening,
 * readOpeningFiles gathers the snapshots and refreshOnOpening copies the main one into the state.
 * On saving, writeKeys returns a fresh snapshot of the written file, the kind of reader
 * refreshOnSave and refreshStyleName take their values from. The two refreshes treat a bad number
 * differently: opening keeps the previous value, saving falls back to the default. storePassword
 * works on the locator file alone.
 */
#include "model/generalsettings.h"

#include "common/inistore.h"
#include "common/passwordcheck.h"
#include "model/calendar.h"
#include "model/startupsettings.h"

#include <QDir>
#include <QFileInfo>

using StartupSettings::scaled;
using StartupSettings::toDecimal;

namespace GeneralSettings {

// cityIndex returns positions in this table, so inserting or moving an entry changes the row that
// belongs to a code. The first entry's code, 27611, is also the default city in refreshOnSave.
const QList<City> &cityTable()
{
    static const QList<City> table = {
        { "Москва", "27611" },        { "С-Петербург", "26062" },   { "Абакан", "29865" },
        { "Архангельск", "22550" },   { "Астрахань", "34880" },     { "Барнаул", "29838" },
        { "Белгород", "34214" },      { "Благовещенск", "31510" },  { "Брянск", "26898" },
        { "Владивосток", "31960" },   { "Владикавказ", "37228" },   { "Владимир", "27532" },
        { "Волгоград", "34560" },     { "Вологда", "27037" },       { "Воронеж", "34122" },
        { "Горно-Алтайск", "36052" }, { "Грозный", "37235" },       { "Дербент", "37470" },
        { "Екатеринбург", "28440" },  { "Иваново", "27347" },       { "Ижевск", "28411" },
        { "Йошкар-Ола", "99990" },    { "Иркутск", "30710" },       { "Казань", "27595" },
        { "Калининград", "26702" },   { "Калуга", "27703" },        { "Карачаевск", "37116" },
        { "Кемерово", "29642" },      { "Киров", "27196" },         { "Кострома", "27333" },
        { "Краснодар", "34929" },     { "Красноярск", "29574" },    { "Кудымкар", "28116" },
        { "Курган", "28661" },        { "Курск", "34009" },         { "Кызыл", "36096" },
        { "Липецк", "27930" },        { "Магадан", "25913" },       { "Майкоп", "37021" },
        { "Махачкала", "37472" },     { "Мин.Воды", "37054" },      { "Мурманск", "22113" },
        { "Нальчик", "37212" },       { "Набер.Челны", "28506" },   { "Назрань", "99946" },
        { "Нефтеюганск", "23848" },   { "Нижневартовск", "23471" }, { "Н.Новгород", "27553" },
        { "Новгород", "26179" },      { "Новороссийск", "37006" },  { "Новосибирск", "29634" },
        { "Норильск", "23078" },      { "Омск", "28698" },          { "Орел", "27906" },
        { "Оренбург", "35121" },      { "Пенза", "27962" },         { "Пермь", "28225" },
        { "Петрозаводск", "22820" },  { "Петроп.-Камч", "32540" },  { "Псков", "26258" },
        { "Пятигорск", "37050" },     { "Ростов-на-Д", "34731" },   { "Рязань", "27731" },
        { "Самара", "28900" },        { "Саранск", "27760" },       { "Саратов", "34172" },
        { "Смоленск", "26781" },      { "Сочи", "37099" },          { "Ставрополь", "34949" },
        { "Сургут", "23849" },        { "Сыктывкар", "23804" },     { "Тамбов", "27947" },
        { "Тверь", "27402" },         { "Тольятти", "27890" },      { "Томск", "29430" },
        { "Тула", "27719" },          { "Тюмень", "28367" },        { "Улан-Удэ", "30823" },
        { "Ульяновск", "27786" },     { "Уфа", "28722" },           { "Хабаровск", "31735" },
        { "Ханты-Манс", "23933" },    { "Чебоксары", "27581" },     { "Челябинск", "28642" },
        { "Чита", "30758" },          { "Элиста", "34861" },        { "Ю.-Сахалинск", "32150" },
        { "Якутск", "24959" },        { "Ярославль", "27331" },
    };
    return table;
}

// Compares the whole text exactly: "26062" gives row 1, while an empty code or one with added
// spaces gives -1.
int cityIndex(const QString &code)
{
    const QList<City> &table = cityTable();
    for (int i = 0; i < table.size(); ++i) {
        if (code == QLatin1String(table.at(i).code))
            return i;
    }
    return -1;
}

// The order is fixed whatever was chosen first, so equal sets give equal text. With no style set
// the join is empty and "[]" remains, the same text refreshOnSave uses as its default.
QString styleSetText(const StyleSet &set)
{
    QStringList names;
    if (set.bold)
        names << QStringLiteral("fsBold");
    if (set.italic)
        names << QStringLiteral("fsItalic");
    if (set.underline)
        names << QStringLiteral("fsUnderline");
    return u'[' + names.join(u',') + u']';
}

// Both ends belong to the range: with FontSize, "1" and "200" pass, while "0", "201" and text that
// is no whole number give nullopt.
std::optional<int> checkedNumber(const QString &text, NumberRule rule)
{
    const std::optional<int> value = toDecimal(text);
    if (!value || *value < rule.minimum || *value > rule.maximum)
        return std::nullopt;
    return value;
}

// Leaves ButtonFontStyles, WeatherEnabled, CityCode and StyleName untouched; only the save
// functions below refresh those.
OpeningResult refreshOnOpening(const IniReader &main, RuntimeSettings &state)
{
    OpeningResult result;
    // The result keeps the key pointer itself, not a copy, so keys passed here must be string
    // literals or live as long as the result.
    auto timing = [&](const char *key, const char *def, int factor, int &target) {
        // The default is text too and goes through the same parsing, so a missing key yields the
        // default and is not reported; only a value present but unparsable is.
        if (const auto value = toDecimal(main.readString("time", key, def)))
            target = scaled(*value, factor);
        else
            result.wrongTimings.append(key);
    };
    // The order of these calls is the order of wrongTimings. The factors turn 5 seconds into 5000
    // ms and 30 minutes into 1800000 ms, while the idle time stays in seconds.
    timing("image", "5", 1000, state.SlideInterval);
    timing("page", "20", 1, state.IdleTimeout);
    timing("readsetting", "30", 60000, state.RereadInterval);
    state.PhotoFolder = main.readString("dir", "Dirimage", QStringLiteral("Папка с фото"));
    state.VideoFolder = main.readString("dir", "Dirvideo", QStringLiteral("Папка с видео"));
    state.ScrollingTextFile = main.readString("file", "ScrollingText", QStringLiteral("text.txt"));
    // A value that is not a whole number leaves the previous value.
    auto number = [&](const char *section, const char *key, const char *def, int &target) {
        if (const auto value = toDecimal(main.readString(section, key, def)))
            target = *value;
    };
    // Unlike the timings, a bad number here or in the font sizes is not reported to the caller.
    number("file", "speedScrollingText", "1", state.ScrollingTextSpeed);
    state.ButtonFontName = main.readString("font", "style", QStringLiteral("Шрифт"));
    number("font", "size", "8", state.ButtonFontSize);
    number("font", "sizesite", "8", state.SiteButtonFontSize);
    state.SiteButtonCaption = main.readString("Name", "ButtonSite", QStringLiteral("САЙТ"));
    state.SiteAddress = main.readString("site", "site", QStringLiteral("Адрес сайта"));
    return result;
}

// An unparsable number never keeps the old value here: "abc" under image becomes 5 and so 5000 ms,
// where refreshOnOpening would leave SlideInterval as it was.
void refreshOnSave(const IniReader &main, RuntimeSettings &state)
{
    auto number = [&](const char *section, const char *key, int def) {
        return toDecimal(main.readString(section, key, QString::number(def))).value_or(def);
    };
    state.SlideInterval = scaled(number("time", "image", 5), 1000);
    state.IdleTimeout = number("time", "page", 20);
    state.RereadInterval = scaled(number("time", "readsetting", 30), 60000);
    state.PhotoFolder = main.readString("dir", "Dirimage", QStringLiteral("Папка с фото"));
    state.VideoFolder = main.readString("dir", "Dirvideo", QStringLiteral("Папка с видео"));
    state.ScrollingTextFile = main.readString("file", "ScrollingText", QStringLiteral("text.txt"));
    state.ScrollingTextSpeed = number("file", "speedScrollingText", 1);
    state.ButtonFontName = main.readString("font", "style", QStringLiteral("Шрифт"));
    state.ButtonFontSize = number("font", "size", 8);
    state.SiteButtonFontSize = number("font", "sizesite", 8);
    state.SiteButtonCaption = main.readString("Name", "ButtonSite", QStringLiteral("САЙТ"));
    // This fallback text differs from the one refreshOnOpening uses for the same key.
    state.SiteAddress = main.readString("site", "site", QStringLiteral("Сайт"));
    state.ButtonFontStyles = main.readString("Font", "StyleFont", QStringLiteral("[]"));
    state.WeatherEnabled = main.readBool("Weather", "read", true);
    state.CityCode = main.readString("weather", "sity", QStringLiteral("27611"));
}

void refreshStyleName(const IniReader &main, RuntimeSettings &state)
{
    // Without the key the error text itself becomes the style name, so code using StyleName must
    // cope with a name that is no style.
    state.StyleName = main.readString("style", "styletest", QStringLiteral("Ошибка при чтении!"));
}

// Reads several files one after another and blocks on each, so it belongs on a reader thread. The
// locator comes first because the other paths derive from it.
OpeningFiles readOpeningFiles(const QString &locatorPath, const QString &defaultMain)
{
    OpeningFiles f;
    f.mainPath = IniSnapshot(locatorPath).readString("file", "filedir", defaultMain);
    f.folder = QFileInfo(f.mainPath).isDir();
    // A missing file is not a folder, so it still gets a snapshot; a null main stands for a folder
    // only.
    if (!f.folder)
        f.main = std::make_shared<const IniSnapshot>(f.mainPath);
    // Takes the directory that contains mainPath: on Windows D:/kiosk/main.ini gives D:\kiosk\, to
    // which the two file names are appended.
    const QString folder =
        QDir::toNativeSeparators(QFileInfo(f.mainPath).absolutePath()) + QDir::separator();
    f.schedulePath = folder + StartupSettings::ScheduleFileName;
    f.calendarPath = folder + Calendar::FileName;
    f.schedule = std::make_shared<const IniSnapshot>(f.schedulePath);
    f.calendar = std::make_shared<const IniSnapshot>(f.calendarPath);
    return f;
}

// The single writes only collect in the batch, so their results are not looked at; commitBatch
// decides for all of them. The returned snapshot is read anew from disk rather than built from
// values.
std::shared_ptr<const IniSnapshot> writeKeys(const QString &path, const QList<KeyValue> &values)
{
    IniStore ini(path);
    ini.beginBatch();
    for (const KeyValue &v : values)
        ini.writeString(QLatin1String(v.section), QLatin1String(v.key), v.value);
    if (!ini.commitBatch())
        return nullptr;
    return std::make_shared<const IniSnapshot>(path);
}

std::optional<QString> storePassword(const QString &locatorPath, const QString &newPassword)
{
    IniStore ini(locatorPath);
    QString plain = newPassword;
    if (plain.isEmpty()) {
        const QString old = ini.readString("passwd", "passwd", QString());
        // With no new password there is work only if a stored one is still plain. Hashing an
        // already hashed value would lock out its owner. The empty string returned is a value,
        // distinct from the nullopt of a failure.
        if (!ini.valueExists("passwd", "passwd") || PasswordCheck::isHashed(old))
            return QString();
        plain = old;
    }
    const QString hashed = PasswordCheck::hash(plain);
    // An empty hash counts as failure and is caught before the write, so the stored password stays
    // as it was.
    if (hashed.isEmpty() || !ini.writeString("passwd", "passwd", hashed))
        return std::nullopt;
    return hashed;
}

} // namespace GeneralSettings
