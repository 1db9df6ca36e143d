#include "ui/MediaView.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>

namespace ui {

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 5.0;

}  // namespace

bool isMediaFile(const QString& path) {
    static const QStringList media{QStringLiteral("wav"), QStringLiteral("mp3"),
                                   QStringLiteral("avi"), QStringLiteral("mpg"),
                                   QStringLiteral("mov"), QStringLiteral("swf")};
    return media.contains(QFileInfo(path).suffix().toLower());
}

MediaView::MediaView(QWidget* parent) : QScrollArea(parent), label_(new QLabel(this)) {
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    setWidget(label_);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
}

void MediaView::clear() {
    if (movie_ != nullptr) {
        movie_->stop();
        delete movie_;
        movie_ = nullptr;
    }
    picture_ = QPixmap();
    noteText_.clear();
    label_->clear();
    zoom_ = 1.0;
}

void MediaView::stop() {
    if (movie_ != nullptr) {
        movie_->setPaused(true);
    }
}

bool MediaView::isPlaying() const {
    return movie_ != nullptr && movie_->state() == QMovie::Running;
}

void MediaView::showNote(const QString& text) {
    noteText_ = text;
    label_->setText(text);
}

bool MediaView::showFile(const QString& path) {
    clear();
    const QString name = QFileInfo(path).fileName();
    if (isMediaFile(path)) {
        // No sound or video backend ships with the program.
        showNote(QStringLiteral("此媒体文件无法在本机播放：%1").arg(name));
        return false;
    }
    QImageReader reader(path);
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        movie_ = new QMovie(path, QByteArray(), this);
        if (movie_->isValid()) {
            label_->setMovie(movie_);
            movie_->start();
            applyZoom();
            return true;
        }
        delete movie_;
        movie_ = nullptr;
    }
    reader.setFileName(path);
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
    zoom_ = qMin(kMaxZoom, zoom_ * kZoomStep);
    applyZoom();
}

void MediaView::zoomOut() {
    zoom_ = qMax(kMinZoom, zoom_ / kZoomStep);
    applyZoom();
}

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
