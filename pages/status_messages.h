#pragma once
// The status messages, in the order in which the start-up and a generation run append them.

namespace status {

inline constexpr const char* kStartUp = "mirelta.txtファイルを開きました。「年」「月」データを取得";
inline constexpr const char* kSearchingPages = "「今月ファイル」と「index.html」ファイルの検索";
inline constexpr const char* kDeletedPages = "「今月ファイル」と「index.html」ファイルを削除しました";
inline constexpr const char* kReadingMonthHeader =
    "「header_tuki.txt」ファイルを読み込みました。「今月ファイル」に内容を反映します";
inline constexpr const char* kConverting = "「mirelta.txt」を読み込みました「mirelta専用タグ」の変換中です";
inline constexpr const char* kConverted = "「mirelta.txt」の変換が終了しました";
inline constexpr const char* kMonthPageDone = "「今月ファイル」の生成が完了しました。";
inline constexpr const char* kWritingIndex = "「index.html」の生成中です";
inline constexpr const char* kCollectingDays = "「今月ファイル」から最新５日分のテキストを生成中です";
inline constexpr const char* kIndexDone = "「index.html」の生成が完了しました。";
inline constexpr const char* kRunDone = "mireltaの処理は全て終了しました。「end mirelta」で終了して下さい。";

}  // namespace status
