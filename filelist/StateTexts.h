// The texts of a row's state column and of the status bar's message pane while files
// are processed or put back: the one place where each of them is written.
#pragma once

// The file holds its own text (never processed, restored, or a result thrown away).
inline constexpr char STATE_TEXT_UNPROCESSED[] = "未処理";
// The file is in the engine (the last file of a run also while it is put in place).
inline constexpr char STATE_TEXT_IN_PROGRESS[] = "処理中";
// The engine refused the file.
inline constexpr char STATE_TEXT_ENGINE_FAILED[] = "未処理（異常発生のため）";
// The file was written while it was being minified; it stays as it is.
inline constexpr char STATE_TEXT_CHANGED_DURING_RUN[] = "未処理（ｴﾗｰ：処理中にﾌｧｲﾙが変更されました）";
// The minified text would not be smaller than the file: the file is left as it was.
inline constexpr char STATE_TEXT_NOT_SMALLER[] = "未処理（縮小できないため変更しません）";
// Found by the file state check; its other texts name the cause of each problem
// ("ｴﾗｰ：" or "処理済（ｴﾗｰ：…）" with the failure text, util/FailureTexts.h).
inline constexpr char STATE_TEXT_NOT_FOUND[] = "ｴﾗｰ：ﾌｧｲﾙが見つかりません。";
inline constexpr char STATE_TEXT_CHANGED[] = "未処理（前回からﾌｧｲﾙが更新されているため、未処理とします。）";
inline constexpr char STATE_TEXT_IN_USE[] = "ｴﾗｰ：ﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。";
inline constexpr char STATE_TEXT_BACKUP_PROBLEM[] = "処理済（ｴﾗｰ：ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが見つかりません。）";
// Processed, with the backup's size, the file's size (both with thousands separators)
// and the saving in percent.
inline constexpr char STATE_FORMAT_PROCESSED[] = "処理済(%s byte -> %s byte %d%%)";
// Handed to the worker, waiting for its turn in the engine or, minified, for its commit.
inline constexpr char STATE_TEXT_WAITING[] = "待機中";

// Status bar: the file in progress ("%s" is its full path).
inline constexpr char STATUS_FORMAT_IN_PROGRESS[] = "%s を処理中";
