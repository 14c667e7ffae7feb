/*
 * Checks the menu, accelerator and toolbar resources against tables written out by hand. For
 * menus, ExpectMenu loads the resource, Flatten turns its tree into rows from top to bottom,
 * KeysOf adds the keys bound to each command, and the rows are compared one by one. The
 * accelerator test goes the other way, from each stored key to the menu entry it triggers. Order
 * counts throughout and command ids are written as plain numbers, so moving an entry, renaming it
 * or changing the value of an id constant has to be matched here.
 */
#include "MenuResources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
// One menu entry as a flat row: the chain of submenus holding it ("A > B",
// empty for the menu bar), its kind, text and id, and the keys the
// accelerator table binds to its id in stored order.
struct CMenuRow {
    // Built from the submenu texts exactly as stored, mnemonic marks included, for example
    // "ファイル(&F) > インポート(&I)".
    std::string location;
    // One of "separator", "command" or "submenu", as written by Flatten; any other spelling in an
    // expected table can never match.
    std::string kind;
    // The stored text in full. For many commands it ends in a tab and a key label, which is only
    // text and says nothing about what is bound: "元に戻す(&U)" has no label, yet two keys trigger it.
    std::string text;
    // 0 for separators and submenus. A command id need not be unique within a menu: 32808 stands
    // both directly under 表示(&V) and in its チャート(&C) submenu, and both rows carry F8.
    UINT id;
    // Several keys are joined with a comma and a space; empty when no key is bound, and for
    // separators and submenus.
    std::string keys;
};

// Collects the keys for one command by walking the whole accelerator table. It is the main
// window's table whichever menu is being flattened, so the rows of the context menu show the main
// window's keys as well.
std::string KeysOf(UINT id) {
    std::string keys;
    // The table is dereferenced unchecked, so IDR_MAINFRAME must have one;
    // MainAcceleratorsAreInStoredOrder asserts that on its own.
    for (const CAccelerator& accelerator : *LoadAcceleratorTable(IDR_MAINFRAME)) {
        // The walk does not stop at the first hit, because a command may have several keys. For
        // 57634 it meets Ctrl+C early and Ctrl+Insert much later, which gives "Ctrl+C,
        // Ctrl+Insert"; reordering the table would change this text.
        if (accelerator.id != id)
            continue;
        if (!keys.empty())
            keys += ", ";
        keys += AcceleratorKeyText(accelerator.modifiers, accelerator.key);
    }
    // A command without a binding ends up here with an empty string, which is what the expected
    // rows hold for it.
    return keys;
}

// Walks the tree depth first: a submenu's own row comes first, then everything inside it, then its
// next sibling. Rows are appended to the caller's vector and never cleared, which is what lets the
// recursion share one list; the first call has to pass an empty one.
void Flatten(const std::vector<CMenuEntry>& entries, const std::string& location,
             std::vector<CMenuRow>& rows) {
    for (const CMenuEntry& entry : entries) {
        // There is no default branch, so an entry of some further kind would add no row and show
        // up as a wrong row count in ExpectMenu.
        switch (entry.kind) {
        case MenuEntryKind::Separator:
            // Text and id are copied from the entry instead of being written as "" and 0, so the
            // expected rows also check that a separator carries neither.
            rows.push_back({location, "separator", entry.text, entry.id, ""});
            break;
        case MenuEntryKind::Command:
            // Only commands are looked up in the accelerator table. Submenus and separators have
            // id 0 and get an empty key text without a lookup.
            rows.push_back({location, "command", entry.text, entry.id, KeysOf(entry.id)});
            break;
        case MenuEntryKind::Submenu:
            // The submenu's row gets the location that holds it, not its own path; only its
            // children are placed under its text.
            rows.push_back({location, "submenu", entry.text, entry.id, ""});
            // On the menu bar the location is empty and the text alone becomes the path, so no
            // path starts with " > ". Deeper down the text is appended: "表示(&V)" and "チャート(&C)"
            // give "表示(&V) > チャート(&C)", and one level further " > 表示モード(&M)" is added to that.
            Flatten(entry.children, location.empty() ? entry.text : location + " > " + entry.text,
                    rows);
            break;
        }
    }
}

// Compares a whole menu, nested levels included, with the expected rows. The ASSERT macros need a
// function returning void, and they leave only this helper, not the test that called it. The tests
// here have nothing after the call that would depend on it; one that does must check for a fatal
// failure itself.
void ExpectMenu(UINT id, const std::vector<CMenuRow>& expected) {
    const CMenuResource* menu = LoadMenuResource(id);
    ASSERT_NE(menu, nullptr);
    // The resource must also report the id it was asked for, so an entry filed under the wrong id
    // is noticed.
    EXPECT_EQ(menu->id, id);
    std::vector<CMenuRow> actual;
    Flatten(menu->entries, "", actual);
    // Both lists are indexed together below, so a differing count has to end the check here. One
    // entry too many or too few is therefore reported as a count, without saying which row it is.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Names the expected row in each failure message, since the line numbers below are the
        // same for all rows.
        SCOPED_TRACE("row " + std::to_string(i) + ": " + expected[i].location + " | " +
                     expected[i].text);
        // The columns are checked without stopping, so one run reports each difference in each
        // row. Two swapped entries show up as two neighbouring rows with wrong texts and ids.
        EXPECT_EQ(actual[i].location, expected[i].location);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].keys, expected[i].keys);
    }
}
} // namespace

