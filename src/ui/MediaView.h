#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QMovie;
class QVideoWidget;

namespace ui {

// The picture and media control of the question windows. Pictures (JPG, BMP, ICO, CUR, PNG,
// TIF) and animated GIFs are shown and can be zoomed. Sound and video (WAV, MP3, AVI, MPG,
// MOV) play through Qt Multimedia; where the machine has no media backend, or the file cannot
// be decoded, a note takes the picture's place. Flash files are never played.
class MediaView : public QScrollArea {
    Q_OBJECT
public:
    explicit MediaView(QWidget* parent = nullptr);
    ~MediaView() override;

    // Shows or starts playing the file; false (with the note shown) when it is neither a
    // picture we can read nor media this machine can play.
    bool showFile(const QString& path);
    void clear();
    void stop();

    bool isPlaying() const;
    bool showsPicture() const { return !picture_.isNull() || movie_ != nullptr; }
    bool showsMedia() const { return player_ != nullptr; }
    QString note() const { return noteText_; }
    double zoom() const { return zoom_; }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();

private:
    bool playMedia(const QString& path);
    void stopMedia();
    void applyZoom();
    void showNote(const QString& text);

    QLabel* label_;
    QVideoWidget* video_;
    QMovie* movie_ = nullptr;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QPixmap picture_;
    QString noteText_;
    double zoom_ = 1.0;
};

// Extensions that are media rather than pictures.
bool isMediaFile(const QString& path);

// Picks the media backend; call before the application object exists.
void chooseMediaBackend();

// The note shown in place of a media file that cannot be played here.
QString cannotPlayNote(const QString& fileName);

}  // namespace ui
