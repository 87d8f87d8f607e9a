<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>BatchRunner</name>
    <message>
        <source>ended; the pages are as they were</source>
        <translation>中断しました。ページは元のままです</translation>
    </message>
    <message>
        <source>the folder is gone; watching ends</source>
        <translation>フォルダがなくなりました。見張りを終えます</translation>
    </message>
    <message>
        <source>cannot watch for saves: %1</source>
        <translation>保存を見張れません: %1</translation>
    </message>
</context>
<context>
    <name>CheckCommand</name>
    <message>
        <source>errors: %1, warnings: %2</source>
        <translation>エラー%1件、警告%2件</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>more than one folder given</source>
        <translation>フォルダが二つ以上指定されています</translation>
    </message>
    <message>
        <source>missing folder after %1</source>
        <translation>%1 の後にフォルダがありません</translation>
    </message>
    <message>
        <source>missing port number after --port</source>
        <translation>--port の後にポート番号がありません</translation>
    </message>
    <message>
        <source>the port must be a number from 1 to 65535, not &apos;%1&apos;</source>
        <translation>ポートは 1 から 65535 の数です。「%1」は使えません</translation>
    </message>
    <message>
        <source>--batch, --watch, --serve, --init, --check, --allow, --new-month and --rebuild-all cannot be combined</source>
        <translation>--batch、--watch、--serve、--init、--check、--allow、--new-month、--rebuild-all は一緒に使えません</translation>
    </message>
    <message>
        <source>unknown option: %1</source>
        <translation>知らないオプションです: %1</translation>
    </message>
    <message>
        <source>--quiet goes with --batch, --watch, --serve, --new-month or --rebuild-all</source>
        <translation>--quiet は --batch、--watch、--serve、--new-month、--rebuild-all と共に使います</translation>
    </message>
    <message>
        <source>--port goes with --serve only</source>
        <translation>--port は --serve と共にだけ使います</translation>
    </message>
    <message>
        <source>Usage: mirelta [OPTION] [DIR]
Writes the month page and index.html from the diary mirelta.txt in DIR.
DIR is a folder or the diary file itself; -C DIR and --directory DIR say the same.

  (no option)    open the window; without DIR it works on the current folder when
                 that holds mirelta.txt, else on the folder it last worked on,
                 else it asks
  --batch        no window: one run; prints the diary read, the files written
                 and the time it took
  --watch        no window: one run now and another after each save of an input
                 file, until ended with Ctrl+C; each run begins with the time of
                 day, a blank line between runs
  --serve        no window: as --watch, and serve the pages at
                 http://127.0.0.1:8000/ (or the next free port; the address is
                 printed after the first run); open pages reload after each good
                 run and show the problems of a failed one; only this computer
                 can reach them
  --port N       with --serve: serve on port N only, fail when it is taken
  --init         write a new diary folder (UTF-8) in DIR, which may not exist
                 yet; refuses when any of its files is already there
  --check        check the diary and list its problems as FILE:LINE:COLUMN: ...;
                 writes nothing
  --allow        show the settings of DIR&apos;s mirelta.toml that reach outside DIR
                 (publish, an output folder outside it) and agree to them; the
                 runs refuse them until agreed, and again when they change
  --new-month    start a new month: one run of the finished month, then the
                 diary is kept as archive/YYYYMM.txt and a new mirelta.txt begins
                 with today&apos;s date; days of later months move to the new diary;
                 all or nothing
  --rebuild-all  run every archive/YYYYMM.txt and mirelta.txt again with
                 today&apos;s templates and settings; all their pages are replaced
                 together or none
  --no-publish   do not run the publish command of mirelta.toml after a run
                 (then it needs no agreement)
  --no-wait      with --batch, --watch, --serve, --new-month, --rebuild-all:
                 fail at once when another run works in the folder, instead of
                 waiting for it
  -q, --quiet    with --batch, --watch, --serve, --new-month, --rebuild-all:
                 print only problems and, after a run, the files written, one
                 path a line (--serve: and the address)
  -h, --help     show this text
  -v, --version  show the version

Files read in DIR:    mirelta.txt (the diary), header_tuki.txt, footer_tuki.txt,
                      header_index.txt, footer_index.txt, tuki.txt (month list),
                      mirelta.toml (folder settings, optional),
                      archive/YYYYMM.txt (kept month diaries: --new-month,
                      --rebuild-all), YYYYMM_1.html (this and last month&apos;s page,
                      read back for the index)
Files written:        YYYYMM_1.html (this month&apos;s page), index.html and, when
                      mirelta.toml names a site, atom.xml; in DIR, or in the
                      folder that the setting output names
