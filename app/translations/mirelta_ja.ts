<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Agreement</name>
    <message>
        <source>publish and output</source>
        <translation>publish と output</translation>
    </message>
    <message>
        <source>mirelta.toml has no settings that reach outside the folder; there is nothing to allow: %1</source>
        <translation>mirelta.toml にフォルダの外に届く設定はありません。許可することはありません: %1</translation>
    </message>
    <message>
        <source>Allowed %1 in mirelta.toml: %2</source>
        <translation>mirelta.toml の %1 を許可しました: %2</translation>
    </message>
    <message>
        <source>Check them. Run with these settings?</source>
        <translation>内容を確かめてください。この設定で実行しますか？</translation>
    </message>
    <message>
        <source>the settings that reach outside the folder were not allowed, so nothing was done</source>
        <translation>フォルダの外に届く設定を許可しなかったので、何もしていません</translation>
    </message>
    <message>
        <source>The settings %1 of mirelta.toml reach outside this folder. Check them and allow them with %2</source>
        <translation>mirelta.toml の %1 はこのフォルダの外に届きます。内容を確かめて %2 で許可してください</translation>
    </message>
    <message>
        <source>The settings %1 of mirelta.toml reach outside this folder.</source>
        <translation>mirelta.toml の %1 はこのフォルダの外に届きます。</translation>
    </message>
    <message>
        <source>unknown key: the keys are path, publish, output, scripts (and these with _hex)</source>
        <translation>知らないキーです。使えるキーは path, publish, output, scripts (と _hex の付いた形) です</translation>
    </message>
    <message>
        <source>%1 is written twice</source>
        <translation>%1 が二度書かれています</translation>
    </message>
    <message>
        <source>write hexadecimal digits, two for each byte</source>
        <translation>16進数の数字を2桁ずつ並べてください</translation>
    </message>
    <message>
        <source>write the folder&apos;s place starting with &quot;/&quot;</source>
        <translation>&quot;/&quot; で始まるフォルダの場所を指定してください</translation>
    </message>
    <message>
        <source>the folder&apos;s place is missing</source>
        <translation>フォルダの場所がありません</translation>
    </message>
    <message>
        <source>neither HOME nor XDG_CONFIG_HOME is an absolute path</source>
        <translation>環境変数 HOME も XDG_CONFIG_HOME も絶対パスではありません</translation>
    </message>
    <message>
        <source>unknown key: only [[folder]] tables may be written</source>
        <translation>知らないキーです。[[folder]] の表だけが書けます</translation>
    </message>
    <message>
        <source>write it as [[folder]] tables</source>
        <translation>[[folder]] の表として書いてください</translation>
    </message>
    <message>
        <source>the same folder is written twice</source>
        <translation>同じフォルダが二度書かれています</translation>
    </message>
    <message>
        <source>too large: the limit is %1 bytes</source>
        <translation>大きすぎます。上限は %1 バイトです</translation>
    </message>
</context>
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
    <name>Charset</name>
    <message>
        <source>If mirelta.txt is written in Shift_JIS, write encoding = &quot;cp932&quot; in mirelta.toml</source>
        <translation>mirelta.txt が Shift_JIS で書かれているなら、mirelta.toml に encoding = &quot;cp932&quot; と書いてください</translation>
    </message>
    <message>
        <source>To make the pages UTF-8, save mirelta.txt and the templates in UTF-8</source>
        <translation>ページを UTF-8 にするなら、mirelta.txt とテンプレートを UTF-8 で保存してください</translation>
    </message>
    <message>
        <source>%1 says charset=%2, but line %3 of %4 says charset=%5: the pages are written in %6. Make both %7</source>
        <translation>%1 は charset=%2 と書いていますが、%4 の%3行目は charset=%5 と書いています: ページは %6 で書かれます。どちらも %7 にしてください</translation>
    </message>
    <message>
        <source>%1 says charset=%2, but the pages are written in %3: make it %4</source>
        <translation>%1 は charset=%2 と書いていますが、ページは %3 で書かれます: %4 にしてください</translation>
    </message>
    <message>
        <source>%1 says charset=%2, but the pages are written in %3: make it %4. %5</source>
        <translation>%1 は charset=%2 と書いていますが、ページは %3 で書かれます: %4 にしてください。%5</translation>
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
Files written:        YYYYMM_1.html (this month&apos;s page), index.html; when
                      mirelta.toml names a site, atom.xml and sitemap.xml; with
                      [search] on, the search index (search*.js); in DIR, or in
                      the folder that the setting output names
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
                      サイトを名指すときは atom.xml と sitemap.xml、[search] が
                      on なら検索の索引 (search*.js)。DIR か、設定 output の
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
    <name>Copy</name>
    <message>
        <source>not there; not copied</source>
        <translation>ありません。写していません</translation>
    </message>
    <message>
        <source>a link; links are not followed, not copied</source>
        <translation>リンクです。リンクはたどらず、写していません</translation>
    </message>
    <message>
        <source>not a regular file; not copied</source>
        <translation>通常のファイルではありません。写していません</translation>
    </message>
    <message>
        <source>something that is not a folder is in the way of the copy</source>
        <translation>写し先にフォルダでないものがあります</translation>
    </message>
    <message>
        <source>a folder of the same name is in the way of the copy</source>
        <translation>写し先に同じ名前のフォルダがあります</translation>
    </message>
