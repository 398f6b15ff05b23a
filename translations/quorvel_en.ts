<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>app</name>
    <message>
        <source>スレッドを作成できないため起動できません (プロセス数の上限 ulimit -u に達しています)</source>
        <translation>Cannot start: no thread can be made (the process limit, ulimit -u, is reached)</translation>
    </message>
</context>
<context>
    <name>console</name>
    <message>
        <source>&apos;%1&apos; コマンドは受け付けません</source>
        <translation>The command &apos;%1&apos; is not accepted</translation>
    </message>
    <message>
        <source>&apos;%1…&apos; コマンドが長すぎるため受け付けません（%2 バイトまで）</source>
        <translation>The command &apos;%1…&apos; is too long and is not accepted (%2 bytes at most)</translation>
    </message>
    <message>
        <source>フォルダーではありません</source>
        <translation>Not a folder</translation>
    </message>
    <message>
        <source>フォルダーに入る権限がありません</source>
        <translation>No permission to enter the folder</translation>
    </message>
    <message>
        <source>そのフォルダーはありません</source>
        <translation>No such folder</translation>
    </message>
    <message>
        <source>前のフォルダーはありません</source>
        <translation>No previous folder</translation>
    </message>
</context>
<context>
    <name>dialogs</name>
    <message>
        <source>&apos;%1&apos; フォルダーは使用できません</source>
        <translation>The folder &apos;%1&apos; cannot be used</translation>
    </message>
    <message>
        <source>ファイルを保存する</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>&apos;%1&apos; に保存できませんでした。</source>
        <translation>Could not save to &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>notify</name>
    <message>
        <source>終了しました</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>%1 時間 %2 分 %3 秒</source>
        <translation>%1 h %2 min %3 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>pane</name>
    <message>
        <source>端末が必要です: Ctrl+Enter で端末で実行します</source>
        <translation>Needs a terminal: Ctrl+Enter runs it in one</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>すべてを選択</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>出力から探す文字列 (Enter, F3: 次へ / Shift+Enter, Shift+F3: 前へ / Esc: 閉じる)</source>
        <translation>Text to find in the output (Enter, F3: next / Shift+Enter, Shift+F3: previous / Esc: close)</translation>
    </message>
    <message>
        <source>大文字と小文字を区別する</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>検索中…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>[何かキーを押すとウィンドウを閉じます]</source>
        <translation>[Press any key to close this window]</translation>
    </message>
</context>
<context>
    <name>runner</name>
    <message>
        <source>出力が上限を超えたため、残りの %1 バイトは表示しません</source>
        <translation>The output went over the limit; the remaining %1 bytes are not shown</translation>
    </message>
    <message>
        <source>中断したため、残りの %1 バイトは表示しません</source>
        <translation>Stopped; the remaining %1 bytes are not shown</translation>
    </message>
    <message>
        <source>一時フォルダーの空き容量が足りないため、出力が途中で切れている可能性があります</source>
        <translation>The temporary folder ran out of space; the output may be cut short</translation>
    </message>
    <message>
        <source>出力を最後まで読み取れなかったため、出力が途中で切れている可能性があります</source>
        <translation>The output could not be read to its end; it may be cut short</translation>
    </message>
</context>
<context>
    <name>screen</name>
    <message>
        <source>中断しました</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>シグナル %1 で終了</source>
        <translation>Ended by signal %1</translation>
    </message>
    <message>
        <source>終了コード %1</source>
        <translation>Exit code %1</translation>
    </message>
</context>
<context>
    <name>settings</name>
    <message>
        <source>%1 が他のユーザーのものです</source>
        <translation>%1 belongs to another user</translation>
    </message>
    <message>
        <source>%1 に他のユーザーが書き込めます</source>
        <translation>%1 can be written by another user</translation>
    </message>
    <message>
        <source>%1 は他のユーザーが置いたシンボリックリンクです</source>
        <translation>%1 is a symbolic link that another user placed</translation>
    </message>
    <message>
        <source>%1 でシンボリックリンクが多すぎます</source>
        <translation>%1 has too many symbolic links</translation>
    </message>
    <message>
        <source>%1 を調べられません</source>
        <translation>%1 cannot be examined</translation>
    </message>
    <message>
        <source>設定を %1 に保存しません: %2</source>
        <translation>Not saving the settings in %1: %2</translation>
    </message>
    <message>
        <source>%1 を読めないため、そのままにして設定を %2 に保存します</source>
        <translation>Cannot read %1, so it is left as it is and the settings are saved in %2</translation>
    </message>
    <message>
        <source>設定を %1 に保存できませんでした</source>
        <translation>Could not save the settings in %1</translation>
    </message>
    <message>
        <source>%1 を使わず、そのままにして設定を %2 に保存します: %3</source>
        <translation>Not using %1: it is left as it is and the settings are saved in %2: %3</translation>
    </message>
</context>
<context>
    <name>windows</name>
    <message>
        <source>履歴を保存できません (%1): %2</source>
        <translation>Cannot save the history (%1): %2</translation>
    </message>
    <message>
        <source>端末が見つかりません ($TERMINAL、x-terminal-emulator、xterm のいずれもありません)</source>
        <translation>No terminal found (none of $TERMINAL, x-terminal-emulator, xterm is there)</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>結果をファイルに出力</source>
        <translation>Save Output to File</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ (*.*)</source>
        <translation>Files (*.*)</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*.*)</source>
        <translation>All Files (*.*)</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>履歴を検索:</source>
        <translation>Search history:</translation>
    </message>
    <message>
        <source>履歴から探す文字列 (Ctrl+R: さらに古い行 / Enter: 実行 / Esc: 入力欄へ / Ctrl+G: 取り消し)</source>
        <translation>Text to find in the history (Ctrl+R: older line / Enter: run / Esc: to the box / Ctrl+G: cancel)</translation>
    </message>
    <message>
        <source>コマンドの終了後に閉じます (Esc か再度閉じると即終了)</source>
        <translation>Closes after the command (Esc, close again: now)</translation>
    </message>
    <message>
        <source>前の出力 (Alt+← / Alt+→: 出力を切り替え / Enter: この行を入力欄へ / Esc: 最新の出力へ)</source>
        <translation>An earlier output (Alt+← / Alt+→: step / Enter: its line to the box / Esc: the newest output)</translation>
    </message>
</context>
</TS>
