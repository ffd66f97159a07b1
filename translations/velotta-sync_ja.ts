<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>Velotta Sync について</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Zwift が記録したライドを、1 件につき 1 回ずつ Velotta アカウントに送信します。</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>システムのパッケージでインストールされています。更新もパッケージで行われます。</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>このユーザー用にインストールされています。署名付きのリリースは自動的に最新の状態に保たれます。</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>うまくいかないときは、ターミナルで &quot;velotta-sync --status&quot; を実行すると、すべてのライドとその結果が一覧表示されます。警告はジャーナルに記録されます (&quot;journalctl --user -b | grep -i velotta&quot;)。&quot;velotta-sync --verbose&quot; ではすべての処理が表示されます。</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>問題を報告するには、プロジェクトのトラッカーで issue を作成し、このバージョン、お使いのデスクトップとディストリビューション、&quot;velotta-sync --status&quot; の出力、問題の前後のログを添えてください。ログにサインイン情報が含まれることはありません。</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>Velotta のメールアドレス</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>%1 にコードを送信しました</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>メールアドレス</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>コードを送信</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>コード</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>サインイン</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>iPhone でスキャンする</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>別のメールアドレスを使う</translation>
    </message>
</context>
<context>
    <name>FolderChooser</name>
    <message>
        <source>Velotta Sync</source>
        <translation>Velotta Sync</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Velotta Sync is already running; it now uses %1 as the Zwift folder.</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync はすでに実行中です。Zwift フォルダとして %1 を使用するようになりました。</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>実行中の Velotta Sync は %1 を Zwift フォルダとして受け付けませんでした</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync はすでに実行中ですが、応答がありません。%1 は反映されませんでした (終了してから --folder を付けて起動し直してください)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n 件のライドを再送信の対象にしました。実行中の Velotta Sync は、セットアップが済みしだい (サインインして Zwift フォルダを選ぶと) 送信します</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n 件のライドを再送信の対象にしました。実行中の Velotta Sync がすぐに送信します</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>実行中の Velotta Sync は %1 をライドの名前として受け付けませんでした</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync は 1 回限りの処理を実行中です。終わってから --retry をもう一度実行してください</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync はすでに実行中ですが、応答がありません。再送信の対象にしたライドはありません (終了してから --retry をもう一度実行してください)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync は 1 回限りの処理を実行中です。終わってから --status をもう一度実行してください</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync はすでに実行中ですが、応答がありません (終了してから --status をもう一度実行してください)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>実行中の Velotta Sync の終了を待っています…</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync はすでに実行中です。ウィンドウを表示するよう依頼しました。</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync はすでに実行中です。先に終了してください</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>アプリのデータ用フォルダがありません (HOME または XDG_DATA_HOME を設定してください)。送信済みライドの記録に必要です</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1 をウィンドウなしで実行しています (Ctrl-C で終了します)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>新しいライドを今すぐ送信</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift フォルダを変更…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>セットアップ…</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>ライド一覧…</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>Velotta Sync について…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync を終了</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation>バージョン %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>バージョン %1</translation>
    </message>
</context>
<context>
    <name>NotificationPolicy</name>
    <message>
        <source>%1. %2</source>
        <extracomment>%1 says how many rides need attention, %2 where to look.</extracomment>
        <translation>%1。%2</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) sent to Velotta</source>
        <translation>
            <numerusform>%n 件の Zwift ライドを Velotta に送信しました</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>送信済み: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n 件の Zwift ライドに対応が必要です</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>ライド一覧のウィンドウで理由を確認し、再試行できます。</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>iPhone のカメラでスキャンしてサインインしてください</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>メールアドレスを使う</translation>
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
        <translation>ライドとしては小さすぎます</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>接続がありません</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>予期しない応答がありました</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta がファイルを読み取れませんでした</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>このバージョンでは読み取れない形式で記録されています。指示があった場合のみ再送信します</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>ファイルを読み取れませんでした</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>ライドとしては大きすぎます</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>読み取り中に変更されました。次回もう一度試します</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>送信前に停止しました</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>読み取る前に Zwift フォルダがなくなりました</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>送信済みライドの一覧を保存できません</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>理由は示されていません</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>送信済み</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>スキップ: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>失敗 (%1 回目): %2、%3 に再試行</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>失敗 (%1 回目): %2、断念しました。送信するには velotta-sync --retry を実行してください</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>待機中: %1</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <extracomment>%1 is the ride&apos;s file name, %2 its date, %3 what became of it.</extracomment>
        <translation>%1 (%2): %3</translation>
    </message>
