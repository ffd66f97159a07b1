#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

class QQmlApplicationEngine;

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
    QQuickWindow* window() const { return m_window; }

signals:
    void opened();
    void closed();

private:
    void tearDown();

    RideListModel* m_rides;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace velotta
