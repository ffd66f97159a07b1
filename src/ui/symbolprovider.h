#pragma once

#include <QQuickImageProvider>

namespace velotta {

// Our symbol pictures (arrow, check mark, exclamation mark, bicycle) and the app icon, for the setup
// window: "image://symbol/<name>/<colour>" renders the SVG <name> from the resources with
// "currentColor" replaced by the colour (any text QColor reads, "#" written as "%23" or left out), at
// the size asked for, so they stay sharp at any scale.
class SymbolProvider : public QQuickImageProvider {
public:
    SymbolProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace velotta