</context>
<context>
    <name>RidesView</name>
    <message>
        <source>Your rides</source>
        <translation>ライド一覧</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1。それぞれに送信されなかった理由が表示されています。</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Velotta Sync が Zwift フォルダで見つけたすべてのライドです。</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>現在 Zwift フォルダを読み取れないため、Velotta Sync が記憶しているライドのみを表示しています。</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>まだライドはありません。Zwift がライドを Zwift フォルダに保存すると、ここに表示されます。</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>すべて再試行</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Zwift のライドを Velotta へ</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>すべての Zwift ライドが自動で Velotta に送られます</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>過去の Zwift ライドも送られます</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>パワー、心拍数、ケイデンスもそのまま送られます</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>サインイン済み</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>サインアウト</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>新しいライドを今すぐ送信</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift フォルダを変更…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync を終了</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>残り約 %n 分です。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>このメールアドレスの Velotta アカウントはありません。先に iPhone の Velotta でアカウントを登録してください。</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>このコードは使えませんでした。コードを確認するか、新しいコードを送信してください。</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>コードのリクエストが多すぎます。1 分ほど待ってから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>パスワードが違います。確認して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>Velotta に接続できませんでした。接続を確認して、もう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Zwift のライドを送信中: %1 / %2 件</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1このウィンドウは閉じてもかまいません。Velotta Sync はバックグラウンドで送信を続けます。</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>ライド一覧: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>ライド一覧</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>ライドの送信時や対応が必要なときに通知する</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>ログイン時に起動する</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>ライドが Velotta に送られるのは、このアプリの起動中だけです。</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>送信済みライドの一覧 (%1) を解釈できませんでした。%2 として保管し、新しい一覧を作成しました。</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>読み取れない送信済みライドの一覧 (%1) を退避できません: %2。</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>送信済みライドの一覧 (%1) を読み取れません: %2。</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>送信済みライドの一覧 (%1) を保存できません: %2。</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 はファイルではなかったため、%2 として保管しました。</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>ファイルではない %1 を退避できません: %2。</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>直近に送信したライドの記録 (%1) に、このバージョンでは読み取れない項目があります。%2 として保管しました。記録されている %n 件のライドは、指示がない限り再送信されません。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>直近に送信したライドの記録 (%1) に、このバージョンでは読み取れない項目があります。記録されている %n 件のライドは、指示がない限り再送信されません。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>コードを送信できませんでした。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>サインインできませんでした。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>コードを表示できませんでした。接続を確認して、もう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Zwift がライドを保存するフォルダを選んでください。</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>このフォルダを使う</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (--help を参照してください)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>この説明を表示します。</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>バージョンを表示します。</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>ウィンドウなしで実行します。状態が変わるたびに出力し、サインインが必要なときは Velotta アプリでスキャンする QR コードを表示します。Ctrl-C で終了します。</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>送信対象のライドを 1 回でまとめて送信し、件数を出力して終了します (スクリプト向け)。</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>すべてのライドを日付と結果 (送信済み、スキップ、失敗中、断念) とともに出力し、続けて Zwift フォルダとサインイン状態を出力して終了します。</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>失敗または断念したライド &lt;名前&gt; (--status で表示されるファイル名、すべての場合は &quot;all&quot;) を再送信の対象にし、--once と同じように送信対象を 1 回でまとめて送信します。Velotta Sync が実行中の場合は、そちらに処理を依頼します。</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>保存されたサインイン情報を削除します。送信済みライドの記録は残ります。</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>--headless と併用: 出力先がターミナルでなくても、サインイン用の QR コードを表示します (このオプションがなければ、コードはターミナルにだけ表示されます)。</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>フォルダ</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>今後は &lt;フォルダ&gt; を Zwift フォルダとして使います (アプリで選んだときと同じように記憶されます。実行中の Velotta Sync もこのフォルダに切り替えます)。</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>警告だけでなく、アプリの動作も標準エラー出力に記録します (トークンやコードは記録しません)。</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>予期しない引数 %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless、--once、--status、--retry、--sign-out は同時に指定できません</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in は --headless とだけ併用できます</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry には --status で表示されるライドのファイル名か &quot;all&quot; を指定してください。%1 はどちらでもありません</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 はフォルダではありません</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account.