</context>
<context>
    <name>DiaryCheck</name>
    <message>
        <source>put the whole line in &quot;&quot; or write lines = &quot;verbatim&quot; in mirelta.toml</source>
        <translation>行全体を&quot;&quot;で囲むか、mirelta.toml に lines = &quot;verbatim&quot; と書いてください</translation>
    </message>
    <message>
        <source>%1-%2-%3</source>
        <translation>%1年%2月%3日</translation>
    </message>
    <message>
        <source>%1-%2</source>
        <translation>%1年%2月</translation>
    </message>
    <message>
        <source>the page splits this line at the comma: </source>
        <translation>この行はページではカンマで分かれます: </translation>
    </message>
    <message>
        <source>there is no &quot;&lt;date&gt;&quot;: index.html has no day to show. Write a line &quot;&lt;date&gt;&quot; and a line with the date (e.g. 20261203水)</source>
        <translation>「&lt;date&gt;」がひとつもありません: index.html に載せる日がありません。「&lt;date&gt;」の行と日付 (例: 20261203水) の行を書いてください</translation>
    </message>
    <message>
        <source>the page name &quot;%1&quot; cannot be used (%2): write the date (e.g. 20261203水) on line 2</source>
        <translation>ページ名「%1」は使えません (%2): 2行目に日付 (例: 20261203水) を書いてください</translation>
    </message>
    <message>
        <source>the second field &quot;%1&quot; is no date, but the page name &quot;%2&quot; is made from it: write &quot;&lt;date&gt;&quot; on line 1 and the date (e.g. 20261203水) on line 2</source>
        <translation>2番目のフィールド「%1」は日付ではありませんが、ページ名「%2」はここから作られます: 1行目に「&lt;date&gt;」、2行目に日付 (例: 20261203水) を書いてください</translation>
    </message>
    <message>
        <source>. Write the weekday as the one kanji &quot;%1&quot; (full-width, not in Latin letters or half-width kana)</source>
        <translation>。曜日は漢字一文字「%1」で書いてください (全角で、英字や半角カナではなく)</translation>
    </message>
    <message>
        <source>the date &quot;%1&quot; is not right: %2</source>
        <translation>日付「%1」が正しくありません: %2</translation>
    </message>
    <message>
        <source>the same day is on line %1 too: keep one day under one &quot;&lt;date&gt;&quot;</source>
        <translation>同じ日が%1行目にもあります: 一日は一つの「&lt;date&gt;」にまとめてください</translation>
    </message>
    <message>
        <source>a day before the previous one (%1, line %2): write the days oldest first</source>
        <translation>前の日 (%1, %2行目) より前の日です: 日は古い順に書いてください</translation>
    </message>
    <message>
        <source>a day of %1, but the page is %2: links to this day point to %3. When the month changes, start a new mirelta.txt with mirelta --new-month</source>
        <translation>%1の日ですが、ページは%2です: この日へのリンクは %3 を指します。月が変わったら mirelta --new-month で新しい mirelta.txt を始めてください</translation>
    </message>
    <message>
        <source>the weekday is missing: write &quot;%1&quot; after the date</source>
        <translation>曜日がありません: 日付の後に「%1」を書いてください</translation>
    </message>
    <message>
        <source>the weekday &quot;%1&quot; does not match the date: %2 is &quot;%3&quot;</source>
        <translation>曜日「%1」が日付と合いません: %2は「%3」です</translation>
    </message>
    <message>
        <source>the page drops blanks at the start of a line: </source>
        <translation>行頭の空白はページでは取り除かれます: </translation>
    </message>
    <message>
        <source>the page drops the quote &quot;&quot;&quot;: write &quot;&amp;quot;&quot; or write lines = &quot;verbatim&quot; in mirelta.toml</source>
        <translation>引用符「&quot;」はページでは取り除かれます: 「&amp;quot;」と書くか、mirelta.toml に lines = &quot;verbatim&quot; と書いてください</translation>
    </message>
    <message>
        <source>a text line &quot;&lt;end&gt;&quot; stops taking days for index.html here: write &quot;&amp;lt;end&amp;gt;&quot;</source>
        <translation>本文の行「&lt;end&gt;」は index.html に載せる日の取り出しをここで止めます: 「&amp;lt;end&amp;gt;」と書いてください</translation>
    </message>
    <message>
        <source>index.html takes a text line starting with &quot;&lt;h4&gt;&quot; for a day&apos;s heading: write &quot;&lt;H4&gt;&quot; in capitals</source>
        <translation>「&lt;h4&gt;」で始まる本文の行は index.html では日の見出しとして扱われます: 「&lt;H4&gt;」と大文字で書いてください</translation>
    </message>
    <message>
        <source>text follows &quot;%1&quot; on the same line, so it is text, not a marker: put &quot;%1&quot; alone on its line and the rest on the next</source>
        <translation>「%1」の後に同じ行で続きがあるので、印ではなく本文になります: 「%1」だけの行にして、続きは次の行に書いてください</translation>
    </message>
    <message>
        <source>&quot;%1&quot; looks like %2 but is text, not a marker: a marker is a line of &quot;%2&quot; alone (half-width lower case, no blanks)</source>
        <translation>「%1」は%2に似ていますが、印ではなく本文になります: 印は「%2」(半角小文字、空白なし) だけの行です</translation>
    </message>
    <message>
        <source>byte %2 is no character of %1: save mirelta.txt again in %1</source>
        <translation>%1の文字でないバイト %2 があります: mirelta.txt を %1 で保存し直してください</translation>
    </message>
    <message>
        <source>no date after &quot;&lt;date&gt;&quot;: write the date (e.g. 20261203水) on the next line</source>
        <translation>「&lt;date&gt;」の後に日付がありません: 次の行に日付 (例: 20261203水) を書いてください</translation>
    </message>
    <message>
        <source>no paragraph number: this &lt;par&gt; comes before the first &lt;date&gt;. Write &quot;&lt;date&gt;&quot; and a date before it</source>
        <translation>段落番号がありません: 最初の&lt;date&gt;より前の&lt;par&gt;です。前に「&lt;date&gt;」と日付を書いてください</translation>
    </message>
    <message>
        <source>. Character %1 is missing: there are only %2 digits</source>
        <translation>。%1文字目がありません: 数字が%2桁しかありません</translation>
    </message>
    <message>
        <source>. Write the full-width digit &quot;%2&quot; at character %1 as the half-width &quot;%3&quot;</source>
        <translation>。%1文字目の全角数字「%2」を半角「%3」にしてください</translation>
    </message>
    <message>
        <source>. Character %1, &quot;%2&quot;, is not a digit</source>
        <translation>。%1文字目の「%2」は数字ではありません</translation>
    </message>
    <message>
        <source>characters 1-8 are the eight digits of year, month and day (e.g. 20261203水)</source>
        <translation>1-8文字目は年月日の数字8桁です (例: 20261203水)</translation>
    </message>
    <message>
        <source>there is no year &quot;0000&quot;: use 0001-9999</source>
        <translation>年「0000」はありません: 0001-9999にしてください</translation>
    </message>
    <message>
        <source>there is no month &quot;%1&quot;: use 01-12</source>
        <translation>月「%1」はありません: 01-12にしてください</translation>
    </message>
    <message>
        <source>%1-%2 has no day %3: use 01-%4</source>
        <translation>%1年%2月に%3日はありません: 01-%4にしてください</translation>
    </message>
    <message>
        <source>%1 more: mirelta --check shows them all</source>
        <translation>ほかに%1件あります: mirelta --check ですべて見られます</translation>
    </message>
    <message>
        <source>&quot;/&quot;, &quot;\&quot; and NUL cannot be used</source>
        <translation>「/」「\」NUL は使えません</translation>
    </message>
    <message>
        <source>a day of %1, but the page is %2: links to this day point to %3</source>
        <translation>%1の日ですが、ページは%2です: この日へのリンクは %3 を指します</translation>
    </message>
    <message>
        <source>a run leaves %1 as it is (%2)</source>
        <translation>実行しても %1 はそのままです (%2)</translation>
    </message>
    <message>
        <source>the &quot;[&quot; at the paragraph&apos;s start is not closed by &quot;]&quot;: close a tag on its line, as in &quot;[trip]&quot;</source>
        <translation>段落の初めの「[」が「]」で閉じられていません: タグは「[旅行]」のように同じ行の中で閉じてください</translation>
    </message>
    <message>
        <source> (this line is split at a comma)</source>
        <translation> (この行はカンマで分かれています)</translation>
    </message>
