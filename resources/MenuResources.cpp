/*
 * Holds the program's menus, keyboard shortcuts and main toolbar as constant tables and hands them
 * out by resource id. A menu starts as a flat script of lines, which BuildMenu turns into a tree
 * of entries by keeping a stack of the submenus still open. The Load functions build their data
 * once, on the first call, and afterwards return pointers to the same constant objects, or null
 * for an id they don't know. IDR_MAINFRAME names a menu, a shortcut table and a toolbar alike, so
 * the function called decides which one is meant. The remaining functions work on the finished
 * data: they find a command in a menu tree, split an entry's text into name and key label, and
 * spell out a key combination.
 */
#include "MenuResources.h"

#include "CommandIds.h"

#include <cassert>
#include <iterator>

namespace {
// One line of a menu script: a command, a separator, the start of a submenu
// or its end. Menus are written as flat scripts so that the tables read top to
// bottom in the order the user sees them.
struct CMenuLine {
    // Popup and End work as a pair of brackets: the lines between them become the children of the
    // submenu. Every Popup needs its own End, also the outermost ones, and the indentation in the
    // scripts is only for the reader.
    enum class Kind { Item, Separator, Popup, End };
    Kind kind;
    // For a command this is the name and, where it has a shortcut, a tab and the key label, as in
    // "検索(&F)...\tCtrl+F". CMenuEntry::Name and KeyLabel take the two apart at the tab. The label
    // is plain text: nothing here ties it to the accelerator tables, so a changed key must be
    // edited in both places.
    const char* text;
    // Read only for commands; BuildMenu gives separators and submenus the id 0 itself.
    UINT id;
};

// These small makers let a script read like the menu it describes. They are constexpr so that
// whole scripts can be constant arrays, with their length known to BuildMenu.
constexpr CMenuLine Item(const char* text, UINT id) {
    return {CMenuLine::Kind::Item, text, id};
}
constexpr CMenuLine Separator() {
    return {CMenuLine::Kind::Separator, "", 0};
}
// Opens a submenu, and all lines up to the matching End go into it. It takes no id, as a submenu
// is not a command and FindIn never returns one.
constexpr CMenuLine Popup(const char* text) {
    return {CMenuLine::Kind::Popup, text, 0};
}
// Closes the submenu opened last. It leaves no entry of its own in the finished menu.
constexpr CMenuLine End() {
    return {CMenuLine::Kind::End, "", 0};
}

// clang-format off
constexpr CMenuLine kMainMenu[] = {
    Popup("ファイル(&F)"),
        Item("新規作成(&N)\tCtrl+N", ID_FILE_NEW),
        Item("開く(&O)...\tCtrl+O", ID_FILE_OPEN),
        Item("上書き保存(&S)\tCtrl+S", ID_FILE_SAVE),
        Item("名前を付けて保存(&A)...", ID_FILE_SAVE_AS),
        Separator(),
        Popup("インポート(&I)"),
            Item("選択アイテム配下にインポート(&I)", ID_ITEM_IMPORT),
            Item("OPMLインポート(&O)...", ID_OPML_IMPORT),
            Item("iCalendar形式でインポート(&C)...", ID_ICAL_IMPORT),
        End(),
        Popup("エクスポート(&E)"),
            Item("選択アイテムをエクスポート(&E)...", ID_ITEM_EXPORT),
            Item("OPMLエクスポート(&O)...", ID_OPML_EXPORT),
            Item("iCalendar形式でエクスポート(&C)...", ID_ICAL_EXPORT),
        End(),
        Item("同期(&Y)\tCtrl+Shift+Y", ID_CALENDAR_SYNC),
        Separator(),
        Item("印刷(&P)...\tCtrl+P", ID_FILE_PRINT),
        Item("印刷ﾌﾟﾚﾋﾞｭｰ(&V)", ID_FILE_PRINT_PREVIEW),
        Item("ﾌﾟﾘﾝﾀの設定(&R)...", ID_FILE_PRINT_SETUP),
        Separator(),
        Item("最近使ったﾌｧｲﾙ", ID_FILE_MRU_FILE1),
        Separator(),
        Item("アプリケーションの終了(&X)", ID_APP_EXIT),
    End(),
    Popup("編集(&E)"),
        Item("元に戻す(&U)", ID_EDIT_UNDO),
        Item("繰り返す(&R)", ID_EDIT_REDO),
        Item("やり直し(&R)\tCtrl+Y", ID_EDIT_REDO_STEP),
        Separator(),
        Item("コピー(&C)", ID_EDIT_COPY),
        Item("貼り付け(&P)", ID_EDIT_PASTE),
        Item("切り取り(&X)", ID_EDIT_CUT),
        Separator(),
        Item("検索(&F)...\tCtrl+F", ID_EDIT_FIND),
        Item("次を検索(&N)\tF3", ID_FIND_NEXT),
        Item("前を検索(&V)\tShift+F3", ID_FIND_PREVIOUS),
    End(),
    Popup("アイテム(&I)"),
        Item("TODO追加(&T)\tCtrl+A", ID_ADD_TODO),
        Item("リンクファイル追加(&I)", ID_ADD_FILE),
        Item("リンクディレクトリ追加(&L)", ID_ADD_DIRECTORY),
        Item("HTML追加(&H)...", ID_ADD_HTML),
        Item("RSS追加(&R)...", ID_ADD_RSS),
        Item("フォルダ追加(&F)\tCtrl+Shift+F", ID_ADD_FOLDER),
        Separator(),
        Item("タスク分割実施(&W)...", ID_TASK_SPLIT),
        Popup("条件指定を指定してアイテム追加(&X)"),
            Item("選択中アイテムの次にTODO追加(&N)\tCtrl+Shift+A", ID_ADD_TODO_AFTER),
            Item("選択中アイテムの前にTODO追加(&P)", ID_ADD_TODO_BEFORE),
            Item("選択中アイテムの子の最後にTODO追加(&L)", ID_ADD_TODO_LAST_CHILD),
            Item("選択中アイテムの子の最初にTODO追加(&F)", ID_ADD_TODO_FIRST_CHILD),
            Separator(),
            Item("詳細指定(&X)...", ID_ADD_ITEM_DETAIL),
        End(),
        Popup("操作(&A)"),
            Item("実行(&X)\tCtrl+X", ID_ITEM_EXECUTE),
            Item("更新(&U)\tF5", ID_ITEM_UPDATE),
            Item("削除(&D)\tCtrl+D", ID_ITEM_DELETE),
            Separator(),
            Item("編集(&E)\tF12", ID_ITEM_EDIT),
            Item("名称変更\tF2", ID_ITEM_RENAME),
            Item("日程変更(&S)\tShift+F12", ID_ITEM_SCHEDULE),
        End(),
        Popup("状態変更(&C)"),
            Item("定義なし(&N)\tCtrl+0", ID_STATE_UNDEFINED),
            Item("作業中(&W)\tCtrl+1", ID_STATE_WORKING),
            Item("完了(&C)\tCtrl+2", ID_STATE_DONE),
            Item("停止(&P)\tCtrl+3", ID_STATE_SUSPENDED),
        End(),
        Separator(),
        Popup("RSSコンテンツ(&X)"),
            Item("既読(&R)", ID_ENTRY_READ),
            Item("未読(&U)", ID_ENTRY_UNREAD),
            Item("消去(&E)", ID_ENTRY_ERASE),
            Separator(),
            Item("再読出し(&U)", ID_ENTRY_RELOAD),
            Separator(),
            Item("既読を表示(Y)", ID_ENTRY_SHOW_READ),
            Item("既読を一括削除(&X)", ID_ENTRY_DELETE_READ),
            Item("全てを一括削除(Z)", ID_ENTRY_DELETE_ALL),
        End(),
        Separator(),
        Item("上の階層に移動(&U)\tCtrl+Shift+↑", ID_MOVE_LEVEL_UP),
        Item("下の階層に移動(&D)\tCtrl+Shift+↓", ID_MOVE_LEVEL_DOWN),
        Item("前に移動(&P)\tCtrl+↑", ID_MOVE_PREVIOUS),
        Item("次に移動(&N)\tCtrl+↓", ID_MOVE_NEXT),
        Separator(),
        Popup("ゴミ箱(&Z)"),
            Item("すべて削除(&D)", ID_TRASH_EMPTY),
            Item("表示しない(&N)", ID_TRASH_HIDE),
            Item("表示する(&S)", ID_TRASH_SHOW),
        End(),
    End(),
    Popup("表示(&V)"),
        Item("ツリービュー表示\tF7", ID_VIEW_TREE),
        Item("チャートビュー表示\tF8", ID_VIEW_CHART),
        Separator(),
        Popup("サブウィンドウ(&S)"),
            Item("サブウィンドウを閉じる(&C)", ID_SUB_CLOSE),
            Separator(),
            Item("メモ編集表示(&E)\tF11", ID_SUB_MEMO),
            Item("Webビューア表示(&W)\tShift+F11", ID_SUB_WEB),
            Item("テキストWebビューア表示（&T)", ID_SUB_TEXT_WEB),
            Separator(),
            Item("サブウィンドウを下に追加(&B)", ID_SUB_ADD_BELOW),
            Item("サブウィンドウを右に追加(R)", ID_SUB_ADD_RIGHT),
        End(),
        Popup("チャート(&C)"),
            Item("チャートビュー表示(&C)\tF8", ID_VIEW_CHART),
            Separator(),
            Popup("表示モード(&M)"),
                Item("時間単位(&H)\tCtrl+Alt+H", ID_CHART_MODE_HOUR),
                Item("日単位(&D)\tCtrl+Alt+D", ID_CHART_MODE_DAY),
                Item("週単位(&W)\tCtrl+Alt+W", ID_CHART_MODE_WEEK),
                Item("月単位(&M)\tCtrl+Alt+M", ID_CHART_MODE_MONTH),
                Item("四半期単位(&S)\tCtrl+Alt+S", ID_CHART_MODE_QUARTER),
                Item("期単位(&A)\tCtrl+Alt+A", ID_CHART_MODE_HALF_YEAR),
                Item("年単位(&Y)\tCtrl+Alt+Y", ID_CHART_MODE_YEAR),
                Item("10年単位(&T)\tCtrl+Alt+T", ID_CHART_MODE_DECADE),
                Item("世紀単位(&C)\tCtrl+Alt+C", ID_CHART_MODE_CENTURY),
                Separator(),
                Item("詳細設定(&X)", ID_CHART_MODE_DETAIL),
            End(),
            Popup("カラム辺りの単位時間(&U)"),
                Item("増やす(&U)", ID_CHART_UNIT_MORE),
                Item("減らす(&D)", ID_CHART_UNIT_LESS),
                Separator(),
                Item("指定(&D)...", ID_CHART_UNIT_SET),
            End(),
            Separator(),
            Item("未来へスクロール(&F)\tCtrl + →", ID_CHART_SCROLL_FUTURE),
            Item("過去へスクロール(&P)\tCtrl + ←", ID_CHART_SCROLL_PAST),
            Item("表示日時を指定(&D)...", ID_CHART_SET_ORIGIN),
            Separator(),
            Item("カラム数を増やす(&A)", ID_CHART_MORE_COLUMNS),
            Item("カラム数を減らす(&R)", ID_CHART_FEWER_COLUMNS),
        End(),
        Popup("フィルタ(&F)"),
            Item("フィルタ有効(&O)", ID_FILTER_ENABLE),
            Separator(),
            Item("未完のみを抽出(&C)", ID_FILTER_UNFINISHED),
            Item("作業中のみを抽出(&W)", ID_FILTER_WORKING),
            Item("未作業を抽出(&N)", ID_FILTER_NOT_WORKING),
            Separator(),
            Item("期限超過を抽出(&D)", ID_FILTER_OVERDUE),
            Item("本日期限を抽出(&T)", ID_FILTER_DUE_TODAY),
            Separator(),
            Item("詳細設定(&X)...", ID_FILTER_DETAIL),
        End(),
        Separator(),
        Item("次のペインへ(&N)\tTAB", ID_PANE_NEXT),
        Item("前のペインへ(&P)\tShift+TAB", ID_PANE_PREVIOUS),
        Separator(),
        Popup("日時表示設定(&D)"),
            Item("全てのアイテムに設定を適用する(&A)", ID_DATE_APPLY_ALL),
            Separator(),
            Item("登録日時(&E)", ID_DATE_REGISTERED),
            Item("最終アクセス日時(&R)", ID_DATE_LAST_ACCESS),
            Item("更新日時(&U)", ID_DATE_UPDATED),
            Item("開始日時(&S)", ID_DATE_START),
            Item("期限日時(&L)", ID_DATE_DUE),
        End(),
        Popup("参照先／メモ表示設定(&O)"),
            Item("参照先表示(&R)", ID_SHOW_REFERENCE),
            Item("メモ表示(&M)", ID_SHOW_MEMO),
        End(),
        Separator(),
        Item("最新状態に更新(&R)\tF5", ID_VIEW_REFRESH),
        Item("選択中アイテム配下を更新(&X)\tCtrl+F5", ID_VIEW_REFRESH_BELOW),
        Item("選択中アイテムのみ更新(&Y)\tCtrl+Shift+F5", ID_VIEW_REFRESH_SELECTED),
        Separator(),
        Popup("ソート(&S)"),
            Item("ソート(&S)", ID_SORT),
            Item("昇順にソート(&U)", ID_SORT_ASCENDING),
            Item("降順にソート(&D)", ID_SORT_DESCENDING),
        End(),
        Item("ソート結果を固定化する(&F)", ID_SORT_FIX),
        Separator(),
        Item("ツールバー", ID_VIEW_TOOLBAR),
        Item("ステータスバー", ID_VIEW_STATUS_BAR),
    End(),
    Popup("Web(&W)"),
        Item("戻る(&B)", ID_WEB_BACK),
        Item("進む(&F)", ID_WEB_FORWARD),
        Separator(),
        Popup("タブ(&T)"),
            Item("追加(&A)", ID_WEB_TAB_ADD),
            Item("削除(&D)", ID_WEB_TAB_DELETE),
            Separator(),
            Item("次(&N)", ID_WEB_TAB_NEXT),
            Item("前(&P)", ID_WEB_TAB_PREVIOUS),
        End(),
        Separator(),
        Item("停止(&S)", ID_WEB_STOP),
        Item("更新(&R)", ID_WEB_RELOAD),
        Item("完全に更新(&X)", ID_WEB_RELOAD_FULL),
        Separator(),
        Item("表示中のページをツリーに追加(&&A)", ID_WEB_ADD_PAGE_TO_TREE),
        Item("表示中ページのURLを取得(&U)", ID_WEB_GET_PAGE_URL),
        Separator(),
        Item("RSS/XMLを抽出(&Z)", ID_WEB_EXTRACT_FEEDS),
        Item("HTMLソースをダウンロード(&H)", ID_WEB_DOWNLOAD_SOURCE),
        Item("リンク解析(&L)", ID_WEB_ANALYZE_LINKS),
        Item("キーワード検索(&K)", ID_WEB_KEYWORD_SEARCH),
        Separator(),
        Item("すべてのフィードを更新(&E)\tCtrl+R", ID_FEED_REFRESH_ALL),
    End(),
    Popup("設定(&S)"),
        Item("開いているファイルのショートカットをデスクトップに生成(&&S)", ID_DESKTOP_SHORTCUT),
        Separator(),
        Item("設定(&X)...", ID_SETTINGS),
        Item("設定の初期化(&I)", ID_SETTINGS_RESET),
    End(),
    Popup("ヘルプ(&H)"),
        Item("Tolvar のバージョン情報(&A)...", ID_APP_ABOUT),
    End(),
};

// The whole menu sits inside one outer submenu, "item", so the loaded resource has a single top
// entry and the commands are its children. The commands here also appear under アイテム in kMainMenu,
// with the same ids and texts; a text or key label changed in one script has to be changed in the
// other to keep them alike.
constexpr CMenuLine kItemMenu[] = {
    Popup("item"),
        Item("TODO追加(&T)\tCtrl+A", ID_ADD_TODO),
        Item("リンクファイル追加(&I)", ID_ADD_FILE),
        Item("リンクディレクトリ追加(&L)", ID_ADD_DIRECTORY),
        Item("HTML追加(&H)...", ID_ADD_HTML),
        Item("RSS追加(&R)...", ID_ADD_RSS),
        Item("フォルダ追加(&F)\tCtrl+Shift+F", ID_ADD_FOLDER),
        Popup("条件指定を指定してアイテム追加(&X)"),
            Item("選択中アイテムの次にTODO追加(&N)\tCtrl+Shift+A", ID_ADD_TODO_AFTER),
            Item("選択中アイテムの前にTODO追加(&P)", ID_ADD_TODO_BEFORE),
            Item("選択中アイテムの子の最後にTODO追加(&L)", ID_ADD_TODO_LAST_CHILD),
            Item("選択中アイテムの子の最初にTODO追加(&F)", ID_ADD_TODO_FIRST_CHILD),
            Separator(),
            Item("詳細指定(&X)...", ID_ADD_ITEM_DETAIL),
        End(),
        Separator(),
        Item("実行(&X)\tCtrl+X", ID_ITEM_EXECUTE),
        Item("更新(&U)\tF5", ID_ITEM_UPDATE),
        Item("削除(&D)\tCtrl+D", ID_ITEM_DELETE),
        Separator(),
        Item("編集(&E)\tF12", ID_ITEM_EDIT),
        Item("名称変更\tF2", ID_ITEM_RENAME),
        Item("日程変更(&S)\tShift+F12", ID_ITEM_SCHEDULE),
        Separator(),
        Popup("状態変更(&C)"),
            Item("定義なし(&N)\tCtrl+0", ID_STATE_UNDEFINED),
            Item("作業中(&W)\tCtrl+1", ID_STATE_WORKING),
            Item("完了(&C)\tCtrl+2", ID_STATE_DONE),
            Item("停止(&P)\tCtrl+3", ID_STATE_SUSPENDED),
        End(),
        Separator(),
        Item("上の階層に移動(&U)\tCtrl+Shift+↑", ID_MOVE_LEVEL_UP),
        Item("下の階層に移動(&D)\tCtrl+Shift+↓", ID_MOVE_LEVEL_DOWN),
        Item("前に移動(&P)\tCtrl+↑", ID_MOVE_PREVIOUS),
        Item("次に移動(&N)\tCtrl+↓", ID_MOVE_NEXT),
    End(),
};

// Wrapped in one outer submenu like kItemMenu: the version command is found in the children of the
// first entry, not at the top level.
constexpr CMenuLine kTrayMenu[] = {
    Popup("trayleft"),
        Item("バージョン情報(&V)", ID_TRAY_VERSION),
        Separator(),
    End(),
};

// Each combination of modifiers and key stands here once, so a key press names one command; check
// for that before adding a row. The reverse doesn't hold, as a command may have several keys: copy
// is on Ctrl+C and Ctrl+Insert, undo on Ctrl+Z and Alt+Backspace. Rows with the same key differ by
// their exact modifiers: Ctrl+A adds a task, Ctrl+Shift+A adds one after the selection, and
// Ctrl+Alt+A switches the chart mode.
constexpr CAccelerator kMainAccelerators[] = {
    {KeyModifier::Ctrl, Key::Digit0, ID_STATE_UNDEFINED},
    {KeyModifier::Ctrl, Key::Digit1, ID_STATE_WORKING},
    {KeyModifier::Ctrl, Key::Digit2, ID_STATE_DONE},
    {KeyModifier::Ctrl, Key::Digit3, ID_STATE_SUSPENDED},
    {KeyModifier::Ctrl, Key::A, ID_ADD_TODO},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::A, ID_CHART_MODE_HALF_YEAR},
    {KeyModifier::Ctrl | KeyModifier::Shift, Key::A, ID_ADD_TODO_AFTER},
    {KeyModifier::Ctrl, Key::C, ID_EDIT_COPY},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::C, ID_CHART_MODE_CENTURY},
    {KeyModifier::Ctrl, Key::D, ID_ITEM_DELETE},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::D, ID_CHART_MODE_DAY},
    {KeyModifier::Ctrl, Key::F, ID_EDIT_FIND},
    {KeyModifier::Ctrl | KeyModifier::Shift, Key::F, ID_ADD_FOLDER},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::H, ID_CHART_MODE_HOUR},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::M, ID_CHART_MODE_MONTH},
    {KeyModifier::Ctrl, Key::N, ID_FILE_NEW},
    {KeyModifier::Ctrl, Key::O, ID_FILE_OPEN},
    {KeyModifier::Ctrl, Key::P, ID_FILE_PRINT},
    {KeyModifier::Ctrl, Key::R, ID_FEED_REFRESH_ALL},
    {KeyModifier::Ctrl, Key::S, ID_FILE_SAVE},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::S, ID_CHART_MODE_QUARTER},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::T, ID_CHART_MODE_DECADE},
    {KeyModifier::Ctrl, Key::V, ID_EDIT_PASTE},
    {KeyModifier::Alt, Key::Backspace, ID_EDIT_UNDO},
    {KeyModifier::Shift, Key::Delete, ID_EDIT_CUT},
    {KeyModifier::Ctrl, Key::Down, ID_MOVE_NEXT},
    {KeyModifier::Ctrl | KeyModifier::Shift, Key::Down, ID_MOVE_LEVEL_DOWN},
    {KeyModifier::None, Key::F11, ID_SUB_MEMO},
    {KeyModifier::Ctrl, Key::F11, ID_SUB_WEB},
    {KeyModifier::None, Key::F12, ID_ITEM_EDIT},
    {KeyModifier::Shift, Key::F12, ID_ITEM_SCHEDULE},
    {KeyModifier::None, Key::F2, ID_ITEM_RENAME},
    {KeyModifier::None, Key::F3, ID_FIND_NEXT},
    {KeyModifier::Shift, Key::F3, ID_FIND_PREVIOUS},
    {KeyModifier::None, Key::F5, ID_VIEW_REFRESH},
    {KeyModifier::None, Key::F6, ID_NEXT_PANE},
    {KeyModifier::Shift, Key::F6, ID_PREV_PANE},
    {KeyModifier::None, Key::F7, ID_VIEW_TREE},
    {KeyModifier::None, Key::F8, ID_VIEW_CHART},
    {KeyModifier::Ctrl, Key::Insert, ID_EDIT_COPY},
    {KeyModifier::Shift, Key::Insert, ID_EDIT_PASTE},
    {KeyModifier::Ctrl, Key::Left, ID_CHART_SCROLL_PAST},
    {KeyModifier::Ctrl, Key::Right, ID_CHART_SCROLL_FUTURE},
    {KeyModifier::None, Key::Tab, ID_PANE_NEXT},
    {KeyModifier::Shift, Key::Tab, ID_PANE_PREVIOUS},
    {KeyModifier::Ctrl, Key::Up, ID_MOVE_PREVIOUS},
    {KeyModifier::Ctrl | KeyModifier::Shift, Key::Up, ID_MOVE_LEVEL_UP},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::W, ID_CHART_MODE_WEEK},
    {KeyModifier::Ctrl, Key::X, ID_EDIT_CUT},
    {KeyModifier::Ctrl, Key::Y, ID_EDIT_REDO_STEP},
    {KeyModifier::Ctrl | KeyModifier::Alt, Key::Y, ID_CHART_MODE_YEAR},
    {KeyModifier::Ctrl | KeyModifier::Shift, Key::Y, ID_CALENDAR_SYNC},
    {KeyModifier::Ctrl, Key::Z, ID_EDIT_UNDO},
};