Window settings:      ~/.config/mirelta/mirelta.conf (last folder, rebuild on save)
Agreements:           ~/.config/mirelta/agreed.toml (written by --allow; under
                      $XDG_CONFIG_HOME/mirelta when that is set)

The messages are in Japanese when the locale (LC_ALL, LC_MESSAGES or LANG) is
Japanese, in English otherwise; the window&apos;s status lines and the pages are
always Japanese.

The publish command runs in DIR in a process group of its own: a signal that
ends mirelta is passed to it, and what is left of it 5 seconds later is killed.

Exit status:
  0    done (--watch, --serve: never; --init: folder written; --check: no
       error; --allow: agreed, or nothing to agree to)
  1    a run failed; the message names the file and, where known, the line
       (--batch, --watch, --serve, --new-month, --rebuild-all: settings that
       reach outside DIR are not agreed to; --allow: mirelta.toml or the
       agreement file cannot be read or written; --check: the diary has an
       error; --new-month: not yet a new month, or archive/YYYYMM.txt already
       holds another diary; --init: a file already exists or cannot be
       written; --watch, --serve: the folder was removed or moved away;
       --serve: the port is taken)
  2    wrong usage: unknown option, missing folder, empty folder name, no
       display, a port that is no number from 1 to 65535, --port without
       --serve, --quiet with a command that prints no progress
  130  ended by SIGINT (Ctrl+C); 143 by SIGTERM; 129 by SIGHUP; the old pages
       are kept (or, when the publish command was running, the new pages,
       written already)
</source>
        <translation>使い方: mirelta [オプション] [DIR]
DIR の日記 mirelta.txt から月のページと index.html を書き出します。
DIR はフォルダか日記ファイルそのものです。-C DIR と --directory DIR も同じです。

  (オプションなし) ウィンドウを開きます。DIR がなければ、mirelta.txt のある
                 今のフォルダ、なければ前に使ったフォルダ、なければ尋ねます
  --batch        ウィンドウなしで一度書き出し、読んだ日記、書き出したファイル、
                 かかった時間を表示します
  --watch        ウィンドウなしで今一度書き出し、入力ファイルが保存されるたびに
                 また書き出します。Ctrl+C で終わります。各回は時刻で始まり、
                 回の間に空行が入ります
  --serve        ウィンドウなしで --watch と同じく書き出し、ページを
                 http://127.0.0.1:8000/ (使用中なら次の空きポート。アドレスは
                 最初の書き出しの後に表示) で見せます。開いたページは書き出しの
                 たびに読み直され、失敗した回はその問題を表示します。届くのは
                 このコンピュータからだけです
  --port N       --serve と共に: ポート N だけを使い、使用中なら失敗します
  --init         DIR (まだなくても可) に新しい日記フォルダ (UTF-8) を作ります。
                 そのファイルがひとつでもあれば断ります
  --check        日記を調べ、問題を FILE:LINE:COLUMN: ... の形で並べます。
                 何も書きません
  --allow        DIR の mirelta.toml のうち DIR の外に届く設定 (publish、外の
                 出力フォルダ) を表示して許可します。許可するまで、また変わる
                 たびに、書き出しはそれを断ります
  --new-month    新しい月を始めます: 終わった月を一度書き出し、日記を
                 archive/YYYYMM.txt として残し、今日の日付で新しい mirelta.txt
                 を始めます。後の月の日は新しい日記に移ります。全部か何もなしか
                 です
  --rebuild-all  archive/YYYYMM.txt と mirelta.txt をすべて今のテンプレートと
                 設定で書き出し直します。ページはまとめて置き換わるか、どれも
                 変わりません
  --no-publish   書き出しの後に mirelta.toml の publish コマンドを実行しません
                 (そのときは許可も要りません)
  --no-wait      --batch、--watch、--serve、--new-month、--rebuild-all と共に:
                 別の処理がフォルダを使っていれば、待たずにすぐ失敗します
  -q, --quiet    --batch、--watch、--serve、--new-month、--rebuild-all と共に:
                 問題と、書き出しの後に書いたファイル (一行にひとつ) だけを
                 表示します (--serve はアドレスも)
  -h, --help     この説明を表示します
  -v, --version  版を表示します

DIR で読むファイル:   mirelta.txt (日記)、header_tuki.txt、footer_tuki.txt、
                      header_index.txt、footer_index.txt、tuki.txt (月の一覧)、
                      mirelta.toml (フォルダの設定、なくても可)、
                      archive/YYYYMM.txt (残した月の日記: --new-month、
                      --rebuild-all)、YYYYMM_1.html (今月と先月のページ。
                      index のために読み返します)
