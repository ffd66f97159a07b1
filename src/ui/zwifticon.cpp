/*
 * Serves the launcher icon that ZwiftLauncher finds to Qt Quick as a pixmap, or a null pixmap when
 * there is none.
 */
#include "ui/zwifticon.h"

#include "ui/zwiftlauncher.h"

#include <QFileInfo>
#include <QIcon>

namespace velotta {

ZwiftIcon::ZwiftIcon()
    : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QString ZwiftIcon::source() {
    return ZwiftLauncher::iconSource();
}

bool ZwiftIcon::found() {
    return !source().isEmpty();
}

QPixmap ZwiftIcon::requestPixmap(const QString&, QSize* size, const QSize& requestedSize) {
    const QString name = source();
    if (name.isEmpty()) {
        return {};
    }
    const QIcon icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
    // A request with no usable size, such as 48 x 0, falls back to 64 x 64. The size reported
    // below is the pixmap's own.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    const QPixmap pixmap = icon.pixmap(target);
    if (size) {
        *size = pixmap.size();
    }
    return pixmap;
}

} // namespace velotta