</context>
<context>
    <name>Failure</name>
    <message>
        <source>not enough memory (%1)</source>
        <translation>メモリが足りません (%1)</translation>
    </message>
    <message>
        <source>an error of the system: %1</source>
        <translation>システムのエラーです: %1</translation>
    </message>
    <message>
        <source>an error: %1</source>
        <translation>エラーです: %1</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>the day of the last date &quot;%1&quot;</source>
        <translation>最後の日付の日「%1」</translation>
    </message>
    <message>
        <source>the month of the last date &quot;%1&quot;</source>
        <translation>最後の日付の月「%1」</translation>
    </message>
    <message>
        <source>the last date &quot;%1&quot;</source>
        <translation>最後の日付「%1」</translation>
    </message>
    <message>
        <source>the page name &quot;%1&quot;: %2</source>
        <translation>ページ名「%1」: %2</translation>
    </message>
    <message>
        <source>cannot read the time it was changed</source>
        <translation>更新時刻を読めません</translation>
    </message>
    <message>
        <source>a link that leads out of the folder</source>
        <translation>フォルダの外を指すリンクです</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>読み込み中にファイルが変更されました</translation>
    </message>
    <message>
        <source>%1: %2 line %3</source>
        <translation>%1: %2 %3行目</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>access refused</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>reading failed</source>
        <translation>読み込みに失敗しました</translation>
    </message>
    <message>
        <source>read past the end of the file</source>
        <translation>ファイルの終わりを越えて読もうとしました</translation>
    </message>
    <message>
        <source>writing failed</source>
        <translation>書き込みに失敗しました</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>数値に変換できません</translation>
    </message>
    <message>
        <source>not a date</source>
        <translation>日付に変換できません</translation>
    </message>
    <message>
        <source>a character that a page name cannot hold</source>
        <translation>ページ名に使えない文字があります</translation>
    </message>
    <message>
        <source>the page is cut short (no &lt;end&gt;)</source>
        <translation>ページが途中で切れています（&lt;end&gt;がありません）</translation>
    </message>
    <message>
        <source>a field too long</source>
        <translation>項目が長すぎます</translation>
    </message>
    <message>
        <source>another run is using this folder</source>
        <translation>別の処理がこのフォルダを使っています</translation>
    </message>
    <message>
        <source>the system is out of resources</source>
        <translation>システムの資源が足りません</translation>
    </message>
    <message>
        <source>the current time cannot be converted</source>
        <translation>現在の日時を変換できません</translation>
    </message>
    <message>
        <source>a setting is wrong</source>
        <translation>設定が正しくありません</translation>
    </message>
    <message>
        <source>bytes that are not UTF-8</source>
        <translation>UTF-8 として正しくないバイトがあります</translation>
    </message>
    <message>
        <source>UTF-16 files are not supported: save it again as UTF-8</source>
        <translation>UTF-16 のファイルには対応していません。UTF-8 で保存し直してください</translation>
    </message>
    <message>
        <source>an unknown error</source>
        <translation>不明なエラー</translation>
    </message>
    <message>
        <source>the same file as an input, which is only read</source>
        <translation>読み込むだけのファイルと同じです</translation>
    </message>
    <message>
        <source>two pages are written to the same file</source>
        <translation>同じファイルに書くページが二つあります</translation>
    </message>
    <message>
        <source>a folder of the same name is in the way</source>
        <translation>同じ名前のフォルダがあります</translation>
    </message>
    <message>
        <source>(temporary file)</source>
        <translation>(一時ファイル)</translation>
    </message>
