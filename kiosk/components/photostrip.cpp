#include "components/photostrip.h"

#include "components/pictures.h"
#include "model/filereader.h"
#include "model/photolist.h"

#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace {

const QString CannotLoad = QStringLiteral("Не удается загрузить фото ");
const QString CheckAccess = QStringLiteral(", проверьте наличие доступа к каталогу с фоторгафиями");

// A picture decoded through the reader; null when it does not come within the bound.
QImage decodeWithinBound(const QString &path, const QSize &bound)
{
    const QString key = QStringLiteral("decode:%1x%2:").arg(bound.width()).arg(bound.height());
    return FileReader::instance()
        .wait<QImage>(key + path, [path, bound] { return Pictures::decodeWithin(path, bound); })
        .value_or(QImage());
}

} // namespace

PhotoStrip::PhotoStrip(QObject *parent) : QObject(parent)
{ }

PhotoStrip::~PhotoStrip() = default;

void PhotoStrip::setFolder(const QString &folder)
{
    m_folder = folder;
}

void PhotoStrip::rebuild()
{
    // Through the reader, like every file the screens touch: a folder that does not answer
    // within the bound gives no pictures, and a stuck listing is joined, not repeated.
    const auto read = FileReader::instance().wait<PhotoFiles::FolderPictures>(
        QStringLiteral("pictures:") + m_folder,
        [folder = m_folder] { return PhotoFiles::readFolder(folder); });
    setList(read ? read->pictures : QStringList());
}

void PhotoStrip::setList(const QStringList &list)
{
    m_index = -1;
    m_list = list;
}

void PhotoStrip::reset()
{
    m_transitionCounter = 0;
    m_lastRandomIndex = 1;
    m_index = 0;
}

bool PhotoStrip::folderPresent() const
{
    // Not answering within the bound counts as missing: the caption asks to check the access.
    return FileReader::instance()
        .wait<bool>(QStringLiteral("isdir:") + m_folder,
                    [folder = m_folder] { return QFileInfo(folder).isDir(); })
        .value_or(false);
}

QString PhotoStrip::missingText(const QString &path, const QString &tail) const
{
    return CannotLoad + PhotoFiles::plainName(path, m_folder) + tail;
}

void PhotoStrip::advance(const QSize &bound)
{
    // The picture of the last tick is still on its way: it is shown first. While the photo
    // folder hangs that is the one thread waiting on it; the ticks pile up nothing.
    if (m_loading)
        return;
    // A list of fewer than two pictures is read afresh instead.
    const int r = StripOrder::pickAutomatic(int(m_list.size()), m_lastRandomIndex,
                                            m_transitionCounter, PhotoRandom::bounded);
    if (r < 0) {
        rebuildInBackground();
        return;
    }
    m_index = r;
    const QString path = m_list.at(r);
    // Counts as the last pick only once the folder has turned out to be there.
    const int lastPick = std::exchange(m_lastRandomIndex, r);
    emit advanceStarted();
    // The folder is looked at, the picture decoded (a camera photo takes some 100 ms) and an
    // unreadable one's list read afresh, all in the background: the screen never waits on
    // the photo folder, which may be on a share that does not answer.
    const quint64 load = ++m_load;
    m_loading = true;
    Pictures::runInDecoderOrder(this,
                                [this, load, path, bound, lastPick, folder = m_folder,
                                 effect = m_transitionCounter]() -> std::function<void()> {
                                    Advance answer;
                                    answer.folder = folder;
                                    answer.folderPresent = QFileInfo(folder).isDir();
                                    if (answer.folderPresent)
                                        answer.picture = Pictures::decodeWithin(path, bound);
                                    if (answer.folderPresent && answer.picture.isNull())
                                        answer.relisted = PhotoFiles::readFolder(folder).pictures;
                                    return [this, load, path, effect, lastPick, answer] {
                                        deliverAdvanced(load, path, effect, lastPick, answer);
                                    };
                                });
    // Past the bound the folder counts as not answering: the caption asks for access, the
    // picture shown stays. What comes later is still shown.
    QTimer::singleShot(FileReader::instance().bound(), this, [this, load, path] {
        if (load == m_load && m_loading)
            emit captionChanged(missingText(path, CheckAccess), Captions::Strip);
    });
}

