/*
 * Builds complete HTML pages as strings from the shared State and handles the forms on them. The
 * main page is put together from one private method per section, each reading its store anew on
 * every request, so nothing is cached and a reload shows the current state. Form posts go through
 * DevApi, which does the actual change; success redirects to a page that is then rendered afresh,
 * and failure ends in message(). Text from the stores is escaped where it enters the markup, while
 * finished fragments are passed on as they are.
 */
#include "webpage.h"

#include "clock.h"
#include "devapi.h"
#include "faults.h"
#include "fields.h"
#include "mailbox.h"
#include "options.h"
#include "pairings.h"
#include "reply.h"
#include "requestlog.h"
#include "riders.h"
#include "ridestore.h"
#include "sessions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <httplib.h>

namespace velotta::devbackend {

namespace {

// Limits only the rows drawn; the heading still shows the full number of log entries.
constexpr int shownRequests = 100;
// Limits the rows drawn, not the count of waiting pairings in the heading.
constexpr int shownPairings = 12;

// Inlined into every page by page(). The classes ok, warn, bad and idle are the kinds that badge()
// is called with, so renaming one here means changing its callers too.
const char* const styleSheet = R"css(
:root { --fg: #1c2230; --muted: #687083; --line: #e3e6ec; --bg: #f4f5f8; --accent: #e4572e; --card: #fff; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--fg);
       font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", sans-serif; }
header { background: #1c2230; color: #fff; padding: 16px 32px; display: flex; align-items: center; gap: 18px; }
header .brand { font-size: 19px; font-weight: 650; letter-spacing: .01em; }
header .brand span { color: var(--accent); }
header .origin { opacity: .75; }
header a { margin-left: auto; color: #fff; text-decoration: none; border: 1px solid #ffffff55;
           border-radius: 6px; padding: 4px 12px; font-size: 14px; }
main { max-width: 1180px; margin: 22px auto 40px; padding: 0 24px; display: grid; gap: 20px; }
.row { display: grid; grid-template-columns: 1fr 1fr; gap: 20px; }
section { background: var(--card); border: 1px solid var(--line); border-radius: 10px; padding: 16px 20px;
          min-width: 0; }
h2 { font-size: 16px; margin: 0 0 10px; display: flex; align-items: center; gap: 8px; }
.count { background: #eceef2; color: var(--muted); border-radius: 999px; padding: 0 8px; font-size: 12px;
         font-weight: 600; }
.hint { color: var(--muted); font-size: 13px; margin: -4px 0 10px; }
table { width: 100%; border-collapse: collapse; font-size: 14px; }
th { text-align: left; color: var(--muted); font-size: 11.5px; font-weight: 650; text-transform: uppercase;
     letter-spacing: .05em; padding: 6px 8px; border-bottom: 1px solid var(--line); }
td { padding: 8px; border-bottom: 1px solid var(--line); vertical-align: middle; overflow-wrap: anywhere; }
tr:last-child td { border-bottom: 0; }
.mono { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, monospace; font-size: 13px; }
.code { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, monospace; font-size: 19px; font-weight: 650;
        letter-spacing: .14em; }
.muted { color: var(--muted); }
.num { text-align: right; white-space: nowrap; }
.badge { display: inline-block; border-radius: 999px; padding: 1px 9px; font-size: 12px; font-weight: 650;
         white-space: nowrap; }
.ok { background: #e6f5ea; color: #1a7f37; } .warn { background: #fff3e0; color: #9a5800; }
.bad { background: #fdecea; color: #b42318; } .idle { background: #eceef2; color: var(--muted); }
form.inline { display: flex; gap: 8px; align-items: center; margin: 0; }
select { font: inherit; font-size: 14px; padding: 5px 8px; border: 1px solid var(--line); border-radius: 6px;
         background: #fff; max-width: 220px; }
button { font: inherit; font-size: 14px; font-weight: 650; border: 0; border-radius: 6px; padding: 6px 14px;
         background: var(--accent); color: #fff; cursor: pointer; }
button.quiet { background: #eceef2; color: var(--fg); font-weight: 550; padding: 4px 10px; font-size: 13px; }
.empty { color: var(--muted); font-style: italic; margin: 4px 0; }
.banner { background: #fff3e0; border: 1px solid #f5d7a8; color: #7a4500; border-radius: 10px;
          padding: 10px 16px; }
details summary { cursor: pointer; color: var(--muted); font-size: 13px; }
details table { margin-top: 6px; font-size: 12.5px; }
details td { padding: 2px 8px; border: 0; }
.card { max-width: 520px; margin: 48px auto; text-align: center; padding: 28px 32px; }
.card .code { font-size: 34px; margin: 8px 0 4px; }
.card form.inline { justify-content: center; margin-top: 18px; }
.card p { margin: 8px 0; }
footer { text-align: center; color: var(--muted); font-size: 12.5px; margin-bottom: 28px; }
@media (max-width: 900px) { .row { grid-template-columns: 1fr; } }
)css";

// Apply once, to plain text only: a second pass would show "&amp;" literally. Single quotes are
// not escaped, so attributes that take such text must be in double quotes.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Units step by 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". The
// cast to double keeps the decimal that integer division would drop.
QString sizeText(qint64 bytes) {
    if (bytes < 1024) {
        return QStringLiteral("%1 B").arg(bytes);
    }
    if (bytes < 1024 * 1024) {
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
    }
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The cell shows local time, and the ISO form appears as a tooltip. The result is markup, so
// callers must not escape it again.
QString timeCell(Millis at) {
    return QStringLiteral("<span title=\"%1\">%2</span>").arg(esc(Clock::iso(at)), esc(Clock::local(at)));
}

// Time of day with milliseconds: requests often come in the same second.
QString preciseTimeCell(Millis at) {
    return QStringLiteral("<span title=\"%1\">%2</span>")
        .arg(esc(Clock::iso(at)),
             QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss.zzz")));
}

// Whole seconds, cut down: with 900 ms left this already says "expired". 125000 ms gives "in 2 min
// 5 s", and 3725000 ms gives "in 1 h 2 min", the seconds being dropped from an hour on.
QString remaining(Millis from, Millis to) {
    const qint64 seconds = (to - from) / 1000;
    if (seconds <= 0) {
        return QStringLiteral("expired");
    }
    if (seconds < 60) {
        return QStringLiteral("in %1 s").arg(seconds);
    }
    if (seconds < 3600) {
        return QStringLiteral("in %1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    }
    return QStringLiteral("in %1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

// The text is escaped here, so pass it plain. The kind goes into the class attribute unchanged and
// has to be one of the style sheet's badge classes.
QString badge(const QString& text, const char* kind) {
    return QStringLiteral("<span class=\"badge %1\">%2</span>").arg(QLatin1String(kind), esc(text));
}

// The outcome is checked before the number, because for a hanging, pending or cut request the word
// is shown in place of the status. Otherwise 204 is "ok", 303 and 404 are "warn" and 503 is "bad".
QString statusBadge(int status, const QString& outcome) {
    if (outcome == QLatin1String("hanging") || outcome == QLatin1String("pending")) {
        return badge(outcome, "warn");
    }
    if (outcome == QLatin1String("cut")) {
        return badge(QStringLiteral("cut"), "bad");
    }
    return badge(QString::number(status), status < 300 ? "ok" : (status < 500 ? "warn" : "bad"));
}

// The title is plain text and is escaped here; hint and body are inserted as markup, so their
// callers must have escaped any data in them. The id doubles as the link target for the redirects
// to /#riders and /#pairings.
QString section(const QString& id, const QString& title, qsizetype count, const QString& hint,
                const QString& body) {
    // The body goes in with the last arg() call. It can hold percent-encoded addresses from the
    // revoke forms, and a later arg() would take a sequence such as "%40" for a place marker.
    return QStringLiteral("<section id=\"%1\"><h2>%2 <span class=\"count\">%3</span></h2>%4%5</section>\n")
        .arg(id, esc(title))
        .arg(count)
        .arg(hint.isEmpty() ? QString() : QStringLiteral("<p class=\"hint\">%1</p>").arg(hint), body);
}

// Keeps an address within one path segment: "@" becomes "%40" and a slash becomes "%2F", so it
// cannot split the path.
QString pathPart(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Only the reference is kept, so the State, and the stores it refers to in turn, must outlive this
// object.
WebPage::WebPage(State& state)
    : m_state(state) {}

// Wraps a body in the common head, style sheet and header bar. The title is plain text and is
// escaped here; the body must be finished markup.
QString WebPage::page(const QString& title, const QString& body) const {
    // One arg() call with all four values replaces the markers in a single pass, so percent signs
    // inside the style sheet or the body are left alone.
    return QStringLiteral(
               "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>%2</style></head><body>\n"
               "<header><div class=\"brand\">Velotta <span>dev backend</span></div>"
               "<div class=\"origin mono\">%3</div><a href=\"/\">Reload</a></header>\n%4</body></html>\n")
        .arg(esc(title), QLatin1String(styleSheet), esc(m_state.origin), body);
}

// The list is named "email" because approve() reads the chosen rider from the form field of that
// name. No option is preselected, so a browser starts with the first rider.
QString WebPage::riderChoice() const {
    QString options;
    for (const Rider& rider : m_state.riders.all()) {
        options += QStringLiteral("<option value=\"%1\">%1</option>").arg(esc(rider.email));
    }
    return QStringLiteral("<select name=\"email\" aria-label=\"Rider\">%1</select>").arg(options);
}

// Returns an empty string when no fault is active, so the banner's place in the main page simply
// disappears.
QString WebPage::faultsBanner() const {
    if (!m_state.faults.any()) {
        return {};
    }
    const QJsonObject faults = m_state.faults.toJson();
    QStringList active;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        const QJsonValue value = it.value();
        // A setting is listed if it is a nonzero number, true or a non-empty array. fail_status is
        // excluded even when nonzero, so it never appears in the banner by itself or beside
        // another fault.
        const bool set =
            (value.isDouble() && value.toDouble() != 0 && it.key() != QLatin1String("fail_status")) ||
            (value.isBool() && value.toBool()) || (value.isArray() && !value.toArray().isEmpty());
        if (set) {
            QString shown = value.isArray() ? QString() : QString::number(value.toDouble());
            if (value.isBool()) {
                shown = QStringLiteral("on");
            }
            if (value.isArray()) {
                QStringList names;
                for (const QJsonValue& name : value.toArray()) {
                    names.append(name.toString());
                }
                shown = names.join(QStringLiteral(", "));
            }
            active.append(QStringLiteral("%1 = %2").arg(it.key(), shown));
        }
    }
    // The entries are joined first and escaped once as a whole; a number 3 and a true switch read
    // like "name = 3; other = on".
    return QStringLiteral("<div class=\"banner\"><b>Faults injected:</b> %1 "
                          "<span class=\"muted\">(clear with DELETE /_dev/faults)</span></div>\n")
        .arg(esc(active.join(QStringLiteral("; "))));
}

// Joins two stores by e-mail address: the riders give the rows, and the session store gives each
// rider's number of active sessions.
QString WebPage::ridersSection() const {
    const QList<Rider> riders = m_state.riders.all();
    QString rows;
    for (const Rider& rider : riders) {
        QString signIn = rider.hasPassword ? QStringLiteral("password") : QStringLiteral("e-mail code");
        if (!rider.confirmed) {
            signIn += QStringLiteral(", not confirmed");
        }
        const int sessions = m_state.sessions.activeCount(rider.email);
        // The form is filled in by the last arg() call, because its action holds a percent-encoded
        // address that a following call could mistake for markers. Riders without active sessions
        // get an empty cell instead of a button.
        rows += QStringLiteral(
                    "<tr><td>%1<div class=\"muted\" style=\"font-size:12.5px\">%2</div></td><td>%3</td>"
                    "<td class=\"num\">%4</td><td class=\"num\">%5</td></tr>")
                    .arg(esc(rider.email), esc(rider.kind), esc(signIn))
                    .arg(sessions)
                    .arg(sessions == 0
                             ? QString()
                             : QStringLiteral("<form class=\"inline\" method=\"post\" action=\"/riders/%1/"
                                              "revoke\"><button class=\"quiet\">Revoke</button></form>")
                                   .arg(esc(pathPart(rider.email))));
    }
    const QString table =
        QStringLiteral("<table><tr><th>Rider</th><th>Signs in with</th><th class=\"num\">Sessions</th>"
                       "<th></th></tr>%1</table>")
            .arg(rows);
    return section(QStringLiteral("riders"), QStringLiteral("Riders"), riders.size(), QString(), table);
}

// Lists the mails from the end of the mailbox's list backwards, codes in plain view so that they
// can be typed into the app.
QString WebPage::inboxSection() const {
    const QList<Mail> mails = m_state.mailbox.mails();
    // Taken once, so that the state of each mail in the table is judged at the same moment.
    const Millis now = m_state.clock.now();
    QString rows;
    for (auto it = mails.crbegin(); it != mails.crend(); ++it) {
        const QString state = it->stateText(now);
        rows += QStringLiteral("<tr><td>%1</td><td class=\"code\">%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(esc(it->to), esc(it->code), timeCell(it->sentAt),
                         badge(state, state == QLatin1String("unused") ? "ok" : "idle"));
    }
    const QString body =
        mails.isEmpty()
            ? QStringLiteral("<p class=\"empty\">No codes sent yet.</p>")
            : QStringLiteral("<table><tr><th>To</th><th>Code</th><th>Sent</th><th>State</th></tr>%1"
                             "</table>")
                  .arg(rows);
    return section(
        QStringLiteral("inbox"), QStringLiteral("Inbox"), mails.size(),
        QStringLiteral("Sign-in codes “sent” by e-mail land here. Valid for an hour, usable once."), body);
}

// Draws the first pairings in the order the store returns them, whatever their status, but counts
// only the waiting ones for the heading.
QString WebPage::pairingsSection() const {
    const Millis now = m_state.clock.now();
    QString rows;
    int open = 0;
    int shown = 0;
    for (const PairingInfo& pairing : m_state.pairings.all()) {
        const bool waiting = pairing.status == QLatin1String("waiting");
        // Counting comes before the row limit, and the loop goes on past it instead of stopping.
        // With 15 pairings of which 13 wait, 12 rows are drawn and the heading says 13.
        open += waiting ? 1 : 0;
        if (shown++ >= shownPairings) {
            continue;
        }
        QString action;
        if (waiting) {
            // The hidden field "back" tells approve() where the form was sent from; "page" leads
            // back to this list.
            action = QStringLiteral("<form class=\"inline\" method=\"post\" action=\"/pair/%1/approve\">%2"
                                    "<input type=\"hidden\" name=\"back\" value=\"page\">"
                                    "<button>Approve</button></form>")
                         .arg(esc(pairing.code), riderChoice());
        } else if (!pairing.rider.isEmpty()) {
            action = QStringLiteral("<span class=\"muted\">for %1</span>").arg(esc(pairing.rider));
        }
        // Waiting stands out as "warn", expired fades to "idle", and any other status counts as
        // "ok".
        const char* kind = waiting ? "warn" : (pairing.status == QLatin1String("expired") ? "idle" : "ok");
        rows +=
            QStringLiteral(
                "<tr><td class=\"code\"><a href=\"/pair/%1\" style=\"color:inherit;text-decoration:none\">"
                "%1</a></td><td>%2</td><td>%3</td><td>%4</td></tr>")
                .arg(esc(pairing.code), badge(pairing.status, kind),
                     waiting ? esc(remaining(now, pairing.expiresAt))
                             : QStringLiteral("<span class=\"muted\">–</span>"),
                     action);
    }
    const QString body =
        shown == 0 ? QStringLiteral("<p class=\"empty\">No pairings. The app starts one when it shows its "
                                    "QR code.</p>")
                   : QStringLiteral("<table><tr><th>Code</th><th>Status</th><th>Expires</th><th>Approve as "
                                    "the rider's phone</th></tr>%1</table>")
                         .arg(rows);
    return section(
        QStringLiteral("pairings"), QStringLiteral("Open pairings"), open,
        QStringLiteral("Approving here plays the phone's part: the computer's next poll signs it in."), body);
}

// Works on one copy of the list, so the rows and the count in the heading agree. The list is
// walked from its end, which puts the last stored ride on top.
QString WebPage::ridesSection() const {
    const QList<Ride> rides = m_state.rides.all();
    QString rows;
    for (auto it = rides.crbegin(); it != rides.crend(); ++it) {
        rows += QStringLiteral("<tr><td>%1</td><td class=\"num\">%2</td><td>%3</td><td>%4</td>"
                               "<td class=\"mono muted\">%5</td></tr>")
                    .arg(esc(it->name), esc(sizeText(it->size)), timeCell(it->receivedAt), esc(it->rider),
                         esc(it->id));
    }
    const QString body =
        rides.isEmpty()
            ? QStringLiteral("<p class=\"empty\">No rides received yet.</p>")
            : QStringLiteral("<table><tr><th>Name</th><th class=\"num\">Size</th><th>Received</th>"
                             "<th>Rider</th><th>Id</th></tr>%1</table>")
                  .arg(rows);
    return section(QStringLiteral("rides"), QStringLiteral("Rides received"), rides.size(), QString(), body);
}

// Cuts the log to its newest entries before building rows, as each row carries a nested table of
// its headers.
QString WebPage::requestsSection() const {
    QList<LoggedRequest> entries = m_state.log.since(0);
    // Must be read before the cut below, or the heading would never exceed the row limit.
    const qsizetype total = entries.size();
    if (entries.size() > shownRequests) {
        // Keeps the tail of the list, where the newest entries are: of 250 entries, mid(150)
        // leaves the last 100.
        entries = entries.mid(entries.size() - shownRequests);
    }
    QString rows;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        QString headers;
        // The headers go into a details element that stays folded until it is clicked, so long
        // ones do not stretch the table.
        for (const auto& [name, value] : it->headers) {
            headers += QStringLiteral("<tr><td class=\"muted\">%1</td><td class=\"mono\">%2</td></tr>")
                           .arg(esc(name), esc(value));
        }
        // The time and status cells arrive as markup and are inserted as they are; method, target
        // and size are plain text and escaped here.
        rows += QStringLiteral("<tr><td>%1</td><td class=\"mono\">%2</td><td class=\"mono\">%3"
                               "<details><summary>headers</summary><table>%4</table></details></td>"
                               "<td>%5</td><td class=\"num\">%6</td></tr>")
                    .arg(preciseTimeCell(it->at), esc(it->method), esc(it->target), headers,
                         statusBadge(it->status, it->outcome), esc(sizeText(it->bodySize)));
    }
    const QString body =
        entries.isEmpty()
            ? QStringLiteral("<p class=\"empty\">No requests yet.</p>")
            : QStringLiteral("<table><tr><th>Time</th><th>Method</th><th>Path</th><th>Status</th>"
                             "<th class=\"num\">Body</th></tr>%1</table>")
                  .arg(rows);
    return section(QStringLiteral("requests"), QStringLiteral("Requests"), total,
                   QStringLiteral("Newest first. Keys and tokens are masked."), body);
}

// The request is not looked at. Each section method returns finished markup, so only the anon key
// and the state folder are escaped here.
void WebPage::overview(const httplib::Request&, httplib::Response& response) {
    // The marker order fixes the layout: the banner stands above everything, riders and inbox
    // share a row, and the wide tables follow one below another.
    const QString body =
        QStringLiteral("<main>\n%1<div class=\"row\">%2%3</div>\n%4%5%6</main>\n"
                       "<footer>Anon key: <span class=\"mono\">%7</span> · state folder: "
                       "<span class=\"mono\">%8</span> · JSON under <a href=\"/_dev\">/_dev</a>"
                       "</footer>\n")
            .arg(faultsBanner(), ridersSection(), inboxSection(), pairingsSection(), ridesSection(),
                 requestsSection(), esc(m_state.options.anonKey), esc(m_state.stateDir));
    Reply::html(response, 200, page(QStringLiteral("Velotta dev backend"), body));
}

// Shows one of three bodies, depending on how far the pairing has come: a form to approve it, a
// note on the approved rider, or a note that it has expired.
void WebPage::pairing(const httplib::Request& request, httplib::Response& response) {
    // The code is the first capture group of the route's pattern, so the route must be registered
    // with one.
    const QString code = QString::fromStdString(request.matches[1].str());
    const auto pairing = m_state.pairings.find(code);
    if (!pairing) {
        // The code is passed unescaped on purpose: message() escapes the text, and doing it here
        // as well would escape it twice.
        message(response, 404, QStringLiteral("No such pairing"),
                QStringLiteral("There is no pairing %1. Pairings are forgotten an hour after they end.")
                    .arg(code));
        return;
    }
    const Millis now = m_state.clock.now();
    QString action;
    if (pairing->status == QLatin1String("waiting")) {
        // The hidden value "pair" makes approve() return to this page, which then shows the
        // approved state instead of the form.
        action = QStringLiteral(
                     "<p>Approve this computer as:</p><form class=\"inline\" method=\"post\" "
                     "action=\"/pair/%1/approve\">%2<input type=\"hidden\" name=\"back\" value=\"pair\">"
                     "<button>Approve</button></form><p class=\"muted\">Expires %3.</p>")
                     .arg(esc(code), riderChoice(), esc(remaining(now, pairing->expiresAt)));
    } else if (!pairing->rider.isEmpty()) {
        // A rider is set, so the pairing was approved; the status then tells whether the computer
        // has already fetched its session or still has to poll.
        action =
            QStringLiteral("<p>Approved for <b>%1</b>.</p><p class=\"muted\">%2</p>")
                .arg(esc(pairing->rider), pairing->status == QLatin1String("signed in")
                                              ? QStringLiteral("The computer has collected its session.")
                                              : QStringLiteral("The computer signs in at its next poll."));
    } else {
        // Reached when the pairing is neither waiting nor tied to a rider.
        action = QStringLiteral("<p class=\"muted\">This pairing has expired. The app shows a new code.</p>");
    }
    const QString body =
        QStringLiteral("<section class=\"card\"><h2 style=\"justify-content:center\">Pair a computer with "
                       "Velotta</h2><div class=\"code\">%1</div><p>%2</p>%3</section>")
            .arg(esc(code),
                 badge(pairing->status, pairing->status == QLatin1String("waiting") ? "warn" : "ok"), action);
    // The title takes the raw code because page() escapes it.
    Reply::html(response, 200, page(QStringLiteral("Pairing %1").arg(code), body));
}

// Handles the form from both the main page and the pairing's own page. The code comes from the
// path, the rider and the way back from the form fields.
void WebPage::approve(const httplib::Request& request, httplib::Response& response) {
    const QString code = QString::fromStdString(request.matches[1].str());
    QString error;
    const auto fields = Fields::from(request, &error);
    // If the body cannot be read as fields, the text left in error becomes the explanation on the
    // 400 page.
    if (!fields) {
        message(response, 400, QStringLiteral("Not approved"), error);
        return;
    }
    // Returns a status and a text; anything but 200 is a refusal, and both are then passed on to
    // the browser.
    const auto [status, text] = DevApi::approvePairing(m_state, code, fields->text(QStringLiteral("email")));
    if (status != 200) {
        message(response, status, QStringLiteral("Not approved"), text);
        return;
    }
    // Redirecting instead of answering with a page means that a reload repeats a harmless GET and
    // not the form post. Any value of "back" other than "pair" leads to the list on the main page.
    Reply::seeOther(response, fields->text(QStringLiteral("back")) == QLatin1String("pair")
                                  ? QStringLiteral("/pair/") + code
                                  : QStringLiteral("/#pairings"));
}

// The rider comes from the path alone, as the revoke form has no fields, so no body is parsed.
void WebPage::revoke(const httplib::Request& request, httplib::Response& response) {
    const auto [status, text] =
        DevApi::revokeRider(m_state, QString::fromStdString(request.matches[1].str()));
    if (status != 200) {
        message(response, status, QStringLiteral("Not revoked"), text);
        return;
    }
    // Lands on the riders section, rendered anew with the session counts as they are after the
    // revocation.
    Reply::seeOther(response, QStringLiteral("/#riders"));
}

// Common end for failed actions and unknown pairings. Title and text must be plain, since both are
// escaped here.
void WebPage::message(httplib::Response& response, int status, const QString& title,
                      const QString& text) const {
    const QString body =
        QStringLiteral("<section class=\"card\"><h2 style=\"justify-content:center\">%1</h2><p>%2</p>"
                       "<p><a href=\"/\">Back to the overview</a></p></section>")
            .arg(esc(title), esc(text));
    // The title is handed over unescaped a second time because page() does its own escaping for
    // the title element.
    Reply::html(response, status, page(title, body));
}

} // namespace velotta::devbackend