// Kept apart from the main table and loaded under its own id, so Escape, PageUp and PageDown carry
// these commands only for a caller that asks for the preview table.
constexpr CAccelerator kPreviewAccelerators[] = {
    {KeyModifier::None, Key::PageDown, ID_PREVIEW_NEXT},
    {KeyModifier::None, Key::PageUp, ID_PREVIEW_PREV},
    {KeyModifier::None, Key::Escape, ID_PREVIEW_CLOSE},
};
// clang-format on

template <size_t N> CMenuResource BuildMenu(UINT id, const CMenuLine (&lines)[N]) {
    // Turns a script into a tree in one pass. For Popup, Item, End the stack of open lists grows
    // from one to two, the item lands in the submenu's children, and the stack shrinks back to
    // one, ready for the next top entry. The array is taken by reference so that its length N
    // comes from the script itself and no count has to be kept.
    CMenuResource menu{id, {}};
    // The lists still being filled, outermost first, starting with the menu's own top level. Plain
    // pointers into the tree are enough because only the last list ever grows: a list that has an
    // open submenu gets no new entries until that submenu is closed, so its elements, and the
    // children lists inside them, don't move meanwhile.
    std::vector<std::vector<CMenuEntry>*> open{&menu.entries};
    for (const CMenuLine& line : lines) {
        // Refers to the list itself and not to a slot of the stack, so it stays usable when the
        // Popup case pushes onto the stack.
        std::vector<CMenuEntry>& entries = *open.back();
        switch (line.kind) {
        case CMenuLine::Kind::Item:
            entries.push_back({MenuEntryKind::Command, line.text, line.id, {}});
            break;
        case CMenuLine::Kind::Separator:
            entries.push_back({MenuEntryKind::Separator, {}, 0, {}});
            break;
        case CMenuLine::Kind::Popup:
            entries.push_back({MenuEntryKind::Submenu, line.text, 0, {}});
            // The address must be taken after the entry is in its list, since it has to point at
            // the stored entry's children and not at those of a temporary. Once the submenu is
            // closed the pointer is gone from the stack, so the parent list may then grow and move
            // its entries.
            open.push_back(&entries.back().children);
            break;
        case CMenuLine::Kind::End:
            // The first pointer on the stack is the menu's top level and must stay there to the
            // end; popping it would leave the next line without a list to go into. A surplus End
            // in a script stops here in builds with asserts.
            assert(open.size() > 1 && "menu script closes a submenu that was not opened");
            open.pop_back();
            break;
        }
    }
    // Only the top level may be left when the script ends. A forgotten End would otherwise show
    // merely as later entries nested one level too deep.
    assert(open.size() == 1 && "menu script leaves a submenu open");
    return menu;
}

