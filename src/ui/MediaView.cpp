/*
 * Shows one file at a time. showFile clears the view, then sends media extensions to playMedia.
 * Everything else goes to QImageReader, which uses a QMovie for multi-frame images and a QPixmap
 * otherwise. The one label carries the picture, the movie, the "playing" caption and any note,
 * while zoom_ scales the picture or movie through applyZoom. A player is only torn down through
 * stopMedia, which disconnects it and defers its deletion, so that stopMedia may also run from the
 * player's own error signal.
 */
#include "ui/MediaView.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaPlayer>
#include <QMovie>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace ui {

namespace {

// Each zoom step multiplies or divides by 1.25 within 0.2..5.0; from 1.0, seven zoomIn calls give
// about 4.77 and the eighth is capped at 5.0.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 5.0;

}  // namespace

bool isMediaFile(const QString& path) {
    // Only the lower-cased suffix is matched, so "a.MP3" counts and a name without a suffix does
    // not; swf is listed so that showFile hands it to playMedia, which refuses it with its own
    // note.
    static const QStringList media{QStringLiteral("wav"), QStringLiteral("mp3"),
                                   QStringLiteral("avi"), QStringLiteral("mpg"),
                                   QStringLiteral("mov"), QStringLiteral("swf")};
    return media.contains(QFileInfo(path).suffix().toLower());
}

void chooseMediaBackend() {
    // The GStreamer backend of Qt 6.4 dereferences a null element in its constructor when
    // GStreamer's base plugins are missing, taking the program down; the FFmpeg backend
    // needs only libraries that Qt Multimedia itself depends on.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        // The variable is only set when absent, so a backend already chosen in the environment is
        // kept.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

QString cannotPlayNote(const QString& fileName) {
    return QStringLiteral("此媒体文件无法在本机播放：%1").arg(fileName);
}

// The label and the video widget share one layout with equal stretch; the video widget starts
// hidden, so until video plays the label takes all the room and centres what it shows.
MediaView::MediaView(QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(content);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    video_ = new QVideoWidget(content);
    video_->hide();
    layout->addWidget(label_, 1);
    layout->addWidget(video_, 1);
    setWidget(content);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
}

MediaView::~MediaView() {
    // Playback is stopped before the view's children, the player among them, are destroyed.
    stopMedia();
}

// Resets to an empty, visible label, since a video hides it; the movie is stopped and deleted at
// once, and zoom returns to 1.0, so every file shown starts at its natural size.
void MediaView::clear() {
    stopMedia();
    if (movie_ != nullptr) {
        movie_->stop();
        delete movie_;
        movie_ = nullptr;
    }
    picture_ = QPixmap();
    noteText_.clear();
    label_->clear();
    label_->show();
    zoom_ = 1.0;
}

// Pauses rather than ends: the player and movie stay, so showsMedia and showsPicture do not change
// and playback can resume where it stopped.
void MediaView::stop() {
    if (movie_ != nullptr) {
        movie_->setPaused(true);
    }
    if (player_ != nullptr) {
        player_->pause();
    }
}

bool MediaView::isPlaying() const {
    // While a player exists, its state alone decides, and the movie is not looked at.
    if (player_ != nullptr) {
        return player_->playbackState() == QMediaPlayer::PlayingState;
    }
    return movie_ != nullptr && movie_->state() == QMovie::Running;
}

void MediaView::stopMedia() {
    if (player_ == nullptr) {
        return;
    }
    // The player may be stopped from inside its own signal: delete it later, and let no
    // late signal of it reach this view.
    player_->disconnect(this);
    player_->stop();
    // The video widget outlives the player, so it is detached before the player is handed to
    // deferred deletion.
    player_->setVideoOutput(nullptr);
    player_->deleteLater();
    audio_->deleteLater();
    // Nulling both lets playMedia's checks after setSource and play see that the error handler has
    // torn the player down.
    player_ = nullptr;
    audio_ = nullptr;
    video_->hide();
}

bool MediaView::playMedia(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("swf")) {
        showNote(QStringLiteral("Flash 动画无法播放：%1").arg(name));
        return false;
    }
    // Both are children of the view, so the view owns them until stopMedia passes them to
    // deleteLater.
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    // With no usable backend, the new pair is discarded at once and the note shown instead.
    if (!player_->isAvailable()) {
        stopMedia();
        showNote(cannotPlayNote(name));
        return false;
    }
    player_->setAudioOutput(audio_);
    // Only wav and mp3 count as sound; they keep the label with its "playing" caption, while avi,
    // mpg and mov hide the label and show the video widget.
    const bool sound = suffix == QStringLiteral("wav") || suffix == QStringLiteral("mp3");
    if (!sound) {
        player_->setVideoOutput(video_);
        video_->show();
    }
    // A file that turns out to be undecodable replaces the player by the note.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this, name] {
        stopMedia();
        showNote(cannotPlayNote(name));
    });
    label_->setVisible(sound);
    label_->setText(QStringLiteral("正在播放：%1").arg(name));
    player_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // If errorOccurred fired during setSource, the handler has already run stopMedia and shown the
    // note, so player_ is null here.
    if (player_ == nullptr) {  // refused while opening
        return false;
    }
    player_->play();
    // The same check after play: false when playback failed at once.
    return player_ != nullptr;
}

void MediaView::showNote(const QString& text) {
    // Only notes are kept for note(); the "playing" caption set in playMedia goes to the label
    // alone.
    noteText_ = text;
    label_->show();
    label_->setText(text);
}

bool MediaView::showFile(const QString& path) {
    clear();
    const QString name = QFileInfo(path).fileName();
    // Media is judged by extension before any reading, so a picture named .mp3 still goes to the
    // player.
    if (isMediaFile(path)) {
        return playMedia(path);
    }
    QImageReader reader(path);
    // Any frame count other than 1 makes a movie; a single-frame GIF is read as a still picture.
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        movie_ = new QMovie(path, QByteArray(), this);
        if (movie_->isValid()) {
            label_->setMovie(movie_);
            movie_->start();
            applyZoom();
            return true;
        }
        // An invalid movie falls through to the still-picture path.
        delete movie_;
        movie_ = nullptr;
    }
    // Setting the file name again resets the reader after the probing above, so read starts from
    // the file's first image.
    reader.setFileName(path);
    // Applies the orientation the file stores, such as a JPEG's EXIF rotation.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        showNote(QStringLiteral("图片无法显示：%1").arg(name));
        return false;
    }
    picture_ = QPixmap::fromImage(image);
    applyZoom();
    return true;
}

void MediaView::zoomIn() {
    // From 1.0 the steps run 1.25, 1.5625, …; zoomOut from 0.2048 gives 0.16384, which is raised
    // to 0.2.
    zoom_ = qMin(kMaxZoom, zoom_ * kZoomStep);
    applyZoom();
}

void MediaView::zoomOut() {
    zoom_ = qMax(kMinZoom, zoom_ / kZoomStep);
    applyZoom();
}

// A movie is scaled through setScaledSize from its current frame's size, skipped while no frame is
// ready. A still picture is always scaled from the unscaled picture_, so 400×300 at 1.25 becomes
// 500×375. Media is not scaled at all.
void MediaView::applyZoom() {
    if (movie_ != nullptr) {
        const QSize frame = movie_->currentImage().size();
        if (frame.isValid()) {
            movie_->setScaledSize(frame * zoom_);
        }
        return;
    }
    if (!picture_.isNull()) {
        label_->setPixmap(picture_.scaled(picture_.size() * zoom_, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    }
}

}  // namespace ui
