/*
 * Puts together the window's text afresh on each call, so tr() uses the translation installed at
 * that moment. The version is inserted as given, and packageManaged changes only the paragraph on
 * updates.
 */
#include "ui/abouttext.h"

namespace velotta {

AboutText::Content AboutText::content(const QString& version, bool packageManaged) {
    Content about;
    about.title = tr("About Velotta Sync");
    // The number goes in after translation, so a translated heading must keep its %1 or the
    // version is lost.
    about.heading = tr("Velotta Sync %1").arg(version);
    about.blocks.append(tr("Sends the rides Zwift records to your Velotta account, each one once."));
    // Two whole sentences rather than a shared stem, so each can be translated freely.
    about.blocks.append(packageManaged ? tr("Installed by your system's packages, which also update it.")
                                       : tr("Installed for you; a signed release keeps itself up to date."));
    about.blocks.append(tr("When something goes wrong: \"velotta-sync --status\" in a terminal lists every "
                           "ride and what became of it. Warnings go to the journal (\"journalctl --user -b "
                           "| grep -i velotta\"); \"velotta-sync --verbose\" shows every step."));
    about.blocks.append(
        tr("To report a problem, open an issue on the project's tracker with this version, your "
           "desktop and distribution, the output of \"velotta-sync --status\" and the log "
           "lines around the problem. The log never holds your sign-in."));
    return about;
}

} // namespace velotta
