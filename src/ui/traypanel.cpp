/*
 * Holds the tray host's foreground colour and announces its changes.
 */
#include "ui/traypanel.h"

namespace velotta {

TrayPanel::TrayPanel(QObject* parent)
    : QObject(parent) {}

TrayPanel::~TrayPanel() = default;

std::optional<QColor> TrayPanel::foregroundFrom(const QList<quint32>& colours) {
    if (colours.size() < 3) {
        return std::nullopt;
    }
    constexpr quint32 most = 0xffff;
    // Checked before the narrowing to quint16, where 65536 would wrap to 0.
    if (colours[0] > most || colours[1] > most || colours[2] > most) {
        return std::nullopt;
    }
    return QColor::fromRgba64(quint16(colours[0]), quint16(colours[1]), quint16(colours[2]));
}

void TrayPanel::setForeground(std::optional<QColor> foreground) {
    // An unchanged value emits nothing, so listeners do not redraw needlessly.
    if (foreground == m_foreground) {
        return;
    }
    m_foreground = foreground;
    emit foregroundChanged();
}

} // namespace velotta
