// The window's measures and fonts, shared by its parts.
#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>

class QWidget;

namespace hoofmark {

// Positions on the window are kept in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int kClientWidthTwips = 10935;
inline constexpr int kClientHeightTwips = 8055;

// A place on the window given in twips, in pixels.
QRect twips(int left, int top, int width, int height);

// The window's sans-serif font, or the nearest in width where it is missing.
QFont sansSerif(qreal points, bool bold);

// The program's icon (a horseshoe on turf), drawn at each size the desktop uses.
QIcon programIcon();

// Keeps a window inside the screen it opens on: a size larger than the screen is
// cut to it (never below the window's least), a place off it moved onto it. Its
// frame counts once the platform has given it one.
void keepInsideScreen(QWidget& window);

}  // namespace hoofmark
