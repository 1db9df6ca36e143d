#pragma once

#include <QString>

class QWidget;

// Pictures of windows for the documentation, made by scripts/screenshots.sh, which runs the
// screenshot tests under a virtual X display with a window manager. The script asks through
// the environment:
//   LANVIK_SCREENSHOT_DIR      the folder the pictures go to (no pictures without it);
//   LANVIK_SCREENSHOT_PALETTE  "dark" for the dark desktop palette;
//   LANVIK_SCREENSHOT_SUFFIX   added to every picture's name ("-dark", "-1024x768").

// The picture folder; empty when no pictures are asked for.
QString screenshotDir();

// Sets the dark palette (and the Fusion style, which follows a palette throughout) on the
// application when the environment asks for it. Called once at the start of a test run.
void applyScreenshotPalette();

// Shows the window (maximised when asked, as the program shows it), waits until the window
// manager has framed and placed it, and saves `name` + suffix + ".png" in the picture folder.
// On an X display the picture is taken from the screen, so it holds the title bar and what
// the window manager did to the window; elsewhere it is the window's own content.
bool saveScreenshot(QWidget& window, const QString& name, bool maximised = false);
