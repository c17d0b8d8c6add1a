// Command numbers of the menus, the toolbar and the context menu, and the run modes
// that decide which of them are enabled. The framework's own commands keep the
// numbers that the string table and the accelerator use for them.
#pragma once

// The tool's commands.
constexpr unsigned ID_COMPRESS_START = 101;
constexpr unsigned ID_COMPRESS_SELECTED = 102;
constexpr unsigned ID_SETTING = 103;
constexpr unsigned ID_LIST_CLEAR = 104;
constexpr unsigned ID_LIST_DELETE = 105;
constexpr unsigned ID_COMPRESS_STOP = 106;
constexpr unsigned ID_FILE_VIEW = 107;
constexpr unsigned ID_FILE_ADD = 109;
constexpr unsigned ID_RESTORE_ALL = 110;
constexpr unsigned ID_RESTORE_FILE = 111;
constexpr unsigned ID_BACKUP_HISTORY = 112;
constexpr unsigned ID_FOLDER_ADD = 113;

// The framework's commands.
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// What the frame is doing.
#include "jobs/RunModes.h"

// The one timer of the main window: re-checks the rows while a file has a problem.
constexpr unsigned RECHECK_TIMER_ID = 1;
constexpr int RECHECK_TIMER_PERIOD_MS = 2000;