// The main menu top to bottom, with the keys bound to each command.
TEST(MenuResourcesTest, MainMenuHasEveryEntryInOrderWithItsKeys) {
    // clang-format off
    const std::vector<CMenuRow> expected = {
    {"", "submenu", "ファイル(&F)", 0, ""},
    {"ファイル(&F)", "command", "新規作成(&N)\tCtrl+N", 57600, "Ctrl+N"},
    {"ファイル(&F)", "command", "開く(&O)...\tCtrl+O", 57601, "Ctrl+O"},
    {"ファイル(&F)", "command", "上書き保存(&S)\tCtrl+S", 57603, "Ctrl+S"},
    {"ファイル(&F)", "command", "名前を付けて保存(&A)...", 57604, ""},
    {"ファイル(&F)", "separator", "", 0, ""},
    {"ファイル(&F)", "submenu", "インポート(&I)", 0, ""},
    {"ファイル(&F) > インポート(&I)", "command", "選択アイテム配下にインポート(&I)", 32866, ""},
    {"ファイル(&F) > インポート(&I)", "command", "OPMLインポート(&O)...", 32890, ""},
    {"ファイル(&F) > インポート(&I)", "command", "iCalendar形式でインポート(&C)...", 32898, ""},
    {"ファイル(&F)", "submenu", "エクスポート(&E)", 0, ""},
    {"ファイル(&F) > エクスポート(&E)", "command", "選択アイテムをエクスポート(&E)...", 32867, ""},
    {"ファイル(&F) > エクスポート(&E)", "command", "OPMLエクスポート(&O)...", 32891, ""},
    {"ファイル(&F) > エクスポート(&E)", "command", "iCalendar形式でエクスポート(&C)...", 32893, ""},
    {"ファイル(&F)", "command", "同期(&Y)\tCtrl+Shift+Y", 32899, "Ctrl+Shift+Y"},
    {"ファイル(&F)", "separator", "", 0, ""},
    {"ファイル(&F)", "command", "印刷(&P)...\tCtrl+P", 57607, "Ctrl+P"},
    {"ファイル(&F)", "command", "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", 57609, ""},
    {"ファイル(&F)", "command", "ﾌﾟﾘﾝﾀの設定(&R)...", 57606, ""},
    {"ファイル(&F)", "separator", "", 0, ""},
    {"ファイル(&F)", "command", "最近使ったﾌｧｲﾙ", 57616, ""},
    {"ファイル(&F)", "separator", "", 0, ""},
    {"ファイル(&F)", "command", "アプリケーションの終了(&X)", 57665, ""},
    {"", "submenu", "編集(&E)", 0, ""},
    {"編集(&E)", "command", "元に戻す(&U)", 57643, "Alt+Backspace, Ctrl+Z"},
    {"編集(&E)", "command", "繰り返す(&R)", 57644, ""},
    {"編集(&E)", "command", "やり直し(&R)\tCtrl+Y", 32897, "Ctrl+Y"},
    {"編集(&E)", "separator", "", 0, ""},
    {"編集(&E)", "command", "コピー(&C)", 57634, "Ctrl+C, Ctrl+Insert"},
    {"編集(&E)", "command", "貼り付け(&P)", 57637, "Ctrl+V, Shift+Insert"},
    {"編集(&E)", "command", "切り取り(&X)", 57635, "Shift+Delete, Ctrl+X"},
    {"編集(&E)", "separator", "", 0, ""},
    {"編集(&E)", "command", "検索(&F)...\tCtrl+F", 32894, "Ctrl+F"},
    {"編集(&E)", "command", "次を検索(&N)\tF3", 32895, "F3"},
    {"編集(&E)", "command", "前を検索(&V)\tShift+F3", 32896, "Shift+F3"},
    {"", "submenu", "アイテム(&I)", 0, ""},
    {"アイテム(&I)", "command", "TODO追加(&T)\tCtrl+A", 32773, "Ctrl+A"},
    {"アイテム(&I)", "command", "リンクファイル追加(&I)", 32775, ""},
    {"アイテム(&I)", "command", "リンクディレクトリ追加(&L)", 32776, ""},
    {"アイテム(&I)", "command", "HTML追加(&H)...", 32774, ""},
    {"アイテム(&I)", "command", "RSS追加(&R)...", 32772, ""},
    {"アイテム(&I)", "command", "フォルダ追加(&F)\tCtrl+Shift+F", 32777, "Ctrl+Shift+F"},
    {"アイテム(&I)", "separator", "", 0, ""},
    {"アイテム(&I)", "command", "タスク分割実施(&W)...", 32868, ""},
    {"アイテム(&I)", "submenu", "条件指定を指定してアイテム追加(&X)", 0, ""},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの次にTODO追加(&N)\tCtrl+Shift+A", 32837, "Ctrl+Shift+A"},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの前にTODO追加(&P)", 32838, ""},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの子の最後にTODO追加(&L)", 32839, ""},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの子の最初にTODO追加(&F)", 32840, ""},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "separator", "", 0, ""},
    {"アイテム(&I) > 条件指定を指定してアイテム追加(&X)", "command", "詳細指定(&X)...", 32841, ""},
    {"アイテム(&I)", "submenu", "操作(&A)", 0, ""},
    {"アイテム(&I) > 操作(&A)", "command", "実行(&X)\tCtrl+X", 32779, ""},
    {"アイテム(&I) > 操作(&A)", "command", "更新(&U)\tF5", 32783, ""},
    {"アイテム(&I) > 操作(&A)", "command", "削除(&D)\tCtrl+D", 32781, "Ctrl+D"},
    {"アイテム(&I) > 操作(&A)", "separator", "", 0, ""},
    {"アイテム(&I) > 操作(&A)", "command", "編集(&E)\tF12", 32782, "F12"},
    {"アイテム(&I) > 操作(&A)", "command", "名称変更\tF2", 32780, "F2"},
    {"アイテム(&I) > 操作(&A)", "command", "日程変更(&S)\tShift+F12", 32827, "Shift+F12"},
    {"アイテム(&I)", "submenu", "状態変更(&C)", 0, ""},
    {"アイテム(&I) > 状態変更(&C)", "command", "定義なし(&N)\tCtrl+0", 32797, "Ctrl+0"},
    {"アイテム(&I) > 状態変更(&C)", "command", "作業中(&W)\tCtrl+1", 32798, "Ctrl+1"},
    {"アイテム(&I) > 状態変更(&C)", "command", "完了(&C)\tCtrl+2", 32799, "Ctrl+2"},
    {"アイテム(&I) > 状態変更(&C)", "command", "停止(&P)\tCtrl+3", 32800, "Ctrl+3"},
    {"アイテム(&I)", "separator", "", 0, ""},
    {"アイテム(&I)", "submenu", "RSSコンテンツ(&X)", 0, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "既読(&R)", 32876, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "未読(&U)", 32877, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "消去(&E)", 32878, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "separator", "", 0, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "再読出し(&U)", 32879, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "separator", "", 0, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "既読を表示(Y)", 32881, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "既読を一括削除(&X)", 32882, ""},
    {"アイテム(&I) > RSSコンテンツ(&X)", "command", "全てを一括削除(Z)", 32883, ""},
    {"アイテム(&I)", "separator", "", 0, ""},
    {"アイテム(&I)", "command", "上の階層に移動(&U)\tCtrl+Shift+↑", 32785, "Ctrl+Shift+Up"},
    {"アイテム(&I)", "command", "下の階層に移動(&D)\tCtrl+Shift+↓", 32786, "Ctrl+Shift+Down"},
    {"アイテム(&I)", "command", "前に移動(&P)\tCtrl+↑", 32787, "Ctrl+Up"},
    {"アイテム(&I)", "command", "次に移動(&N)\tCtrl+↓", 32788, "Ctrl+Down"},
    {"アイテム(&I)", "separator", "", 0, ""},
    {"アイテム(&I)", "submenu", "ゴミ箱(&Z)", 0, ""},
    {"アイテム(&I) > ゴミ箱(&Z)", "command", "すべて削除(&D)", 32834, ""},
    {"アイテム(&I) > ゴミ箱(&Z)", "command", "表示しない(&N)", 32835, ""},
    {"アイテム(&I) > ゴミ箱(&Z)", "command", "表示する(&S)", 32836, ""},
    {"", "submenu", "表示(&V)", 0, ""},
    {"表示(&V)", "command", "ツリービュー表示\tF7", 32807, "F7"},
    {"表示(&V)", "command", "チャートビュー表示\tF8", 32808, "F8"},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "submenu", "サブウィンドウ(&S)", 0, ""},
    {"表示(&V) > サブウィンドウ(&S)", "command", "サブウィンドウを閉じる(&C)", 32794, ""},
    {"表示(&V) > サブウィンドウ(&S)", "separator", "", 0, ""},
    {"表示(&V) > サブウィンドウ(&S)", "command", "メモ編集表示(&E)\tF11", 32789, "F11"},
    {"表示(&V) > サブウィンドウ(&S)", "command", "Webビューア表示(&W)\tShift+F11", 32792, "Ctrl+F11"},
    {"表示(&V) > サブウィンドウ(&S)", "command", "テキストWebビューア表示（&T)", 32793, ""},
    {"表示(&V) > サブウィンドウ(&S)", "separator", "", 0, ""},
    {"表示(&V) > サブウィンドウ(&S)", "command", "サブウィンドウを下に追加(&B)", 32849, ""},
    {"表示(&V) > サブウィンドウ(&S)", "command", "サブウィンドウを右に追加(R)", 32850, ""},
    {"表示(&V)", "submenu", "チャート(&C)", 0, ""},
    {"表示(&V) > チャート(&C)", "command", "チャートビュー表示(&C)\tF8", 32808, "F8"},
    {"表示(&V) > チャート(&C)", "separator", "", 0, ""},
    {"表示(&V) > チャート(&C)", "submenu", "表示モード(&M)", 0, ""},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "時間単位(&H)\tCtrl+Alt+H", 32815, "Ctrl+Alt+H"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "日単位(&D)\tCtrl+Alt+D", 32816, "Ctrl+Alt+D"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "週単位(&W)\tCtrl+Alt+W", 32817, "Ctrl+Alt+W"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "月単位(&M)\tCtrl+Alt+M", 32818, "Ctrl+Alt+M"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "四半期単位(&S)\tCtrl+Alt+S", 32819, "Ctrl+Alt+S"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "期単位(&A)\tCtrl+Alt+A", 32820, "Ctrl+Alt+A"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "年単位(&Y)\tCtrl+Alt+Y", 32821, "Ctrl+Alt+Y"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "10年単位(&T)\tCtrl+Alt+T", 32822, "Ctrl+Alt+T"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "世紀単位(&C)\tCtrl+Alt+C", 32823, "Ctrl+Alt+C"},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "separator", "", 0, ""},
    {"表示(&V) > チャート(&C) > 表示モード(&M)", "command", "詳細設定(&X)", 32824, ""},
    {"表示(&V) > チャート(&C)", "submenu", "カラム辺りの単位時間(&U)", 0, ""},
    {"表示(&V) > チャート(&C) > カラム辺りの単位時間(&U)", "command", "増やす(&U)", 32831, ""},
    {"表示(&V) > チャート(&C) > カラム辺りの単位時間(&U)", "command", "減らす(&D)", 32832, ""},
    {"表示(&V) > チャート(&C) > カラム辺りの単位時間(&U)", "separator", "", 0, ""},
    {"表示(&V) > チャート(&C) > カラム辺りの単位時間(&U)", "command", "指定(&D)...", 32833, ""},
    {"表示(&V) > チャート(&C)", "separator", "", 0, ""},
    {"表示(&V) > チャート(&C)", "command", "未来へスクロール(&F)\tCtrl + →", 32812, "Ctrl+Right"},
    {"表示(&V) > チャート(&C)", "command", "過去へスクロール(&P)\tCtrl + ←", 32813, "Ctrl+Left"},
    {"表示(&V) > チャート(&C)", "command", "表示日時を指定(&D)...", 32814, ""},
    {"表示(&V) > チャート(&C)", "separator", "", 0, ""},
    {"表示(&V) > チャート(&C)", "command", "カラム数を増やす(&A)", 32809, ""},
    {"表示(&V) > チャート(&C)", "command", "カラム数を減らす(&R)", 32810, ""},
    {"表示(&V)", "submenu", "フィルタ(&F)", 0, ""},
    {"表示(&V) > フィルタ(&F)", "command", "フィルタ有効(&O)", 32842, ""},
    {"表示(&V) > フィルタ(&F)", "separator", "", 0, ""},
    {"表示(&V) > フィルタ(&F)", "command", "未完のみを抽出(&C)", 32843, ""},
    {"表示(&V) > フィルタ(&F)", "command", "作業中のみを抽出(&W)", 32844, ""},
    {"表示(&V) > フィルタ(&F)", "command", "未作業を抽出(&N)", 32845, ""},
    {"表示(&V) > フィルタ(&F)", "separator", "", 0, ""},
    {"表示(&V) > フィルタ(&F)", "command", "期限超過を抽出(&D)", 32846, ""},
    {"表示(&V) > フィルタ(&F)", "command", "本日期限を抽出(&T)", 32847, ""},
    {"表示(&V) > フィルタ(&F)", "separator", "", 0, ""},
    {"表示(&V) > フィルタ(&F)", "command", "詳細設定(&X)...", 32848, ""},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "command", "次のペインへ(&N)\tTAB", 32790, "Tab"},
    {"表示(&V)", "command", "前のペインへ(&P)\tShift+TAB", 32791, "Shift+Tab"},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "submenu", "日時表示設定(&D)", 0, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "全てのアイテムに設定を適用する(&A)", 32801, ""},
    {"表示(&V) > 日時表示設定(&D)", "separator", "", 0, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "登録日時(&E)", 32802, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "最終アクセス日時(&R)", 32803, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "更新日時(&U)", 32804, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "開始日時(&S)", 32805, ""},
    {"表示(&V) > 日時表示設定(&D)", "command", "期限日時(&L)", 32806, ""},
    {"表示(&V)", "submenu", "参照先／メモ表示設定(&O)", 0, ""},
    {"表示(&V) > 参照先／メモ表示設定(&O)", "command", "参照先表示(&R)", 32873, ""},
    {"表示(&V) > 参照先／メモ表示設定(&O)", "command", "メモ表示(&M)", 32874, ""},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "command", "最新状態に更新(&R)\tF5", 32784, "F5"},
    {"表示(&V)", "command", "選択中アイテム配下を更新(&X)\tCtrl+F5", 32884, ""},
    {"表示(&V)", "command", "選択中アイテムのみ更新(&Y)\tCtrl+Shift+F5", 32885, ""},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "submenu", "ソート(&S)", 0, ""},
    {"表示(&V) > ソート(&S)", "command", "ソート(&S)", 32886, ""},
    {"表示(&V) > ソート(&S)", "command", "昇順にソート(&U)", 32887, ""},
    {"表示(&V) > ソート(&S)", "command", "降順にソート(&D)", 32888, ""},
    {"表示(&V)", "command", "ソート結果を固定化する(&F)", 32889, ""},
    {"表示(&V)", "separator", "", 0, ""},
    {"表示(&V)", "command", "ツールバー", 59392, ""},
    {"表示(&V)", "command", "ステータスバー", 59393, ""},
    {"", "submenu", "Web(&W)", 0, ""},
    {"Web(&W)", "command", "戻る(&B)", 32795, ""},
    {"Web(&W)", "command", "進む(&F)", 32796, ""},
    {"Web(&W)", "separator", "", 0, ""},
    {"Web(&W)", "submenu", "タブ(&T)", 0, ""},
    {"Web(&W) > タブ(&T)", "command", "追加(&A)", 32858, ""},
    {"Web(&W) > タブ(&T)", "command", "削除(&D)", 32859, ""},
    {"Web(&W) > タブ(&T)", "separator", "", 0, ""},
    {"Web(&W) > タブ(&T)", "command", "次(&N)", 32860, ""},
    {"Web(&W) > タブ(&T)", "command", "前(&P)", 32861, ""},
    {"Web(&W)", "separator", "", 0, ""},
    {"Web(&W)", "command", "停止(&S)", 32852, ""},
    {"Web(&W)", "command", "更新(&R)", 32853, ""},
    {"Web(&W)", "command", "完全に更新(&X)", 32854, ""},
    {"Web(&W)", "separator", "", 0, ""},
    {"Web(&W)", "command", "表示中のページをツリーに追加(&&A)", 32856, ""},
    {"Web(&W)", "command", "表示中ページのURLを取得(&U)", 32857, ""},
    {"Web(&W)", "separator", "", 0, ""},
    {"Web(&W)", "command", "RSS/XMLを抽出(&Z)", 32872, ""},
    {"Web(&W)", "command", "HTMLソースをダウンロード(&H)", 32869, ""},
    {"Web(&W)", "command", "リンク解析(&L)", 32870, ""},
    {"Web(&W)", "command", "キーワード検索(&K)", 32871, ""},
    {"Web(&W)", "separator", "", 0, ""},
    {"Web(&W)", "command", "すべてのフィードを更新(&E)\tCtrl+R", 32892, "Ctrl+R"},
    {"", "submenu", "設定(&S)", 0, ""},
    {"設定(&S)", "command", "開いているファイルのショートカットをデスクトップに生成(&&S)", 32875, ""},
    {"設定(&S)", "separator", "", 0, ""},
    {"設定(&S)", "command", "設定(&X)...", 32851, ""},
    {"設定(&S)", "command", "設定の初期化(&I)", 32880, ""},
    {"", "submenu", "ヘルプ(&H)", 0, ""},
    {"ヘルプ(&H)", "command", "Tolvar のバージョン情報(&A)...", 57664, ""},
    };
    // clang-format on
    ExpectMenu(IDR_MAINFRAME, expected);
}

