<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FolderChooser</name>
    <message>
        <source>Velotta Sync</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Velotta Sync is already running; it now uses %1 as the Zwift folder.</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NotificationPolicy</name>
    <message>
        <source>%1. %2</source>
        <extracomment>%1 says how many rides need attention, %2 where to look.</extracomment>
        <translation type="unfinished">%1 %2 {1.?}</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) sent to Velotta</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n 件のライドに対応が必要です</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <extracomment>%1 is the ride&apos;s file name, %2 its date, %3 what became of it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RidesView</name>
    <message>
        <source>Your rides</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>Sends the rides Zwift records to your Velotta account.

Without options it shows its tray icon and setup window when a display is present, and runs
like --headless otherwise.

--retry while Velotta Sync is running hands the ride to the running copy, which sends it.

Exit status: 0 done; 1 could not start, a bad option, or --retry found no such ride;
4 --once, --status or --sign-out while Velotta Sync is running, --retry while it runs --once
or the like, or --folder or --retry when the running copy does not answer; 128 + the signal&apos;s
number when --once is stopped by a signal. With --once, and --retry when no copy is running:
2 sign-in needed; 3 the Zwift folder cannot be read; 5 the keyring cannot be reached; 6 the
record of sent rides cannot be kept; 7 a ride failed or Velotta could not be reached (those
rides are tried again later).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was ridden.</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy</source>
        <comment>QLocale date format: Wed 1 May 2024</comment>
        <translation>yyyy年M月d日(ddd)</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>state of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 km</source>
        <extracomment>A distance in kilometres.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 mi</source>
        <extracomment>A distance in miles.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1:%2</source>
        <extracomment>A ride&apos;s duration: %1 hours, %2 minutes (two digits).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 W</source>
        <extracomment>Average power in watts.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent to Velotta on %1</source>
        <extracomment>%1 is a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::SetupWindow</name>
    <message>
        <source>Velotta Sync keeps your sign-in in your desktop&apos;s keyring, and this desktop has none running. Install one, such as GNOME Keyring (the gnome-keyring package) or KeePassXC with its Secret Service turned on, then log out and back in. Until then you can sign in, but you will be asked again next time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Zwift フォルダを選んでください</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
