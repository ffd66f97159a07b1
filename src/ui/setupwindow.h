#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>

namespace velotta {

// The setup window "setup": a Qt Quick scene built when the window is shown and torn down when it
// closes, so an idle app holds no scene. The scene reads and calls the app model given here (its
// properties and slots by name). Also the scene's helper "setup" in QML: the window's own state (the
// first-showing flag), the time-left sentence and the commands that need the application.
class SetupWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool trayless READ trayless CONSTANT)
    Q_PROPERTY(bool zwiftIconFound READ zwiftIconFound CONSTANT)
    // The last pass could not read the Zwift folder: the status line gets the red mark.
    // The ride list, once the app has one: the signed-in panel links to the Rides window.
    Q_PROPERTY(QObject* rides READ rides NOTIFY ridesChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                   notificationsEnabledChanged)
    // The desktop has no keyring (Secret Service) at all: the window says so and what to install.
    Q_PROPERTY(bool keyringMissing READ keyringMissing NOTIFY keyringMissingChanged)
    Q_PROPERTY(QString keyringMissingText READ keyringMissingText CONSTANT)

public:
    static constexpr int width = 420;

    explicit SetupWindow(QObject* model, bool trayless, QObject* parent = nullptr);
    ~SetupWindow() override;

    // Shows the window, or brings it forward when it is open. The first showing of the process
    // follows the first-showing rule: a rider already set up sees nothing (unless VELOTTA_DEMO is
    // set or there is no tray to reopen it from).
    void show();
    // Closes the window (and drops the scene) when it is open.
    Q_INVOKABLE void close();

    bool isOpen() const { return m_window != nullptr; }
    // The scene's window; a Qt Quick window, whose library is loaded only with the first scene.
    QQuickWindow* window() const { return static_cast<QQuickWindow*>(m_window.data()); }
    // Whether the first showing has happened.
    bool hasAppeared() const { return !m_firstAppear; }

    bool trayless() const { return m_trayless; }
    bool zwiftIconFound() const;

    QObject* rides() const { return m_rides; }
    void setRides(QObject* rides);
    Q_INVOKABLE void openRides() { emit ridesRequested(); }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    void setNotificationsEnabled(bool on);

    bool keyringMissing() const { return m_keyringMissing; }
    void setKeyringMissing(bool missing);
    // What the window says when the desktop has no keyring.
    static QString keyringMissingText();

    Q_INVOKABLE QString timeLeft(int ridesLeft) const;
    // Characters of the text that are numbers by the Unicode number test (what a code must hold six of).
    Q_INVOKABLE int numericCount(const QString& text) const;
    // Commands of the menu, for a desktop without a tray; queued so the button's handler returns
    // before a folder chooser runs its own loop.
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void quit();
    // The card the scene now shows ("qrView", "emailView", "signedInPanel"): logged for tests and
    // support, which watch the window from outside.
    Q_INVOKABLE void cardShown(const QString& card);
    // A notice the scene now shows (e.g. "keyringMissing"), logged the same way.
    Q_INVOKABLE void noticeShown(const QString& notice);

signals:
    void ridesChanged();
    void ridesRequested();
    void notificationsEnabledChanged(bool on);
    void keyringMissingChanged();
    void opened();
    void closed();
    void quitRequested();

private:
    void build();
    void tearDown();

    QObject* m_model;
    bool m_trayless;
    bool m_firstAppear = true;
    QPointer<QObject> m_rides;
    bool m_notificationsEnabled = true;
    bool m_keyringMissing = false;
    std::unique_ptr<QObject> m_engine; // owns the scene and its window
    QPointer<QWindow> m_window;
};

} // namespace velotta
