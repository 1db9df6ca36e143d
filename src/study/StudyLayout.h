#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Screen sizes: the eight size options of the study view, the size class of the screen and
// the smallest screen the question editor works on.
namespace study {

constexpr int kTwipsPerPixel = 15;
constexpr int kSizeOptionCount = 8;

struct SizeOption {
    QString caption;
    QSize pixels;  // empty for the detected size of option 0
    int sizeClass = 0;
};

// Option 0 (" 自动最大化") takes the detected size.
const SizeOption& SizeOptionAt(int index);

// The screen rounded down to the sizes we lay out for, and the class those reach.
struct ScreenClass {
    QSize rounded;
    QSize layout;  // the size of the class
    int sizeClass = 1;
};
ScreenClass DetectScreenClass(const QSize& screenPixels);
// Whether option `index` fits a screen of that class.
bool SizeOptionFits(int index, const ScreenClass& screen);

// Where the study window opens: maximised, or at the chosen size kept inside the screen's
// available area (the frame the window manager adds included) and centred there.
struct WindowPlacement {
    bool maximised = false;
    QRect geometry;  // the client area; the available area itself when maximised
};
// `chosen` is the size picked on the main window: empty, or the size the screen's class
// gives (what " 自动最大化" picks), or one as large as the available area, maximises.
WindowPlacement PlaceWindow(const QSize& chosen, const QSize& screenPixels, const QRect& available,
                            const QMargins& frame);

// The question editor needs at least 1240 × 720 pixels (18600 × 10800 twips).
bool EditorScreenFits(const QSize& screenPixels);

// The eleven entries of the seconds-per-question drop-down, " 180 秒" .. " 10 秒".
QStringList QuestionSecondsItems();
constexpr int kDefaultSecondsItem = 5;  // " 60 秒"

}  // namespace study