// Pins the accelerator table entry by entry and ties each key to the text of its command in the
// main menu. The stored order matters beyond this test, because KeysOf lists a command's keys in
// that order.
TEST(MenuResourcesTest, MainAcceleratorsAreInStoredOrder) {
    struct Row {
        // In the form AcceleratorKeyText produces: modifiers first, then the key, joined by plus
        // signs without spaces. The menu labels are free text and may be written differently, as
        // in "Ctrl + ←" for Ctrl+Left.
        std::string key;
        // Ids may repeat, one row for each key: 57634, 57635, 57637 and 57643 appear twice.
        UINT id;
        std::string menuText; // empty: a command without a menu entry
    };
    // clang-format off
    const std::vector<Row> expected = {
    {"Ctrl+0", 32797, "定義なし(&N)\tCtrl+0"},
    {"Ctrl+1", 32798, "作業中(&W)\tCtrl+1"},
    {"Ctrl+2", 32799, "完了(&C)\tCtrl+2"},
    {"Ctrl+3", 32800, "停止(&P)\tCtrl+3"},
    {"Ctrl+A", 32773, "TODO追加(&T)\tCtrl+A"},
    {"Ctrl+Alt+A", 32820, "期単位(&A)\tCtrl+Alt+A"},
    {"Ctrl+Shift+A", 32837, "選択中アイテムの次にTODO追加(&N)\tCtrl+Shift+A"},
    {"Ctrl+C", 57634, "コピー(&C)"},
    {"Ctrl+Alt+C", 32823, "世紀単位(&C)\tCtrl+Alt+C"},
    {"Ctrl+D", 32781, "削除(&D)\tCtrl+D"},
    {"Ctrl+Alt+D", 32816, "日単位(&D)\tCtrl+Alt+D"},
    {"Ctrl+F", 32894, "検索(&F)...\tCtrl+F"},
    {"Ctrl+Shift+F", 32777, "フォルダ追加(&F)\tCtrl+Shift+F"},
    {"Ctrl+Alt+H", 32815, "時間単位(&H)\tCtrl+Alt+H"},
    {"Ctrl+Alt+M", 32818, "月単位(&M)\tCtrl+Alt+M"},
    {"Ctrl+N", 57600, "新規作成(&N)\tCtrl+N"},
    {"Ctrl+O", 57601, "開く(&O)...\tCtrl+O"},
    {"Ctrl+P", 57607, "印刷(&P)...\tCtrl+P"},
    {"Ctrl+R", 32892, "すべてのフィードを更新(&E)\tCtrl+R"},
    {"Ctrl+S", 57603, "上書き保存(&S)\tCtrl+S"},
    {"Ctrl+Alt+S", 32819, "四半期単位(&S)\tCtrl+Alt+S"},
    {"Ctrl+Alt+T", 32822, "10年単位(&T)\tCtrl+Alt+T"},
    {"Ctrl+V", 57637, "貼り付け(&P)"},
    {"Alt+Backspace", 57643, "元に戻す(&U)"},
    {"Shift+Delete", 57635, "切り取り(&X)"},
    {"Ctrl+Down", 32788, "次に移動(&N)\tCtrl+↓"},
    {"Ctrl+Shift+Down", 32786, "下の階層に移動(&D)\tCtrl+Shift+↓"},
    {"F11", 32789, "メモ編集表示(&E)\tF11"},
    {"Ctrl+F11", 32792, "Webビューア表示(&W)\tShift+F11"},
    {"F12", 32782, "編集(&E)\tF12"},
    {"Shift+F12", 32827, "日程変更(&S)\tShift+F12"},
    {"F2", 32780, "名称変更\tF2"},
    {"F3", 32895, "次を検索(&N)\tF3"},
    {"Shift+F3", 32896, "前を検索(&V)\tShift+F3"},
    {"F5", 32784, "最新状態に更新(&R)\tF5"},
    {"F6", 57680, ""},
    {"Shift+F6", 57681, ""},
    {"F7", 32807, "ツリービュー表示\tF7"},
    {"F8", 32808, "チャートビュー表示\tF8"},
    {"Ctrl+Insert", 57634, "コピー(&C)"},
    {"Shift+Insert", 57637, "貼り付け(&P)"},
    {"Ctrl+Left", 32813, "過去へスクロール(&P)\tCtrl + ←"},
    {"Ctrl+Right", 32812, "未来へスクロール(&F)\tCtrl + →"},
    {"Tab", 32790, "次のペインへ(&N)\tTAB"},
    {"Shift+Tab", 32791, "前のペインへ(&P)\tShift+TAB"},
    {"Ctrl+Up", 32787, "前に移動(&P)\tCtrl+↑"},
    {"Ctrl+Shift+Up", 32785, "上の階層に移動(&U)\tCtrl+Shift+↑"},
    {"Ctrl+Alt+W", 32817, "週単位(&W)\tCtrl+Alt+W"},
    {"Ctrl+X", 57635, "切り取り(&X)"},
    {"Ctrl+Y", 32897, "やり直し(&R)\tCtrl+Y"},
    {"Ctrl+Alt+Y", 32821, "年単位(&Y)\tCtrl+Alt+Y"},
    {"Ctrl+Shift+Y", 32899, "同期(&Y)\tCtrl+Shift+Y"},
    {"Ctrl+Z", 57643, "元に戻す(&U)"},
    };
    // clang-format on
    const std::vector<CAccelerator>* table = LoadAcceleratorTable(IDR_MAINFRAME);
    // Both checks are fatal because the loop dereferences the table and indexes it by the expected
    // row number.
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), expected.size());
    // Dereferenced without a check, so the main menu must exist for this test to run at all.
    const CMenuResource& menu = *LoadMenuResource(IDR_MAINFRAME);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        const CAccelerator& accelerator = (*table)[i];
        // Key and id are compared separately: a key moved to another command fails on the id,
        // while a reordered table fails on both for the rows that moved.
        EXPECT_EQ(AcceleratorKeyText(accelerator.modifiers, accelerator.key), expected[i].key);
        EXPECT_EQ(accelerator.id, expected[i].id);
        // The search goes by id alone. For 32808, which the menu holds twice, the entry directly
        // under 表示(&V) is expected, so the text is "チャートビュー表示\tF8" and not the "(&C)" variant in
        // the submenu further down.
        const CMenuEntry* entry = FindMenuEntry(menu, accelerator.id);
        // This is the case for F6 and Shift+F6. Their commands must stay out of the menu; adding
        // an entry for 57680 or 57681 means filling in the text above.
        if (expected[i].menuText.empty()) {
            EXPECT_EQ(entry, nullptr);
        } else {
            // Fatal because the next line reads through the pointer. It ends the whole test, so
            // the rows after a missing entry go unchecked in that run.
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->text, expected[i].menuText);
        }
    }
}