書き出すファイル:     YYYYMM_1.html (今月のページ)、index.html、mirelta.toml が
                      サイトを名指すときは atom.xml。DIR か、設定 output の
                      フォルダに書きます
ウィンドウの設定:     ~/.config/mirelta/mirelta.conf (前のフォルダ、保存で書き出し)
許可:                 ~/.config/mirelta/agreed.toml (--allow が書きます。
                      $XDG_CONFIG_HOME があれば その下の mirelta)

メッセージはロケール (LC_ALL、LC_MESSAGES、LANG) が日本語なら日本語、
それ以外なら英語です。ウィンドウの状態表示とページはいつも日本語です。

publish コマンドは DIR で、自分のプロセスグループで動きます。mirelta を
終わらせるシグナルはそれにも送られ、5 秒後に残っているものは終了させます。

終了コード:
  0    完了 (--watch、--serve: 返しません。--init: フォルダを書いた。
       --check: エラーなし。--allow: 許可した、または許可するものがない)
  1    書き出しに失敗。メッセージがファイルと、分かれば行を示します
       (--batch、--watch、--serve、--new-month、--rebuild-all: DIR の外に届く
       設定が許可されていない。--allow: mirelta.toml か許可のファイルを読み
       書きできない。--check: 日記にエラーがある。--new-month: まだ新しい月
       でない、または archive/YYYYMM.txt に別の日記がある。--init: ファイルが
       もうある、または書けない。--watch、--serve: フォルダが消えたか移された。
       --serve: ポートが使用中)
  2    使い方の誤り: 知らないオプション、フォルダがない、フォルダ名が空、
       ディスプレイがない、1 から 65535 の数でないポート、--serve なしの
       --port、進み具合を表示しないコマンドに --quiet
  130  SIGINT (Ctrl+C) で終了。143 は SIGTERM、129 は SIGHUP。古いページは
       残ります (publish コマンドの実行中なら、もう書いた新しいページ)
</translation>
    </message>
</context>
<context>
    <name>MonthCommands</name>
    <message>
        <source>ended; mirelta.txt and the pages are as they were</source>
        <translation>中断しました。mirelta.txt もページも元のままです</translation>
    </message>
    <message>
        <source>%1; mirelta.txt is as it was</source>
        <translation>%1。mirelta.txt は元のままです</translation>
    </message>
    <message>
        <source>ended; the pages are as they were</source>
        <translation>中断しました。ページは元のままです</translation>
    </message>
    <message>
        <source>%1; the pages are as they were</source>
        <translation>%1。ページは元のままです</translation>
    </message>
</context>
<context>
    <name>NewFolder</name>
    <message>
        <source>wrote a new diary folder: %1</source>
        <translation>新しい日記のフォルダを作りました: %1</translation>
    </message>
    <message>
        <source>once the diary mirelta.txt is written: mirelta %1 (without a window: mirelta --batch %1; pages in the browser as you save: mirelta --serve %1)</source>
        <translation>日記 mirelta.txt を書いたら: mirelta %1  (窓なしで: mirelta --batch %1、保存のたびにブラウザで見るには: mirelta --serve %1)</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>read %1</source>
        <translation>読み込み: %1</translation>
    </message>
    <message>
        <source>wrote %1</source>
        <translation>書き出し: %1</translation>
    </message>
    <message>
        <source>done: %1 files in %2 s</source>
        <translation>完了: %1 ファイル、%2 秒</translation>
    </message>
</context>
<context>
    <name>ServeRunner</name>
    <message>
        <source>cannot serve %1: %2</source>
        <translation>%1 を見せられません: %2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Try &apos;mirelta --help&apos;.</source>
        <translation>&apos;mirelta --help&apos; で使い方を表示します。</translation>
    </message>
    <message>
        <source>the folder name is empty</source>
        <translation>フォルダ名が空です</translation>
    </message>
    <message>
        <source>no display (neither DISPLAY nor WAYLAND_DISPLAY is set); use &apos;mirelta --batch&apos; to write the pages without a window</source>
        <translation>ディスプレイがありません (DISPLAY も WAYLAND_DISPLAY もありません)。ウィンドウなしで書き出すには &apos;mirelta --batch&apos; を使ってください</translation>
    </message>
    <message>
        <source>this build has no window; use --batch</source>
        <translation>この版にはウィンドウがありません。--batch を使ってください</translation>
    </message>
</context>
</TS>
