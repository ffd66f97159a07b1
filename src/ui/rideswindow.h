#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

namespace velotta {

class RideListModel;

// The Rides window: a Qt Quick scene over the ride list, built when the window is shown and torn
// down when it closes, so an idle app holds no scene. One window at most; showing it again brings
// it forward.
class RidesWindow : public QObject {
    Q_OBJECT
public:
    explicit RidesWindow(RideListModel* rides, QObject* parent = nullptr);
    ~RidesWindow() override;

    void show();
    Q_INVOKABLE void close();

    bool isOpen() const { return m_window != nullptr; }
    // The scene's window; a Qt Quick window, whose library is loaded only with the first scene.
    QQuickWindow* window() const { return static_cast<QQuickWindow*>(m_window.data()); }

signals:
    void opened();
    void closed();

private:
    void tearDown();

    RideListModel* m_rides;
    std::unique_ptr<QObject> m_engine; // owns the scene and its window
    QPointer<QWindow> m_window;
};

} // namespace velotta
