// The floor of the tray app's idle memory (bench/ui): a bare Qt Widgets program that shows a tray
// icon with a one-item menu and waits, nothing else. Prints "tray icon shown" on standard error
// once the icon is shown, as the app does with its tray logging on.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap mark(16, 16);
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, 2, 12, 12);
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QCoreApplication::quit);
    QSystemTrayIcon icon{QIcon(mark)};
    icon.setToolTip(QStringLiteral("Tray floor"));
    icon.setContextMenu(&menu);
    icon.show();
    std::fprintf(stderr, "tray icon shown\n");
    return app.exec();
}
