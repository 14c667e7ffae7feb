#pragma once

#include "Types.h"

// Command ids of the menus, accelerators, tool bar and context menus. They
// are the ids stored in menu resources and sent with WM_COMMAND; views, the
// document, the frame and the application route them by these numbers.

// Framework commands.
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
inline constexpr UINT ID_PREVIEW_CLOSE = 58112;
inline constexpr UINT ID_PREVIEW_NEXT = 58114;
inline constexpr UINT ID_PREVIEW_PREV = 58115;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// String table entry holding the application title.
inline constexpr UINT IDS_APP_TITLE = 57344;

// Item add commands: the created item's type code is the id minus ID_ADD_RSS.
inline constexpr UINT ID_ADD_RSS = 32772;
inline constexpr UINT ID_ADD_TODO = 32773;
inline constexpr UINT ID_ADD_HTML = 32774;
inline constexpr UINT ID_ADD_FILE = 32775;
inline constexpr UINT ID_ADD_DIRECTORY = 32776;
inline constexpr UINT ID_ADD_FOLDER = 32777;
inline constexpr UINT ID_ADD_SEPARATOR = 32778;

// Item operations.
inline constexpr UINT ID_ITEM_EXECUTE = 32779;
inline constexpr UINT ID_ITEM_RENAME = 32780;
inline constexpr UINT ID_ITEM_DELETE = 32781;
inline constexpr UINT ID_ITEM_EDIT = 32782;
inline constexpr UINT ID_ITEM_UPDATE = 32783;
inline constexpr UINT ID_VIEW_REFRESH = 32784;
inline constexpr UINT ID_MOVE_LEVEL_UP = 32785;
inline constexpr UINT ID_MOVE_LEVEL_DOWN = 32786;
inline constexpr UINT ID_MOVE_PREVIOUS = 32787;
inline constexpr UINT ID_MOVE_NEXT = 32788;

// Panes and sub windows.
inline constexpr UINT ID_SUB_MEMO = 32789;
inline constexpr UINT ID_PANE_NEXT = 32790;
inline constexpr UINT ID_PANE_PREVIOUS = 32791;
inline constexpr UINT ID_SUB_WEB = 32792;
inline constexpr UINT ID_SUB_TEXT_WEB = 32793;
inline constexpr UINT ID_SUB_CLOSE = 32794;
inline constexpr UINT ID_WEB_BACK = 32795;
inline constexpr UINT ID_WEB_FORWARD = 32796;

// TODO states: the state set is the id minus ID_STATE_UNDEFINED.
inline constexpr UINT ID_STATE_UNDEFINED = 32797;
inline constexpr UINT ID_STATE_WORKING = 32798;
inline constexpr UINT ID_STATE_DONE = 32799;
inline constexpr UINT ID_STATE_SUSPENDED = 32800;

// Date column selection.
inline constexpr UINT ID_DATE_APPLY_ALL = 32801;
inline constexpr UINT ID_DATE_REGISTERED = 32802;
inline constexpr UINT ID_DATE_LAST_ACCESS = 32803;
inline constexpr UINT ID_DATE_UPDATED = 32804;
inline constexpr UINT ID_DATE_START = 32805;
inline constexpr UINT ID_DATE_DUE = 32806;

// Main view switching and the chart.
inline constexpr UINT ID_VIEW_TREE = 32807;
inline constexpr UINT ID_VIEW_CHART = 32808;
inline constexpr UINT ID_CHART_MORE_COLUMNS = 32809;
inline constexpr UINT ID_CHART_FEWER_COLUMNS = 32810;
inline constexpr UINT ID_CHART_SCROLL_FUTURE = 32812;
inline constexpr UINT ID_CHART_SCROLL_PAST = 32813;
inline constexpr UINT ID_CHART_SET_ORIGIN = 32814;
inline constexpr UINT ID_CHART_MODE_HOUR = 32815;
inline constexpr UINT ID_CHART_MODE_DAY = 32816;
inline constexpr UINT ID_CHART_MODE_WEEK = 32817;
inline constexpr UINT ID_CHART_MODE_MONTH = 32818;
inline constexpr UINT ID_CHART_MODE_QUARTER = 32819;
inline constexpr UINT ID_CHART_MODE_HALF_YEAR = 32820;
inline constexpr UINT ID_CHART_MODE_YEAR = 32821;
inline constexpr UINT ID_CHART_MODE_DECADE = 32822;
inline constexpr UINT ID_CHART_MODE_CENTURY = 32823;
inline constexpr UINT ID_CHART_MODE_DETAIL = 32824;
inline constexpr UINT ID_ITEM_SCHEDULE = 32827;
inline constexpr UINT ID_TRAY_VERSION = 32828;
inline constexpr UINT ID_TRAY_TEST = 32829;
inline constexpr UINT ID_CHART_UNIT_MORE = 32831;
inline constexpr UINT ID_CHART_UNIT_LESS = 32832;
inline constexpr UINT ID_CHART_UNIT_SET = 32833;

