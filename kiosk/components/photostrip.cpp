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

} // namespace

PhotoStrip::PhotoStrip(QObject *parent)
    : QObject(parent), m_latest(std::make_shared<std::atomic<quint64>>(0))
{ }

PhotoStrip::~PhotoStrip() = default;

void PhotoStrip::setFolder(const QString &folder)
{
    m_folder = folder;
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

QString PhotoStrip::missingText(const QString &path, const QString &tail) const
{
    return CannotLoad + PhotoFiles::plainName(path, m_folder) + tail;
}

void PhotoStrip::advance(const QSize &bound)
{
    // The picture of the last tick, swipe or photo button is still on its way: it is shown
    // first. While the photo folder hangs that is the one thread waiting on it; the ticks
    // pile up nothing.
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
    Move move;
    move.kind = Move::Kind::Advance;
    move.path = path;
    move.effect = m_transitionCounter;
    move.shown = PhotoFiles::shortName(path);
    move.shownCaptions = Captions::StripAndEnlarged;
    move.missing = missingText(path, CheckAccess);
    move.missingCaptions = Captions::Strip;
    // Counts as the last pick only once the folder has turned out to be there.
    move.lastPick = std::exchange(m_lastRandomIndex, r);
    emit advanceStarted();
    load(move, bound);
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
    Move move;
    move.kind = Move::Kind::Swipe;
    move.path = path;
    move.effect = direction == Swipe::Left ? 15
        : direction == Swipe::Right        ? 14
        : direction == Swipe::Up           ? 20
                                           : 21;
    move.shown = PhotoFiles::shortName(path);
    move.shownCaptions = Captions::StripAndEnlarged;
    // The two directions' messages differ by their full stop, as they always have.
    move.missing = missingText(path, forward ? CheckAccess + QLatin1Char('.') : CheckAccess);
    move.missingCaptions = Captions::StripAndEnlarged;
    load(move, bound);
}

void PhotoStrip::showNext(const QSize &bound)
{
    stop();
    if (m_list.isEmpty())
        return;
    m_index = StripOrder::nextIndex(m_index, int(m_list.size()));
    const QString path = m_list.at(m_index);
    Move move;
    move.kind = Move::Kind::AfterViewer;
    move.path = path;
    move.effect = 130;
    move.shown = PhotoFiles::plainName(path, m_folder);
    move.shownCaptions = Captions::Strip;
    move.missing = missingText(path, QStringLiteral(", проверьте доступ к каталогу с фото."));
    move.missingCaptions = Captions::Strip;
    load(move, bound);
}

void PhotoStrip::load(const Move &move, const QSize &bound)
{
    // The folder is looked at, the picture decoded (a camera photo takes some 100 ms) and an
    // unreadable one's list read afresh, all on the picture decoder's one thread: the screen
    // never waits on the photo folder, which may be on a share that does not answer. The strip
    // keeps its picture meanwhile.
    const quint64 load = ++m_load;
    *m_latest = load;
    m_loading = true;
    Pictures::runInDecoderOrder(
        this,
        [this, load, move, bound, latest = m_latest, folder = m_folder]() -> std::function<void()> {
            Answer answer;
            answer.folder = folder;
            // Overtaken while it waited behind a stuck one: not worth a look at the share.
            if (*latest == load) {
                answer.folderPresent = QFileInfo(folder).isDir();
                if (answer.folderPresent)
                    answer.picture = Pictures::decodeWithin(move.path, bound);
                if (answer.folderPresent && answer.picture.isNull())
                    answer.relisted = PhotoFiles::readFolder(folder).pictures;
            }
            return [this, load, move, answer] { deliver(load, move, answer); };
        });
    // Past the bound the folder counts as not answering: the caption asks for access, the
    // picture shown stays. What comes later is still shown, unless another move came first.
    QTimer::singleShot(FileReader::instance().bound(), this, [this, load, move] {
        if (load == m_load && m_loading)
            emit captionChanged(move.missing, move.missingCaptions);
    });
}

void PhotoStrip::deliver(quint64 load, const Move &move, const Answer &answer)
{
    // Stopped meanwhile (a swipe, a view opened, a re-read).
    if (load != m_load)
        return;
    m_loading = false;
    if (!answer.folderPresent) {
        if (move.kind == Move::Kind::Advance && m_lastRandomIndex == m_index)
            m_lastRandomIndex = move.lastPick;
        emit captionChanged(move.missing, move.missingCaptions);
        return;
    }
    if (answer.picture.isNull()) {
        // Unreadable or gone: the list is read afresh, nothing is shown and nothing said.
        if (m_folder == answer.folder)
            setList(answer.relisted);
        return;
    }
    emit pictureReady(move.path, move.effect, answer.picture);
    if (move.kind == Move::Kind::Advance)
        emit advanced();
    // Enlarged by a double tap while it was decoded: the enlarged caption names it too.
    emit captionChanged(move.shown, move.shownCaptions);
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

void PhotoStrip::stop()
{
    *m_latest = ++m_load;
    m_loading = false;
}
