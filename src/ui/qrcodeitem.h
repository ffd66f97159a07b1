#pragma once

#include <QQuickPaintedItem>
#include <QString>

namespace velotta {

// The QR code view: draws QRCode::image of its text scaled to fit its square, every module with hard
// edges; nothing at all (fully transparent) when the text cannot be encoded. Keeps no image: it is
// made again at every drawing.
class QRCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Whether the text gave an image, for whoever needs to know the square is empty.
    Q_PROPERTY(bool drawable READ drawable NOTIFY textChanged)

public:
    explicit QRCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool drawable() const;

    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace velotta
