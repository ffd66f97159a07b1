#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace velotta {

// What the desktop's tray host says about the colours of its panel. An XEmbed tray host (the X11
// system tray) may ask its icons for a foreground colour on its manager window; GNOME, Xfce and MATE
// panels do. Elsewhere (Wayland, a host that says nothing) nothing is known.
class TrayPanel : public QObject {
    Q_OBJECT
public:
    // The tray host of this session's display: on X11 it reads the host's colours and follows them as
    // they change; on any other platform it never knows them.
    static std::unique_ptr<TrayPanel> create(QObject* parent = nullptr);
    ~TrayPanel() override;

    // The colour the tray host asks its icons to draw in, when it says.
    std::optional<QColor> foreground() const { return m_foreground; }

    // The foreground of an XEmbed tray's colour list (normal, error, warning, success, each red, green
    // and blue from 0 to 65535): its first three values; nothing when they are missing or out of range.
    static std::optional<QColor> foregroundFrom(const QList<quint32>& colours);

signals:
    void foregroundChanged();

protected:
    explicit TrayPanel(QObject* parent);
    void setForeground(std::optional<QColor> foreground);

private:
    std::optional<QColor> m_foreground;
};

} // namespace velotta