</context>
<context>
    <name>Folder</name>
    <message>
        <source>the folder name is empty</source>
        <translation>フォルダ名が空です</translation>
    </message>
    <message>
        <source>no such folder: %1</source>
        <translation>フォルダが見つかりません: %1</translation>
    </message>
    <message>
        <source>neither a folder nor mirelta.txt: %1</source>
        <translation>フォルダでも mirelta.txt でもありません: %1</translation>
    </message>
</context>
<context>
    <name>Marks</name>
    <message>
        <source>the mark &quot;&lt;!-- mirelta:%1 --&gt;&quot; cannot stand in a month page&apos;s template (write it in index.html&apos;s)</source>
        <translation>印「&lt;!-- mirelta:%1 --&gt;」は月のページのテンプレートには書けません (index.html のテンプレートに書いてください)</translation>
    </message>
    <message>
        <source>a mark &quot;&lt;!-- mirelta:&quot; is not closed by &quot;--&gt;&quot; within %1 bytes</source>
        <translation>「&lt;!-- mirelta:」の印が %1 バイト以内の「--&gt;」で閉じられていません</translation>
    </message>
    <message>
        <source>an unknown mark &quot;&lt;!-- mirelta:%1 --&gt;&quot;; the marks are %2</source>
        <translation>知らない印「&lt;!-- mirelta:%1 --&gt;」です。使える印は %2 です</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>About mirelta</source>
        <translation>mirelta について</translation>
    </message>
    <message>
        <source>Choose another folder…</source>
        <translation>別のフォルダを選ぶ…</translation>
    </message>
    <message>
        <source>Recent folders</source>
        <translation>最近のフォルダ</translation>
    </message>
    <message>
        <source>edit html (write the pages)</source>
        <translation>edit html（ページを作る）</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Start a new month</source>
        <translation>新しい月を始める</translation>
    </message>
    <message>
        <source>Write every month again</source>
        <translation>すべての月を作り直す</translation>
    </message>
    <message>
        <source>Open index.html in the browser</source>
        <translation>index.html をブラウザで開く</translation>
    </message>
    <message>
        <source>Open this month&apos;s page</source>
        <translation>今月のページを開く</translation>
    </message>
    <message>
        <source>Open the diary in the editor</source>
        <translation>日記をエディタで開く</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>Check the diary</source>
        <translation>日記を確かめる</translation>
    </message>
    <message>
        <source>Write again on save</source>
        <translation>保存したら作り直す</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>(none yet)</source>
        <translation>（まだありません）</translation>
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
    <message>
        <source>cannot tell today&apos;s date</source>
        <translation>今日の日付がわかりません</translation>
    </message>
    <message>
        <source>cannot look at the folder (%1)</source>
        <translation>フォルダを調べられません (%1)</translation>
    </message>
    <message>
        <source>cannot make the folder (%1)</source>
        <translation>フォルダを作れません (%1)</translation>
    </message>
    <message>
        <source>not a folder; nothing written</source>
        <translation>フォルダではありません。何も書いていません</translation>
    </message>
    <message>
        <source>already there; nothing written</source>
        <translation>既にあります。何も書いていません</translation>
    </message>
    <message>
        <source>cannot write (%1)</source>
        <translation>書き込めません (%1)</translation>
    </message>
