// What the frame is doing: no run, a run over all unprocessed files, a run over the
// selected file, putting all processed files back, putting the selected file back.
#pragma once

constexpr int RUN_IDLE = 0;
constexpr int RUN_ALL = 1;
constexpr int RUN_SELECTED = 2;
constexpr int RUN_RESTORE_ALL = 3;
constexpr int RUN_RESTORE_SELECTED = 4;