Without options it shows its tray icon and setup window when a display is present, and runs
like --headless otherwise.

--retry while Velotta Sync is running hands the ride to the running copy, which sends it.

Exit status: 0 done; 1 could not start, a bad option, or --retry found no such ride; 4 --once
or --sign-out while Velotta Sync is running, --status or --retry while it runs --once or the
like, or --folder, --status or --retry when the running copy does not answer; 128 + the
signal&apos;s number when --once is stopped by a signal. With --once, and --retry when no copy is
running: 2 sign-in needed; 3 the Zwift folder cannot be read; 5 the keyring cannot be
reached; 6 the record of sent rides cannot be kept; 7 a ride failed or Velotta could not be
reached (those rides are tried again later).</source>
        <translation>Zwift が記録したライドを Velotta アカウントに送信します。

オプションなしで起動すると、ディスプレイがあればトレイアイコンとセットアップウィンドウを
表示し、なければ --headless と同じように動作します。

Velotta Sync の実行中に --retry を使うと、ライドは実行中の Velotta Sync に渡され、
そちらが送信します。

終了ステータス — 0: 完了、1: 起動できなかった、不正なオプション、または --retry で
該当するライドがない、4: Velotta Sync の実行中に --once か --sign-out を使った、
--once などの実行中に --status か --retry を使った、または実行中の Velotta Sync が
応答しないときに --folder、--status、--retry を使った、128 + シグナル番号: --once が
シグナルで停止された。
--once、および Velotta Sync が実行中でないときの --retry では、さらに 2: サインインが必要、
3: Zwift フォルダを読み取れない、5: キーリングに接続できない、6: 送信済みライドの記録を
保存できない、7: ライドの送信に失敗したか、Velotta に接続できなかった (それらのライドは
後で再試行されます)。</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>ライドを表示</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync はすでにこのコンピューターでウィンドウなしで実行中です。</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>送信中のライドが終わったら停止します (すぐに停止するには、もう一度 Ctrl-C を押してください)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>停止しています</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>サインインしました</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>%1 としてサインインしました</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>サインインしていません。サインインするには、ターミナルで velotta-sync --headless --sign-in を実行してください</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift フォルダ: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>スマートフォンの Velotta アプリでサインインしてください。このコードをスキャンするか、スマートフォンでリンクを開いてください。</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>ペアリング用リンク: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>ペアリングコード: %1 (%2 まで有効)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>処理完了: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>、要サインイン</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>、フォルダ読み取り不可</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>キーリングに接続できないため、保存されたサインイン情報を読み取れません。デスクトップのキーリングのロックを解除するか、キーリングを起動してください</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>サインインしていません。サインインするには velotta-sync --headless --sign-in を実行してください</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>処理を開始できませんでした (Zwift フォルダがありません)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta から再度サインインするよう求められました。サインインするには velotta-sync --headless --sign-in を実行してください</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>Zwift フォルダ %1 を読み取れません</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>Velotta に接続できません。待機中のライドは次回の実行時に送信されます</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n 件のライドの送信に失敗しました。次回以降の実行時に再試行されます</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>保存されたサインイン情報を削除できませんでした (キーリングが応答しません)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>サインアウトしました。送信済みライドの記録は残っています</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>サインインしていません</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>再送信が必要なライドはありません</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 は失敗または断念したライドではありません</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Zwift フォルダ: 未選択</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Zwift フォルダ: %1 (読み取れません)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift フォルダ: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>サインイン済み</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>%1 としてサインイン済み</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>サインイン: 不明 (キーリングに接続できません)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n 件のライドを再送信の対象にしました</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>Velotta に接続できませんでした。接続を確認してください。</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>理由は示されていません。</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>yyyy年M月d日</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>日付不明</translation>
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
        <translation>送信済み</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>再試行中</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>断念</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>%1 km</source>
        <extracomment>A distance in kilometres.</extracomment>
        <translation>%1 km</translation>
    </message>
    <message>
        <source>%1 mi</source>
        <extracomment>A distance in miles.</extracomment>
        <translation>%1 mi</translation>
    </message>
    <message>
        <source>%1:%2</source>
        <extracomment>A ride&apos;s duration: %1 hours, %2 minutes (two digits).</extracomment>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>%1 W</source>
        <extracomment>Average power in watts.</extracomment>
        <translation>%1 W</translation>
    </message>
    <message>
        <source>Sent to Velotta on %1</source>
        <extracomment>%1 is a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>%1 に Velotta へ送信しました</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>Velotta へ送信しました</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>次回の確認時に送信されます</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>%1 回目の試行に失敗しました (最大 %2 回): %3 %4 に再試行します。</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>%1 回目の試行に失敗しました (最大 %2 回): %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>%n 回試行して断念しました: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>送信されません: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>ファイルが Zwift フォルダにもうありません。</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>まだライドはありません</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>Zwift フォルダを読み取れません。Velotta が記憶しているライドを表示しています</translation>
    </message>
    <message>
        <source>%1.</source>
        <extracomment>A reason given without a full stop, made a sentence; %1 is the reason.</extracomment>
        <translation>%1。</translation>
    </message>