</context>
<context>
    <name>NewMonth</name>
    <message>
        <source>the first date gives no year and month; a new month cannot start</source>
        <translation>最初の日付から年と月が読めません。新しい月を始められません</translation>
    </message>
    <message>
        <source>mirelta.txt is a link, which a new mirelta.txt would end, so no new month is started. Nothing was changed</source>
        <translation>mirelta.txt はリンクです。新しい mirelta.txt を置くとリンクが消えるので、新しい月を始めません。何も変えていません</translation>
    </message>
    <message>
        <source>archive is a link that leads out of the folder. Nothing was changed</source>
        <translation>archive はフォルダの外を指すリンクです。何も変えていません</translation>
    </message>
    <message>
        <source>archive is not a folder. Nothing was changed</source>
        <translation>archive がフォルダではありません。何も変えていません</translation>
    </message>
    <message>
        <source>%1 is there already with other content. Nothing was changed</source>
        <translation>%1 が既にあり、中身が違います。何も変えていません</translation>
    </message>
    <message>
        <source>Moved the diary of %2 to %1 (one with the same content was there already)</source>
        <translation>%1 に %2の日記を移しました (同じ内容のものが既にありました)</translation>
    </message>
    <message>
        <source>Moved the diary of %2 to %1</source>
        <translation>%1 に %2の日記を移しました</translation>
    </message>
    <message>
        <source>Moved %1 days of later months to the new mirelta.txt</source>
        <translation>後の月の日 %1 日分を新しい mirelta.txt に移しました</translation>
    </message>
    <message>
        <source>Started a new mirelta.txt: %1</source>
        <translation>新しい mirelta.txt を始めました: %1</translation>
    </message>
    <message>
        <source>Started a new mirelta.txt</source>
        <translation>新しい mirelta.txt を始めました</translation>
    </message>
    <message>
        <source>Brought the pages in line with the files now: %1 files (without waiting for the next run, no link is broken)</source>
        <translation>ページを今のファイルに合わせました: %1 ファイル (次の実行を待たずに、どのリンクも切れていません)</translation>
    </message>
    <message>
        <source>%1-%3</source>
        <translation>%1年%2月</translation>
    </message>
    <message>
        <source>It is not a new month yet: mirelta.txt is the diary of %1, and today is %2-%5-%6. Nothing was changed</source>
        <translation>まだ新しい月ではありません: mirelta.txt は %1の日記で、今日は %2年%3月%4日です。何も変えていません</translation>
    </message>