// Two bindings of one key would make the key do nothing at all in the
// widgets (an ambiguous shortcut fires neither).
TEST(MenuResourcesTest, NoKeyIsBoundTwiceInATable) {
    // The tables are checked one at a time. The same key may stand in both, since the rule holds
    // only within a table.
    for (UINT id : {IDR_MAINFRAME, AFX_IDR_PREVIEW_ACCEL}) {
        SCOPED_TRACE(id);
        // Starts empty for each table. Modifiers and key count together, so Ctrl+A, Ctrl+Alt+A and
        // Ctrl+Shift+A are three different bindings. The command id is left out on purpose of the
        // rule: binding a key twice to the same command is a duplicate too.
        std::set<std::pair<KeyModifier, Key>> seen;
        for (const CAccelerator& accelerator : *LoadAcceleratorTable(id)) {
            // insert returns false in second when the pair is already in the set, so the failure
            // falls on the later of the two bindings and its message names the key.
            EXPECT_TRUE(seen.insert({accelerator.modifiers, accelerator.key}).second)
                << AcceleratorKeyText(accelerator.modifiers, accelerator.key);
        }
    }
}

// The print preview has its own small table, separate from the main window's, and its three keys
// are bound without modifiers.
TEST(MenuResourcesTest, PrintPreviewAcceleratorsAreTheFrameworkCommands) {
    const std::vector<CAccelerator>* table = LoadAcceleratorTable(AFX_IDR_PREVIEW_ACCEL);
    ASSERT_NE(table, nullptr);
    const std::vector<std::pair<std::string, UINT>> expected = {
        {"PageDown", 58114}, {"PageUp", 58115}, {"Esc", 58112}};
    // An exact count, so a fourth binding fails here even if the first three are right; it also
    // keeps the indexing below within the table.
    ASSERT_EQ(table->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The rendered key text is compared, so a modifier added to one of these keys would show
        // as a prefix such as "Ctrl+".
        EXPECT_EQ(AcceleratorKeyText((*table)[i].modifiers, (*table)[i].key), expected[i].first);
        EXPECT_EQ((*table)[i].id, expected[i].second);
    }
}

