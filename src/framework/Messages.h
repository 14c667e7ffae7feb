#pragma once

#include "Types.h"

// Private window messages exchanged between the tree control, the views, the
// items and the main frame. The values are part of how the pieces talk to
// each other and must not change.
inline constexpr UINT UM_TREE_SELCHANGED = WM_USER + 257;   // 1281
inline constexpr UINT UM_TREE_BEGINDRAG = WM_USER + 258;    // 1282
inline constexpr UINT UM_TREE_DROP = WM_USER + 259;         // 1283
inline constexpr UINT UM_CLEAR_CHILD_ROWS = WM_USER + 260;  // 1284
inline constexpr UINT UM_ADD_CHILD_ROW = WM_USER + 261;     // 1285
inline constexpr UINT UM_SCAN_DONE = WM_USER + 262;         // 1286
inline constexpr UINT UM_TRAY_NOTIFY = WM_USER + 263;       // 1287
inline constexpr UINT UM_CHART_ORIGIN = WM_USER + 264;      // 1288
inline constexpr UINT UM_CHART_CURSOR = WM_USER + 265;      // 1289
inline constexpr UINT UM_BAR_RESIZED = WM_USER + 266;       // 1290
inline constexpr UINT UM_BAR_CLOSE = WM_USER + 267;         // 1291
inline constexpr UINT UM_DOWNLOAD_PROGRESS = WM_USER + 269; // 1293
inline constexpr UINT UM_ADDRESS_ENTER = WM_USER + 270;     // 1294
inline constexpr UINT UM_OPEN_URL = WM_USER + 271;          // 1295
inline constexpr UINT UM_REMINDER_CLOSED = WM_USER + 272;   // 1296

// Hints of the document's update notification.
inline constexpr int HINT_REBUILD_ROWS = 0;  // rebuild tree rows from the item collection
inline constexpr int HINT_STORE_ROWS = 1;    // write the rows' structure back into the collection
// What changed in one item (the hint object): typing, or what the
// document's background transfers bring. Views that show no item rows
// ignore them.
inline constexpr int HINT_ITEM_TEXTS = 2;         // the item's texts changed; its row shows them
inline constexpr int HINT_FEED_ENTRIES = 3;       // the feed's new entries become its children
inline constexpr int HINT_FEED_ENTRIES_SHOWN = 4; // as 3; the feed's row is selected and opened
// Items of the file being read joined the collection (no hint object); once
// the document is no longer loading, every item has.
inline constexpr int HINT_ROWS_READ = 5;