</context>
<context>
    <name>OutputLines</name>
    <message>
        <source>… (%1 more bytes)</source>
        <translation>…（ほか %1 バイト）</translation>
    </message>
</context>
<context>
    <name>PageTime</name>
    <message>
        <source>SOURCE_DATE_EPOCH=%1 is a time out of range; not used</source>
        <translation>SOURCE_DATE_EPOCH=%1 は範囲外の日時なので使いません</translation>
    </message>
    <message>
        <source>SOURCE_DATE_EPOCH=%1 is not a number of seconds (digits only); not used</source>
        <translation>SOURCE_DATE_EPOCH=%1 は秒数 (数字だけ) ではないので使いません</translation>
    </message>
</context>
<context>
    <name>Preview</name>
    <message>
        <source>mirelta: the last rebuild failed; this page is from the run before.</source>
        <translation>mirelta: 最後の作り直しは失敗しました。このページはその前の実行のものです。</translation>
    </message>
    <message>
        <source>mirelta: the last rebuild succeeded with problems; this page is up to date.</source>
        <translation>mirelta: 最後の作り直しは成功しましたが、問題があります。このページは最新です。</translation>
    </message>
    <message>
        <source>show or hide the problems</source>
        <translation>問題の一覧を開く・閉じる</translation>
    </message>
    <message>
        <source>close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>Publish</name>
    <message>
        <source>the publish command cannot be read: %1</source>
        <translation>公開のコマンドが読み取れません: %1</translation>
    </message>
    <message>
        <source>cannot open the publish command&apos;s working folder (%1): %2</source>
        <translation>公開のコマンドの作業フォルダを開けません (%1): %2</translation>
    </message>
    <message>
        <source>cannot change to the publish command&apos;s working folder</source>
        <translation>公開のコマンドの作業フォルダに移れません</translation>
    </message>
    <message>
        <source>cannot start the publish command: %1 (%2)</source>
        <translation>公開のコマンドを起動できません: %1 (%2)</translation>
    </message>
    <message>
        <source>the publish command crashed: %1</source>
        <translation>公開のコマンドが異常終了しました: %1</translation>
    </message>
    <message>
        <source>the publish command failed (exit code %1): %2</source>
        <translation>公開のコマンドが失敗しました（終了コード %1）: %2</translation>
    </message>
    <message>
        <source>stopped the publish command (signal %1): %2</source>
        <translation>公開のコマンドを止めました（シグナル %1）: %2</translation>
    </message>
    <message>
        <source>done</source>
        <translation>終わりました</translation>
    </message>
</context>
<context>
    <name>Run</name>
    <message>
        <source>Files copied beside the pages: %1</source>
        <translation>ページの横に写したファイル: %1個</translation>
    </message>
    <message>
        <source>Left as it was: %1 (the diary of this month is not in archive)</source>
        <translation>そのままにしました: %1 (この月の日記は archive にありません)</translation>
    </message>
    <message>
        <source>Made every month again: %1 months</source>
        <translation>すべての月を作り直しました: %1か月分</translation>
    </message>
    <message>
        <source>Reading &quot;%1&quot;</source>
        <translation>「%1」を読み込みます</translation>
    </message>
    <message>
        <source>The cache of the kept diaries could not be written (%1): %2</source>
        <translation>保存した月の日記のキャッシュを書けませんでした (%1): %2</translation>
    </message>
    <message>
        <source>another run is using this folder; waiting for it to end</source>
        <translation>別の処理がこのフォルダを使っています。終わるのを待っています</translation>
    </message>
    <message>
        <source>another run is using the output folder; waiting for it to end</source>
        <translation>別の処理が出力フォルダを使っています。終わるのを待っています</translation>
    </message>
    <message>
        <source>the months beside it changed, but the diary of this month is not in archive</source>
        <translation>前後の月が変わりましたが、この月の日記は archive にありません</translation>
    </message>
    <message>
        <source>Left as it was: %1 (%2)</source>
        <translation>そのままにしました: %1 (%2)</translation>
    </message>
    <message>
        <source>a file of the same name is in the way</source>
        <translation>同じ名前のファイルがあります</translation>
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
    <name>ScratchAreas</name>
    <message>
        <source>
… (the first %2 of %1 bytes shown)</source>
        <translation>