void PhotoStrip::deliverAdvanced(quint64 load, const QString &path, int effect, int lastPick,
                                 const Advance &answer)
{
    // Stopped meanwhile (a swipe, a view opened, a re-read).
    if (load != m_load)
        return;
    m_loading = false;
    if (!answer.folderPresent) {
        if (m_lastRandomIndex == m_index)
            m_lastRandomIndex = lastPick;
        emit captionChanged(missingText(path, CheckAccess), Captions::Strip);
        return;
    }
    if (answer.picture.isNull()) {
        // Unreadable or gone: the next tick picks from a fresh list.
        if (m_folder == answer.folder)
            setList(answer.relisted);
        return;
    }
    emit pictureReady(path, effect, answer.picture);
    emit advanced();
    // Enlarged by a double tap while it was decoded: the enlarged caption names it too.
    emit captionChanged(PhotoFiles::shortName(path), Captions::StripAndEnlarged);
}

void PhotoStrip::rebuildInBackground()
{
    // The list's reading is joined with the main screen's own (the same key): a folder that
    // hangs ties up one thread. Not answering within the bound, the list stays as it is.
    const QString folder = m_folder;
    FileReader::instance().request<PhotoFiles::FolderPictures>(
        QStringLiteral("pictures:") + folder, [folder] { return PhotoFiles::readFolder(folder); },
        this,
        [this, folder](std::optional<PhotoFiles::FolderPictures> read) {
            if (read && m_folder == folder)
                setList(read->pictures);
        });
}

void PhotoStrip::swipe(SwipeRecognizer::Direction direction, const QSize &bound)
{
    using Swipe = SwipeRecognizer::Direction;
    stop();
    if (m_list.isEmpty()) {
        emit captionChanged(QStringLiteral("Для просмотра не выбраны фотоматериалы. "),
                            Captions::Strip);
        return;
    }
    const bool forward = direction == Swipe::Left || direction == Swipe::Down;
    m_index = forward ? StripOrder::nextIndex(m_index, int(m_list.size()))
                      : StripOrder::previousIndex(m_index, int(m_list.size()));
    const QString path = m_list.at(m_index);
    if (!folderPresent()) {
        // The two directions' messages differ by their full stop, as they always have.
        emit captionChanged(
            missingText(path, forward ? CheckAccess + QLatin1Char('.') : CheckAccess),
            Captions::StripAndEnlarged);
        return;
    }
    const QImage picture = decodeWithinBound(path, bound);
    if (picture.isNull()) {
        rebuild();
        return;
    }
    const int effect = direction == Swipe::Left ? 15
        : direction == Swipe::Right             ? 14
        : direction == Swipe::Up                ? 20
                                                : 21;
    emit pictureReady(path, effect, picture);
    emit captionChanged(PhotoFiles::shortName(path), Captions::StripAndEnlarged);
}

void PhotoStrip::showNext(const QSize &bound)
{
    stop();
    if (m_list.isEmpty())
        return;
    m_index = StripOrder::nextIndex(m_index, int(m_list.size()));
    const QString path = m_list.at(m_index);
    if (!folderPresent()) {
        emit captionChanged(
            missingText(path, QStringLiteral(", проверьте доступ к каталогу с фото.")),
            Captions::Strip);
        return;
    }
    const QImage picture = decodeWithinBound(path, bound);
    if (picture.isNull()) {
        rebuild();
        return;
    }
    emit pictureReady(path, 130, picture);
    emit captionChanged(PhotoFiles::plainName(path, m_folder), Captions::Strip);
}

void PhotoStrip::stop()
{
    ++m_load;
    m_loading = false;
}
