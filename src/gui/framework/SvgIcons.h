#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures are SVG files in the Qt resource ":/icons" (the
// folder resources/icons of the source), drawn on a 16-unit grid and
// rendered for the pixel ratio of the screen they are shown on, so that they
// are as sharp at 1.25, 1.5 or 2 as at 1.

// The resource path of the picture `name` ("items/todo", "actions/go-next").
[[nodiscard]] QString IconResource(const QString& name);

// `resource` rendered `logicalSize` device-independent pixels large for
// `pixelRatio`: the pixmap has the device size (each side the logical side
// times the ratio, rounded) and that ratio as its devicePixelRatio, and is
// drawn at that size, never scaled from another. A null pixmap when the
// resource is missing or is no valid SVG.
[[nodiscard]] QPixmap RenderSvgPixmap(const QString& resource, QSize logicalSize,
                                      qreal pixelRatio);