…（%1 バイト中、最初の %2 バイトを表示）</translation>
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
    <name>Settings</name>
    <message>
        <source>write a string in quotes: &quot;...&quot;</source>
        <translation>文字列を &quot;...&quot; で指定してください</translation>
    </message>
    <message>
        <source>larger than 64 KiB: a settings file holds at most 64 KiB (65536 bytes)</source>
        <translation>64 KiB を超えています。設定ファイルは 64 KiB (65536 バイト) までです</translation>
    </message>
    <message>
        <source>NUL characters are not allowed</source>
        <translation>NUL 文字は使えません</translation>
    </message>
    <message>
        <source>write a list of strings: [&quot;...&quot;, &quot;...&quot;]</source>
        <translation>文字列の配列 [&quot;...&quot;, &quot;...&quot;] で指定してください</translation>
    </message>
    <message>
        <source>write true or false</source>
        <translation>true か false を指定してください</translation>
    </message>
    <message>
        <source>write a whole number from %1 to %2</source>
        <translation>%1 から %2 までの整数を指定してください</translation>
    </message>
    <message>
        <source>%1 is out of range: %2</source>
        <translation>%1 は範囲外です。%2</translation>
    </message>
    <message>
        <source>write an address that starts with &quot;http://&quot; or &quot;https://&quot; and has no blanks, e.g. &quot;https://example.org/diary/&quot;</source>
        <translation>&quot;http://&quot; か &quot;https://&quot; で始まる空白のないアドレスを指定してください。例: &quot;https://example.org/diary/&quot;</translation>
    </message>
    <message>
        <source>line breaks, tabs and other control characters are not allowed</source>
        <translation>改行やタブなどの制御文字は使えません</translation>
    </message>
    <message>
        <source>cannot be empty: write &quot;.&quot; for the working folder</source>
        <translation>空にはできません。作業フォルダに書くときは &quot;.&quot; です</translation>
    </message>
    <message>
        <source>write a file name that does not start with &quot;.&quot;, has no &quot;/&quot; and ends in &quot;.xml&quot;, e.g. &quot;atom.xml&quot;</source>
        <translation>&quot;.&quot; で始まらず &quot;/&quot; を含まない、&quot;.xml&quot; で終わるファイルの名前を指定してください。例: &quot;atom.xml&quot;</translation>
    </message>
    <message>
        <source>write a file or folder inside the working folder as a relative path without &quot;..&quot;, e.g. [&quot;photos&quot;, &quot;style.css&quot;]</source>
        <translation>作業フォルダの中のファイルかフォルダを、&quot;..&quot; を使わない相対パスで指定してください。例: [&quot;photos&quot;, &quot;style.css&quot;]</translation>
    </message>
    <message>
        <source>unknown key: the keys here are %1</source>
        <translation>知らないキーです。使えるキーは %1 です</translation>
    </message>
    <message>
        <source>write it as the table [%1]</source>
        <translation>表 [%1] として書いてください</translation>
    </message>
    <message>
        <source>write &quot;auto&quot;, &quot;cp932&quot; or &quot;utf-8&quot;</source>
        <translation>&quot;auto&quot;、&quot;cp932&quot;、&quot;utf-8&quot; のどれかを指定してください</translation>
    </message>
    <message>
        <source>write &quot;fields&quot; or &quot;verbatim&quot;</source>
        <translation>&quot;fields&quot; か &quot;verbatim&quot; を指定してください</translation>
    </message>
    <message>
        <source>write &quot;days&quot; or &quot;entries&quot;</source>
        <translation>&quot;days&quot; か &quot;entries&quot; を指定してください</translation>
    </message>
    <message>
        <source>write &quot;classic&quot; or &quot;html5&quot;</source>
        <translation>&quot;classic&quot; か &quot;html5&quot; を指定してください</translation>
    </message>
    <message>
        <source>a dotted key of too many parts: at most %1</source>
        <translation>&quot;.&quot; で区切ったキーが長すぎます。区切れるのは %1 個までです</translation>
    </message>
    <message>
        <source>not readable as TOML: %1</source>
        <translation>TOML として読めません: %1</translation>
    </message>
</context>
<context>
    <name>StatusLog</name>
    <message>
        <source>… (%1 more lines)</source>
        <translation>……（ほか %1 行）</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Not there yet: %1
Write it with &quot;edit html&quot;.</source>
        <translation>まだありません: %1
「edit html」で作ってください。</translation>
    </message>
    <message>
        <source>Could not open: %1</source>
        <translation>開けませんでした: %1</translation>
    </message>
    <message>
        <source>Not there yet: %1</source>
        <translation>まだありません: %1</translation>
    </message>
    <message>
        <source>Could not open in a text editor: %1
