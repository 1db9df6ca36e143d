#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

class QMovie;

namespace ui {

// The picture and media control of the question windows. Pictures (JPG, BMP, ICO, CUR, PNG,
// TIF) and animated GIFs are shown and can be zoomed; sound, video and Flash files cannot be
// played on this build, so they show a note in their place instead of failing.
class MediaView : public QScrollArea {
    Q_OBJECT
public:
    explicit MediaView(QWidget* parent = nullptr);

    // Shows the file; false (with the note shown) when it is not a picture we can read.
    bool showFile(const QString& path);
    void clear();
    void stop();

    bool isPlaying() const;
    bool showsPicture() const { return !picture_.isNull() || movie_ != nullptr; }
    QString note() const { return noteText_; }
    double zoom() const { return zoom_; }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();

private:
    void applyZoom();
    void showNote(const QString& text);

    QLabel* label_;
    QMovie* movie_ = nullptr;
    QPixmap picture_;
    QString noteText_;
    double zoom_ = 1.0;
};

// Extensions that are media rather than pictures.
bool isMediaFile(const QString& path);

}  // namespace ui
