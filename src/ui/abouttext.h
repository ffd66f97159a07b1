#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace velotta {

// What the "About Velotta Sync" window says: the version, as --version and the tray menu say it, who
// updates this copy, and where to look and whom to tell when something goes wrong. The tray only
// draws it.
class AboutText {
    Q_DECLARE_TR_FUNCTIONS(AboutText)
public:
    struct Content {
        QString title;      // the window's title and the menu item's text, without the ellipsis
        QString heading;    // "Velotta Sync 1.2.0 (57)"
        QStringList blocks; // paragraphs, in order
        friend bool operator==(const Content&, const Content&) = default;
    };

    // version: MenuContent::version(); packageManaged: the system's packages installed this copy (and
    // update it).
    static Content content(const QString& version, bool packageManaged);
};

} // namespace velotta