Choose the default application for text/plain (xdg-mime default EDITOR.desktop text/plain).</source>
        <translation>テキストエディタで開けませんでした: %1
text/plain の既定のアプリケーションを決めてください（xdg-mime default エディタ.desktop text/plain）。</translation>
    </message>
    <message>
        <source>%1 more (mirelta --check shows them all)</source>
        <translation>ほかに%1件あります (mirelta --check ですべて見られます)</translation>
    </message>
    <message>
        <source>Could not write a new diary in the folder %1 (the reason is on standard error).</source>
        <translation>フォルダ %1 に新しい日記を作れませんでした（理由は標準エラー出力に）。</translation>
    </message>
    <message>
        <source>The folder cannot change during a run</source>
        <translation>処理中はフォルダを変えられません</translation>
    </message>
    <message>
        <source>The folder cannot change until the publish command ends</source>
        <translation>公開のコマンドが終わるまでフォルダを変えられません</translation>
    </message>
    <message>
        <source>Folder: %1

%2</source>
        <translation>フォルダ: %1

%2</translation>
    </message>
    <message>
        <source>Cannot start in the folder %1; the folder stays as it was.

%2</source>
        <translation>フォルダ %1 では始められません。元のフォルダのままです。

%2</translation>
    </message>
    <message>
        <source>%1
Writes the month page and index.html from the diary mirelta.txt.

Home page: %2
Licence: %3</source>
        <translation>%1
日記 mirelta.txt から月のページと index.html を作ります。

ホームページ: %2
ライセンス: %3</translation>
    </message>
    <message>
        <source>Cannot watch for saves: %1</source>
        <translation>保存を見張れません: %1</translation>
    </message>
    <message>
        <source>The folder is gone: %1
Saves no longer write the pages again.</source>
        <translation>フォルダがなくなりました: %1
保存しても作り直しません。</translation>
    </message>
    <message>
        <source>Could not open the browser; open this address by hand: %1</source>
        <translation>ブラウザで開けませんでした。このアドレスを手で開いてください: %1</translation>
    </message>
    <message>
        <source>mirelta: writing the pages after a save failed</source>
        <translation>mirelta: 保存のあとの作り直しが失敗しました</translation>
    </message>
    <message>
        <source>New month: %1 stays as it was</source>
        <translation>新しい月: %1 はそのままです</translation>
    </message>
    <message>
        <source>New month: kept the diary as %1</source>
        <translation>新しい月: %1 に日記を残しました</translation>
    </message>
    <message>
        <source>New month: moved %1 days of later months to the new diary</source>
        <translation>新しい月: 後の月の %1 日分を新しい日記に移しました</translation>
    </message>
    <message>
        <source>The preview cannot start: %1</source>
        <translation>プレビューを始められません: %1</translation>
    </message>
    <message>
        <source>The preview cannot go on: %1</source>
        <translation>プレビューを続けられません: %1</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>許可する</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>今はしない</translation>
    </message>
    <message>
        <source>The publish command is still running:
%1

Stop it and quit?</source>
        <translation>公開のコマンドがまだ動いています:
%1

止めて終わりますか？</translation>
    </message>
    <message>
        <source>Stop and quit</source>
        <translation>止めて終わる</translation>
    </message>
    <message>
        <source>Do not quit</source>
        <translation>終わらない</translation>
    </message>
    <message>
        <source>The folder %1 holds no diary mirelta.txt.
Write a new diary here (mirelta.txt, five templates, mirelta.toml)?</source>
        <translation>フォルダ %1 には日記 mirelta.txt がありません。
ここに新しい日記（mirelta.txt、ひな形 5 つ、mirelta.toml）を作りますか？</translation>
    </message>
    <message>
        <source>Write a new diary</source>
        <translation>新しい日記を作る</translation>
    </message>
    <message>
        <source>Finish this month&apos;s page, move the diary %1 to archive and start a new month?</source>
        <translation>今月のページを仕上げ、日記 %1 を archive に移して新しい月を始めますか？</translation>
    </message>
    <message>
        <source>Could not start in the folder %1.
%2</source>
        <translation>フォルダ %1 で始められませんでした。
%2</translation>
    </message>
    <message>
        <source>

Choose another folder?</source>
        <translation>

別のフォルダを選びますか？</translation>
    </message>
    <message>
        <source>diary check: errors: %1, warnings: %2</source>
        <translation>日記の確認: エラー%1件、警告%2件</translation>
    </message>
    <message>
        <source>preview: %1</source>
        <translation>プレビュー: %1</translation>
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
