#pragma once

#include <QQuickImageProvider>
#include <QString>

namespace velotta {

// Zwift's launcher icon, when the launcher is installed: looked up once per process (the icon
// theme, then the desktop entries of installed applications) and reused. Without it the setup
// window draws its own orange bicycle tile.
class ZwiftIcon : public QQuickImageProvider {
public:
    ZwiftIcon();

    // Whether an icon was found (the lookup runs on first use).
    static bool found();
    // The icon name or file the lookup settled on; empty when none.
    static QString source();

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace velotta
