#include "ui/qrcodeitem.h"

#include "qr/qrcode.h"

#include <QPainter>

namespace velotta {

QRCodeItem::QRCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setSmooth(false);
    setOpaquePainting(false);
}

void QRCodeItem::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    emit textChanged();
    update();
}

bool QRCodeItem::drawable() const {
    return QRCode::symbol(m_text).has_value();
}

void QRCodeItem::paint(QPainter* painter) {
    const QImage image = QRCode::image(m_text);
    if (image.isNull()) {
        return;
    }
    // Fit the square image into the item, centred along the longer side.
    const qreal side = std::min(width(), height());
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    // Scale in device pixels with nearest-neighbour sampling so module edges stay sharp.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, qRound(side * ratio));
    const QImage scaled = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, scaled);
}

} // namespace velotta