// Searches depth first in menu order, entering a submenu before looking at the entries after it,
// and returns the first match. This matters for a command listed twice: ID_VIEW_CHART stands
// directly under 表示 and again in the チャート submenu below it, and the entry directly under 表示 is the
// one found.
const CMenuEntry* FindIn(const std::vector<CMenuEntry>& entries, UINT id) {
    for (const CMenuEntry& entry : entries) {
        // The kind is tested as well as the id because separators and submenus carry the id 0; a
        // search for 0 must not return one of them.
        if (entry.kind == MenuEntryKind::Command && entry.id == id)
            return &entry;
        if (entry.kind == MenuEntryKind::Submenu) {
            // Only a hit ends the search here; a submenu without the command leads on to the next
            // entry.
            if (const CMenuEntry* found = FindIn(entry.children, id))
                return found;
        }
    }
    return nullptr;
}
} // namespace

// The text up to the first tab, so "開く(&O)...\tCtrl+O" gives "開く(&O)...". The mnemonic mark and
// the dots stay in. A text without a tab is returned whole.
std::string CMenuEntry::Name() const {
    const auto tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

// The text after the first tab: "Ctrl+O" for "開く(&O)...\tCtrl+O". Without a tab the result is
// empty, which means that the entry shows no key, not that no accelerator exists.
std::string CMenuEntry::KeyLabel() const {
    const auto tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The first call builds all three menus, whichever id it asks for; later calls only pick one. The
// returned menu is shared by all callers and lives until the program ends, so callers must not
// free it, and one that needs a changed menu has to work on a copy.
const CMenuResource* LoadMenuResource(UINT id) {
    static const CMenuResource mainMenu = BuildMenu(IDR_MAINFRAME, kMainMenu);
    static const CMenuResource itemMenu = BuildMenu(IDR_ITEM_MENU, kItemMenu);
    static const CMenuResource trayMenu = BuildMenu(IDR_TRAY_MENU, kTrayMenu);
    switch (id) {
    case IDR_MAINFRAME:
        return &mainMenu;
    case IDR_ITEM_MENU:
        return &itemMenu;
    case IDR_TRAY_MENU:
        return &trayMenu;
    default:
        return nullptr;
    }
}

// The tables are copied once into vectors, so callers get a list that knows its length. Ownership
// is as for the menus: shared, constant and never to be freed. The item and tray menus have no
// keys of their own, so their ids give null.
const std::vector<CAccelerator>* LoadAcceleratorTable(UINT id) {
    static const std::vector<CAccelerator> main(std::begin(kMainAccelerators),
                                                std::end(kMainAccelerators));
    static const std::vector<CAccelerator> preview(std::begin(kPreviewAccelerators),
                                                   std::end(kPreviewAccelerators));
    switch (id) {
    case IDR_MAINFRAME:
        return &main;
    case AFX_IDR_PREVIEW_ACCEL:
        return &preview;
    default:
        return nullptr;
    }
}

// One toolbar exists, under the main window's id. Its list holds command ids in button order, with
// a 0 between the groups: three for files, two for views, two for moving through web pages. Code
// that walks the list must expect the 0, which is not a command.
const CToolBarResource* LoadToolBarResource(UINT id) {
    static const CToolBarResource mainToolBar{IDR_MAINFRAME,
                                              16,
                                              15,
                                              {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
                                               ID_VIEW_TREE, ID_VIEW_CHART, 0, ID_WEB_BACK,
                                               ID_WEB_FORWARD}};
    return id == IDR_MAINFRAME ? &mainToolBar : nullptr;
}

// The result points into the given menu, so it is valid only as long as that menu lives and its
// entries stay unchanged. Null means that no command with this id is in the menu or its submenus.
const CMenuEntry* FindMenuEntry(const CMenuResource& menu, UINT id) {
    return FindIn(menu.entries, id);
}

// Spells a combination in a fixed order, Ctrl, Alt, Shift, then the key, however the modifiers
// were combined: Shift and Ctrl with A give "Ctrl+Shift+A". Arrows come out as words, so Ctrl with
// the up key gives "Ctrl+Up" where the menu texts write "Ctrl+↑"; the two can't be compared as
// strings.
std::string AcceleratorKeyText(KeyModifier modifiers, Key key) {
    std::string text;
    if (HasModifier(modifiers, KeyModifier::Ctrl))
        text += "Ctrl+";
    if (HasModifier(modifiers, KeyModifier::Alt))
        text += "Alt+";
    if (HasModifier(modifiers, KeyModifier::Shift))
        text += "Shift+";

    const auto code = static_cast<unsigned>(key);
    // The key's number is used directly as the character, which requires Key to number digits and
    // capital letters by their character codes.
    if ((key >= Key::Digit0 && key <= Key::Digit9) || (key >= Key::A && key <= Key::Z))
        return text + static_cast<char>(code);
    // Relies on F1 to F12 having consecutive numbers: F10 lies 9 above F1, and adding 1 gives
    // "F10".
    if (key >= Key::F1 && key <= Key::F12)
        return text + "F" + std::to_string(code - static_cast<unsigned>(Key::F1) + 1);
    switch (key) {
    case Key::Backspace:
        return text + "Backspace";
    case Key::Tab:
        return text + "Tab";
    case Key::Escape:
        return text + "Esc";
    case Key::PageUp:
        return text + "PageUp";
    case Key::PageDown:
        return text + "PageDown";
    case Key::Left:
        return text + "Left";
    case Key::Up:
        return text + "Up";
    case Key::Right:
        return text + "Right";
    case Key::Down:
        return text + "Down";
    case Key::Insert:
        return text + "Insert";
    case Key::Delete:
        return text + "Delete";
    default:
        break;
    }
    // A key newly used in an accelerator table needs a case above. Without one, a build with
    // asserts stops here, and a build without them returns the modifiers followed by a question
    // mark, such as "Ctrl+?".
    assert(false && "key without a name");
    return text + "?";
}