// The row menu carries the add commands, the operations, the state changes
// and the moves with the main menu's texts.
TEST(MenuResourcesTest, ItemContextMenuCarriesTheRowCommands) {
    // clang-format off
    ExpectMenu(IDR_ITEM_MENU, {
        {"", "submenu", "item", 0, ""},
        {"item", "command", "TODO追加(&T)\tCtrl+A", 32773, "Ctrl+A"},
        {"item", "command", "リンクファイル追加(&I)", 32775, ""},
        {"item", "command", "リンクディレクトリ追加(&L)", 32776, ""},
        {"item", "command", "HTML追加(&H)...", 32774, ""},
        {"item", "command", "RSS追加(&R)...", 32772, ""},
        {"item", "command", "フォルダ追加(&F)\tCtrl+Shift+F", 32777, "Ctrl+Shift+F"},
        {"item", "submenu", "条件指定を指定してアイテム追加(&X)", 0, ""},
        {"item > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの次にTODO追加(&N)\tCtrl+Shift+A", 32837, "Ctrl+Shift+A"},
        {"item > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの前にTODO追加(&P)", 32838, ""},
        {"item > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの子の最後にTODO追加(&L)", 32839, ""},
        {"item > 条件指定を指定してアイテム追加(&X)", "command", "選択中アイテムの子の最初にTODO追加(&F)", 32840, ""},
        {"item > 条件指定を指定してアイテム追加(&X)", "separator", "", 0, ""},
        {"item > 条件指定を指定してアイテム追加(&X)", "command", "詳細指定(&X)...", 32841, ""},
        {"item", "separator", "", 0, ""},
        {"item", "command", "実行(&X)\tCtrl+X", 32779, ""},
        {"item", "command", "更新(&U)\tF5", 32783, ""},
        {"item", "command", "削除(&D)\tCtrl+D", 32781, "Ctrl+D"},
        {"item", "separator", "", 0, ""},
        {"item", "command", "編集(&E)\tF12", 32782, "F12"},
        {"item", "command", "名称変更\tF2", 32780, "F2"},
        {"item", "command", "日程変更(&S)\tShift+F12", 32827, "Shift+F12"},
        {"item", "separator", "", 0, ""},
        {"item", "submenu", "状態変更(&C)", 0, ""},
        {"item > 状態変更(&C)", "command", "定義なし(&N)\tCtrl+0", 32797, "Ctrl+0"},
        {"item > 状態変更(&C)", "command", "作業中(&W)\tCtrl+1", 32798, "Ctrl+1"},
        {"item > 状態変更(&C)", "command", "完了(&C)\tCtrl+2", 32799, "Ctrl+2"},
        {"item > 状態変更(&C)", "command", "停止(&P)\tCtrl+3", 32800, "Ctrl+3"},
        {"item", "separator", "", 0, ""},
        {"item", "command", "上の階層に移動(&U)\tCtrl+Shift+↑", 32785, "Ctrl+Shift+Up"},
        {"item", "command", "下の階層に移動(&D)\tCtrl+Shift+↓", 32786, "Ctrl+Shift+Down"},
        {"item", "command", "前に移動(&P)\tCtrl+↑", 32787, "Ctrl+Up"},
        {"item", "command", "次に移動(&N)\tCtrl+↓", 32788, "Ctrl+Down"},
    });
    // clang-format on
}