</context>
<context>
    <name>velotta::SetupWindow</name>
    <message>
        <source>Velotta Sync keeps your sign-in in your desktop&apos;s keyring, and this desktop has none running. Install one, such as GNOME Keyring (the gnome-keyring package) or KeePassXC with its Secret Service turned on, then log out and back in. Until then you can sign in, but you will be asked again next time.</source>
        <translation>Velotta Sync はサインイン情報をデスクトップのキーリングに保存しますが、このデスクトップではキーリングが動作していません。GNOME Keyring (gnome-keyring パッケージ) や、Secret Service を有効にした KeePassXC などをインストールし、いったんログアウトしてから再度ログインしてください。それまでもサインインはできますが、次回また求められます。</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>サインイン情報を保存するキーリングに Velotta が接続できません。ロックを解除するか、デスクトップのキーリングを起動してください。キーリングが応答すれば、Velotta は自動的に続行します。</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>保存されたサインイン情報を開いています</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Zwift のライドを送信するにはサインインしてください</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Zwift フォルダを選んでください</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Zwift のライドを送信中: %1 / %2 件</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta が Zwift フォルダを開けません。フォルダのアクセス権で、お使いのユーザーに読み取りを許可してください。</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>このコンピューターで Zwift の最初のライドを待っています</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>現在 Velotta に接続できません。ライドは待機し、応答がありしだい送信されます</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n 件のライドは、Velotta に接続できるようになりしだい再送信されます</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta は Zwift フォルダを監視できないため、%n 分ごとに新しいライドを確認します</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>次の Zwift ライドの準備ができています</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>Velotta に送信済みの Zwift ライド: %n 件</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>最終確認: %1</translation>
    </message>
</context>
</TS>
