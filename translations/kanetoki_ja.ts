<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>BackgroundRead</name>
    <message>
        <source>no thread to read it on (%1)</source>
        <translation>読み込むためのスレッドを作れませんでした (%1)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>see %1 --help</source>
        <translation>%1 --help を参照</translation>
    </message>
    <message>
        <source>%1: unexpected argument &apos;%2&apos; (%3)</source>
        <translation>%1: 引数 &apos;%2&apos; は使えません (%3)</translation>
    </message>
    <message>
        <source>%1: give one of --%2 at a time</source>
        <translation>%1: --%2 は一度にひとつだけ指定してください</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>コマンドラインオプションのヘルプを表示する。</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Qt 固有のオプションも含めたヘルプを表示する。</translation>
    </message>
</context>
<context>
    <name>KanetokiSay</name>
    <message>
        <source>Speaks Japanese text as Kanetoki&apos;s alarms do. Each TEXT argument is one text; with
none, each line of standard input is one text. Texts are spoken one after another.</source>
        <translation>日本語のテキストを Kanetoki のアラームと同じように読み上げる。TEXT 引数のそれぞれがひとつの
テキストで、引数がなければ標準入力の各行がひとつのテキストになる。テキストは順に読み上げる。</translation>
    </message>
    <message>
        <source>Print the katakana reading of each text, one line per text, instead of speaking it.</source>
        <translation>読み上げる代わりに、各テキストの読みをカタカナで一行ずつ表示する。</translation>
    </message>
    <message>
        <source>Write the speech to the WAV file &lt;file&gt; instead of playing it.</source>
        <translation>再生する代わりに、音声を WAV ファイル &lt;ファイル&gt; に書き出す。</translation>
    </message>
    <message>
        <source>file</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Print the full-context labels of each text, one a line, an empty line after each text, instead of speaking it.</source>
        <translation>読み上げる代わりに、各テキストのフルコンテキストラベルを一行にひとつずつ、テキストごとに空行で区切って表示する。</translation>
    </message>
    <message>
        <source>The voice: hts (the natural voice, the default) or espeak (espeak-ng).</source>
        <translation>声: hts (自然な声、既定) または espeak (espeak-ng)。</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>How fast, from 0.5 to 2.0 (default 1.0).</source>
        <translation>速さ。0.5 から 2.0 まで (既定は 1.0)。</translation>
    </message>
    <message>
        <source>x</source>
        <translation>倍率</translation>
    </message>
    <message>
        <source>Texts to speak.</source>
        <translation>読み上げるテキスト。</translation>
    </message>
    <message>
        <source>--reading, --labels and --wav cannot be used together</source>
        <translation>--reading、--labels、--wav は一緒に使えません</translation>
    </message>
    <message>
        <source>--wav needs a file name</source>
        <translation>--wav にはファイル名が必要です</translation>
    </message>
    <message>
        <source>--voice is hts or espeak, not &quot;%1&quot;</source>
        <translation>--voice は hts か espeak です (&quot;%1&quot; は使えません)</translation>
    </message>
    <message>
        <source>--speed is a number from 0.5 to 2.0, not &quot;%1&quot;</source>
        <translation>--speed は 0.5 から 2.0 までの数です (&quot;%1&quot; は使えません)</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>コマンドラインオプションのヘルプを表示する。</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Qt 固有のオプションも含めたヘルプを表示する。</translation>
    </message>
</context>
<context>
    <name>KotodokeMain</name>
    <message>
        <source>Kotodoke shows and speaks the alarms of the Kanetoki list at their minutes, from the tray.
With a command, a copy that already runs carries it out.</source>
        <translation>Kotodoke はトレイに常駐し、Kanetoki のアラームをその時刻に表示して読み上げる。
コマンドを付けると、すでに動いている Kotodoke がそれを実行する。</translation>
    </message>
    <message>
        <source>Open the alarm list and settings (as the tray menu&apos;s Preference).</source>
        <translation>アラームの一覧と設定を開く (トレイメニューの「設定」と同じ)。</translation>
    </message>
    <message>
        <source>Show the About box.</source>
        <translation>バージョン情報のウィンドウを開く。</translation>
    </message>
    <message>
        <source>End the running Kotodoke (as the tray menu&apos;s End).</source>
        <translation>動いている Kotodoke を終了する (トレイメニューの「終了」と同じ)。</translation>
    </message>
    <message>
        <source>kotodoke: no Kotodoke is running
</source>
        <translation>kotodoke: 動いている Kotodoke はありません
</translation>
    </message>
    <message>
        <source>kotodoke: the running Kotodoke did not take --%1
</source>
        <translation>kotodoke: 動いている Kotodoke は --%1 を受け付けませんでした
</translation>
    </message>
    <message>
        <source>kotodoke: cannot start: %1
</source>
        <translation>kotodoke: 起動できません: %1
</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>the file is too large (%1 bytes; the limit is %2 MiB); it was left untouched</source>
        <translation>ファイルが大きすぎます (%1 バイト、上限は %2 MiB)。ファイルはそのままにしてあります</translation>
    </message>
    <message>
        <source>no temporary file could be kept beside it</source>
        <translation>同じ場所に一時ファイルを作れませんでした</translation>
    </message>
    <message>
        <source>the text is too large to store (%1 bytes; the limit is %2 MiB)</source>
        <translation>保存するには大きすぎます (%1 バイト、上限は %2 MiB)</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>名前付きパイプ (FIFO)</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>キャラクタデバイス</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ブロックデバイス</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ソケット</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>ファイル以外のもの</translation>
    </message>
    <message>
        <source>not a regular file but %1; it was not read</source>
        <translation>通常のファイルではなく%1です。読み込みませんでした</translation>
    </message>
</context>
<context>
    <name>YoteichoMain</name>
    <message>
        <source>Yoteicho edits the Kanetoki alarm list that Kotodoke gives its alarms from.</source>
        <translation>Yoteicho は、Kotodoke がアラームを鳴らすもとになる Kanetoki のアラームの一覧を編集する。</translation>
    </message>
    <message>
        <source>yoteicho: cannot start: %1
</source>
        <translation>yoteicho: 起動できません: %1
</translation>
    </message>
</context>
<context>
    <name>kanetoki::Form1</name>
    <message>
        <source>Preference</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>End</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>kanetoki::Form10</name>
    <message>
        <source>Kanetoki Setting</source>
        <translation>Kanetoki の設定</translation>
    </message>
    <message>
        <source>Alarm Data List</source>
        <translation>アラームの一覧</translation>
    </message>
</context>
<context>
    <name>kanetoki::Kotodoke</name>
    <message>
        <source>kotodoke: %1 changed but did not answer within %2 s; the alarms already loaded stay in force until it does</source>
        <translation>kotodoke: %1 が変わりましたが、%2 秒たっても読み込めません。読み込めるまで、これまでのアラームのまま動きます</translation>
    </message>
</context>
<context>
    <name>kanetoki::PreferenceForm</name>
    <message>
        <source>Effect</source>
        <translation>効果</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>テスト</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>音声</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>スケジュール</translation>
    </message>
</context>
</TS>