// The whole resource is flattened, so these three rows also state that "trayleft" is the only
// popup in it. The separator at the end of the popup is part of the expected content.
TEST(MenuResourcesTest, TrayMenuFirstPopupIsTrayleft) {
    ExpectMenu(IDR_TRAY_MENU, {
                                  {"", "submenu", "trayleft", 0, ""},
                                  {"trayleft", "command", "バージョン情報(&V)", 32828, ""},
                                  {"trayleft", "separator", "", 0, ""},
                              });
}

// Checks the button size and the button list of the main toolbar, which shares its resource id
// with the main menu and the main accelerator table.
TEST(MenuResourcesTest, ToolBarButtonsAndGapsInOrder) {
    const CToolBarResource* toolBar = LoadToolBarResource(IDR_MAINFRAME);
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->buttonWidth, 16);
    EXPECT_EQ(toolBar->buttonHeight, 15);
    // A 0 stands for a gap between groups, not for a command. The nine entries are therefore seven
    // buttons in groups of three, two and two, and each button's id is also that of a command in
    // the main menu.
    EXPECT_EQ(toolBar->buttons,
              (std::vector<UINT>{57600, 57601, 57603, 0, 32807, 32808, 0, 32795, 32796}));
}

// An entry stores name and key label as one text with a tab between them; this checks both halves
// as Name() and KeyLabel() return them.
TEST(MenuResourcesTest, EntrySplitsIntoNameAndKeyLabel) {
    const CMenuResource& menu = *LoadMenuResource(IDR_MAINFRAME);
    const struct {
        UINT id;
        // The part before the tab, with the mnemonic mark and the trailing dots kept:
        // "名前を付けて保存(&A)..." comes back unchanged.
        std::string name;
        // The part after the tab, exactly as written. "Ctrl + →" keeps its spaces and its arrow
        // and is not turned into the "Ctrl+Right" that AcceleratorKeyText gives. A text without a
        // tab, such as that of 57604, has an empty label.
        std::string keyLabel;
    } cases[] = {
        {32792, "Webビューア表示(&W)", "Shift+F11"},
        {32812, "未来へスクロール(&F)", "Ctrl + →"},
        {57604, "名前を付けて保存(&A)...", ""},
        {32780, "名称変更", "F2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        const CMenuEntry* entry = FindMenuEntry(menu, row.id);
        // Fatal, since both checks below read through the pointer; the trace above names the id
        // that was not found.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Name(), row.name);
        EXPECT_EQ(entry->KeyLabel(), row.keyLabel);
    }
}

// A lookup that finds nothing answers with a null pointer, for each of the three loaders and for
// the search inside a menu. Callers have to test for it before they dereference the result.
TEST(MenuResourcesTest, UnknownIdsFindNothing) {
    EXPECT_EQ(LoadMenuResource(129), nullptr);
    EXPECT_EQ(LoadAcceleratorTable(158), nullptr);
    EXPECT_EQ(LoadToolBarResource(160), nullptr);
    EXPECT_EQ(FindMenuEntry(*LoadMenuResource(IDR_MAINFRAME), 32778), nullptr)
        << "add separator has no entry";
    // Separators and submenus both carry id 0, so a search that compared ids alone would return
    // the first of them, the "ファイル(&F)" submenu. Asking for 0 must still find nothing.
    EXPECT_EQ(FindMenuEntry(*LoadMenuResource(IDR_MAINFRAME), 0), nullptr)
        << "separators are not commands";
}