// Trash.
inline constexpr UINT ID_TRASH_EMPTY = 32834;
inline constexpr UINT ID_TRASH_HIDE = 32835;
inline constexpr UINT ID_TRASH_SHOW = 32836;

// Conditional TODO additions.
inline constexpr UINT ID_ADD_TODO_AFTER = 32837;
inline constexpr UINT ID_ADD_TODO_BEFORE = 32838;
inline constexpr UINT ID_ADD_TODO_LAST_CHILD = 32839;
inline constexpr UINT ID_ADD_TODO_FIRST_CHILD = 32840;
inline constexpr UINT ID_ADD_ITEM_DETAIL = 32841;

// Filters.
inline constexpr UINT ID_FILTER_ENABLE = 32842;
inline constexpr UINT ID_FILTER_UNFINISHED = 32843;
inline constexpr UINT ID_FILTER_WORKING = 32844;
inline constexpr UINT ID_FILTER_NOT_WORKING = 32845;
inline constexpr UINT ID_FILTER_OVERDUE = 32846;
inline constexpr UINT ID_FILTER_DUE_TODAY = 32847;
inline constexpr UINT ID_FILTER_DETAIL = 32848;

inline constexpr UINT ID_SUB_ADD_BELOW = 32849;
inline constexpr UINT ID_SUB_ADD_RIGHT = 32850;
inline constexpr UINT ID_SETTINGS = 32851;

// Web viewer.
inline constexpr UINT ID_WEB_STOP = 32852;
inline constexpr UINT ID_WEB_RELOAD = 32853;
inline constexpr UINT ID_WEB_RELOAD_FULL = 32854;
inline constexpr UINT ID_WEB_ADD_PAGE_TO_TREE = 32856;
inline constexpr UINT ID_WEB_GET_PAGE_URL = 32857;
inline constexpr UINT ID_WEB_TAB_ADD = 32858;
inline constexpr UINT ID_WEB_TAB_DELETE = 32859;
inline constexpr UINT ID_WEB_TAB_NEXT = 32860;
inline constexpr UINT ID_WEB_TAB_PREVIOUS = 32861;

inline constexpr UINT ID_REMINDER = 32864;
inline constexpr UINT ID_ITEM_IMPORT = 32866;
inline constexpr UINT ID_ITEM_EXPORT = 32867;
inline constexpr UINT ID_TASK_SPLIT = 32868;

// Page analysis.
inline constexpr UINT ID_WEB_DOWNLOAD_SOURCE = 32869;
inline constexpr UINT ID_WEB_ANALYZE_LINKS = 32870;
inline constexpr UINT ID_WEB_KEYWORD_SEARCH = 32871;
inline constexpr UINT ID_WEB_EXTRACT_FEEDS = 32872;

// Last column: reference or memo.
inline constexpr UINT ID_SHOW_REFERENCE = 32873;
inline constexpr UINT ID_SHOW_MEMO = 32874;

inline constexpr UINT ID_DESKTOP_SHORTCUT = 32875;

// Feed entries.
inline constexpr UINT ID_ENTRY_READ = 32876;
inline constexpr UINT ID_ENTRY_UNREAD = 32877;
inline constexpr UINT ID_ENTRY_ERASE = 32878;
inline constexpr UINT ID_ENTRY_RELOAD = 32879;
inline constexpr UINT ID_SETTINGS_RESET = 32880;
inline constexpr UINT ID_ENTRY_SHOW_READ = 32881;
inline constexpr UINT ID_ENTRY_DELETE_READ = 32882;
inline constexpr UINT ID_ENTRY_DELETE_ALL = 32883;

inline constexpr UINT ID_VIEW_REFRESH_BELOW = 32884;
inline constexpr UINT ID_VIEW_REFRESH_SELECTED = 32885;

// Sorting.
inline constexpr UINT ID_SORT = 32886;
inline constexpr UINT ID_SORT_ASCENDING = 32887;
inline constexpr UINT ID_SORT_DESCENDING = 32888;
inline constexpr UINT ID_SORT_FIX = 32889;

// Feed subscriptions in and out as OPML.
inline constexpr UINT ID_OPML_IMPORT = 32890;
inline constexpr UINT ID_OPML_EXPORT = 32891;

// Every feed downloaded again in the background.
inline constexpr UINT ID_FEED_REFRESH_ALL = 32892;

// The TODO items written as an iCalendar file.
inline constexpr UINT ID_ICAL_EXPORT = 32893;

// The find bar and its next and previous match.
inline constexpr UINT ID_EDIT_FIND = 32894;
inline constexpr UINT ID_FIND_NEXT = 32895;
inline constexpr UINT ID_FIND_PREVIOUS = 32896;

// Redo of the last step undone.
inline constexpr UINT ID_EDIT_REDO_STEP = 32897;

// TODO items read from an iCalendar file.
inline constexpr UINT ID_ICAL_IMPORT = 32898;

// The TODO items kept in step with a CalDAV calendar.
inline constexpr UINT ID_CALENDAR_SYNC = 32899;
