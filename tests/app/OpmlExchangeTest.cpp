// Feed subscriptions in and out as OPML: what the export writes for a tree,
// what the import makes of a file and where it puts it, and that a file it
// cannot use changes nothing.
#include "OpmlExchange.h"

#include "CDataArray.h"
#include "CFileException.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CommandIds.h"
#include "DocumentItemRows.h"
#include "ItemOutline.h"
#include "ManyScriptTexts.h"
#include "Messages.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
// The initialiser runs before main, so the environment is registered by the time the tests start.
// googletest takes ownership of the object and deletes it, so nothing here may. The pointer exists
// just to give the call a place to run.
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

// Attached to the document as a view, it notes the hint of each update in order and ignores the
// sender and the object. Tests compare the whole vector, so an extra, a repeated or a reordered
// update fails them too.
class CRecordingView final : public IDocumentView {
public:
    std::vector<int> hints;
    void OnUpdate(IDocumentView*, int hint, CObject*) override { hints.push_back(hint); }
    void OnReleaseItems() override {}
};

// Members are destroyed in reverse order, so the document goes first, while the view, the scripted
// dialogs and the temporary folder still exist. TearDown detaches the view before that. Keep the
// document last when adding members.
class OpmlExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        doc.SetModulePath("/opt/tolvar/tolvar2");
        doc.OnNewDocument();
        // Attached after OnNewDocument, so an update sent while the document is set up does not
        // land in the hints. Build must stay silent as well: the tests compare the hints after it
        // without clearing them.
        doc.AddView(&view);
    }
    void TearDown() override { doc.RemoveView(&view); }

    // The last field of a row is the position of its parent in the same list, -1 for the top
    // level. A parent therefore stands before its children.
    void Build(const std::vector<CItemRow>& rows) { AddItemRows(doc, rows); }

    // The tree as one line: siblings parted by commas, children in brackets after their parent,
    // and a feed's address after an equals sign. "A,B[C]" is A, then B with C inside it.
    std::string Outline() const { return COutline(*doc.GetItems()).Text(); }
    // The rows give the trash an empty name, yet the outline shows it under this one.
    std::string Trash() const { return "ゴミ箱"; }

    // Imports `opml` (UTF-8 text) through a file, as the command does.
    bool Import(const std::string& opml) {
        // WriteFile returns the path it wrote. The name is the same for each call, so a later
        // import replaces the earlier bytes, and error texts can be predicted from
        // dir.File("list.opml").
        return doc.ImportOpml(dir.WriteFile("list.opml", opml));
    }

    CTempDir dir;
    CScriptedUIServices ui;
    CRecordingView view;
    CMirelDoc doc;
};

std::string Opml(const std::string& version, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"" + version +
           "\"><head><title>t</title></head><body>" + body + "</body></opml>\n";
}
} // namespace

TEST_F(OpmlExchangeTest, ExportNestsFeedsInTheirFoldersAndBooksAndLeavesTheRestOut) {
    using T = CItemBase::Type;
    // Row 6 lies under a task, and tasks are not written, so the feed moves up to the nearest
    // folder that is, News. Folders 3 and 9 have no feed below them and vanish, as does feed 7 for
    // want of an address. The trash takes its whole subtree along, including feed 13 two levels
    // down. Feed 8 needs no folder and is written directly in the body.
    Build({
        {T::kBook, "Book", "", -1},                         // 0
        {T::kFolder, "News", "", 0},                        // 1
        {T::kRss, "Daily", "http://a.example/rss", 1},      // 2
        {T::kFolder, "Only tasks", "", 1},                  // 3
        {T::kTodo, "Task", "", 3},                          // 4
        {T::kTodo, "Reading", "", 1},                       // 5
        {T::kRss, "Under a task", "http://b.example/", 5},  // 6
        {T::kRss, "No address", "", 1},                     // 7
        {T::kRss, "Top", "http://c.example/feed", -1},      // 8
        {T::kFolder, "Empty", "", -1},                      // 9
        {T::kTrash, "", "", -1},                            // 10
        {T::kRss, "Deleted", "http://d.example/", 10},      // 11
        {T::kFolder, "Deleted folder", "", 10},             // 12
        {T::kRss, "Deep deleted", "http://e.example/", 12}, // 13
    });
    // The title is the last part of the path: "/home/user/予定.tdt" gives "予定.tdt".
    doc.SetPathName("/home/user/予定.tdt");
    EXPECT_EQ(
        doc.GetOpmlText(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<opml version=\"2.0\">\n"
        "  <head>\n"
        "    <title>予定.tdt</title>\n"
        "  </head>\n"
        "  <body>\n"
        "    <outline text=\"Book\">\n"
        "      <outline text=\"News\">\n"
        "        <outline type=\"rss\" text=\"Daily\" title=\"Daily\" "
        "xmlUrl=\"http://a.example/rss\"/>\n"
        "        <outline type=\"rss\" text=\"Under a task\" title=\"Under a task\" "
        "xmlUrl=\"http://b.example/\"/>\n"
        "      </outline>\n"
        "    </outline>\n"
        "    <outline type=\"rss\" text=\"Top\" title=\"Top\" xmlUrl=\"http://c.example/feed\"/>\n"
        "  </body>\n"
        "</opml>\n");
    // One hint and no more: the export reads the tree but does not alter it, so no rebuild
    // follows.
    EXPECT_EQ(view.hints, std::vector<int>{HINT_STORE_ROWS}) << "the rows are written back first";
}

TEST_F(OpmlExchangeTest, SpecialCharactersAreEscapedOnTheWayOutAndComeBackWhole) {
    // readName is separate from itemName because some characters do not survive the trip. The
    // address has no such field: it is expected back exactly as it was set.
    struct Row {
        const char* name;
        std::string itemName;
        std::string address;
        std::string writtenName;
        std::string writtenAddress;
        std::string readName; // after the import
    };
    // An XML parser turns a literal line break or tab in an attribute into a space, so these go
    // out as character references. Reading then replaces each one by a space: "two\r\nlines" has
    // two such characters and comes back with two spaces. U+0007 is not allowed in XML 1.0 even as
    // a reference, so it is dropped on writing. The apostrophe stays bare because the attributes
    // stand in double quotes.
    const Row rows[] = {
        {"ampersand", "Tom & Jerry", "http://x.example/?a=1&b=2", "Tom &amp; Jerry",
         "http://x.example/?a=1&amp;b=2", "Tom & Jerry"},
        {"angle brackets", "<b>bold</b>", "http://x.example/<p>", "&lt;b&gt;bold&lt;/b&gt;",
         "http://x.example/&lt;p&gt;", "<b>bold</b>"},
        {"quotes", "say \"hi\" 'now'", "http://x.example/\"q\"", "say &quot;hi&quot; 'now'",
         "http://x.example/&quot;q&quot;", "say \"hi\" 'now'"},
        {"line breaks become one line", "two\r\nlines\tand tab", "http://x.example/",
         "two&#13;&#10;lines&#9;and tab", "http://x.example/", "two  lines and tab"},
        {"control characters have no XML form", std::string("bell\x07") + "end",
         "http://x.example/", "bellend", "http://x.example/", "bellend"},
        {"Japanese", "技術ニュース（速報）", "http://x.example/日本",
         "技術ニュース（速報）", "http://x.example/日本", "技術ニュース（速報）"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDataArray items;
        CItemBase* feed = items.CreateItem(CItemBase::kRss);
        feed->SetName(row.itemName);
        feed->SetReference(row.address);
        // Called on a bare item array, without a document, so the title is passed in. It must be
        // escaped like the names.
        const std::string opml = WriteOpml(items, "a & b");
        EXPECT_NE(opml.find("<title>a &amp; b</title>"), std::string::npos);
        // A feed's name is written twice, as text and as title, and both copies must be escaped
        // alike.
        const std::string expected = "<outline type=\"rss\" text=\"" + row.writtenName +
                                     "\" title=\"" + row.writtenName + "\" xmlUrl=\"" +
                                     row.writtenAddress + "\"/>";
        EXPECT_NE(opml.find(expected), std::string::npos) << opml;

        COpmlError error;
        std::optional<std::vector<COpmlOutline>> read = ReadOpml(opml, error);
        // An ASSERT, since the lines below dereference the result. It ends the whole test, so the
        // rows after a failing one are not tried.
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ((*read)[0].name, row.readName);
        EXPECT_EQ((*read)[0].address, row.address);
    }
}

TEST_F(OpmlExchangeTest, ImportAddsFoldersAndFeedsInFileOrderBeforeTheTrash) {
    using T = CItemBase::Type;
    // The trash and what lies below it end the list, so the new items go
    // in front of them and their stored parent positions must follow.
    Build({
        {T::kTodo, "A", "", -1},
        {T::kFolder, "B", "", -1},
        {T::kTodo, "C", "", 1},
        {T::kTrash, "", "", -1},
        {T::kTodo, "D", "", 3},
    });
    // Cleared so that the flag found set further down can come from the import alone.
    doc.SetModifiedFlag(false);
    // xmlUrl makes an outline a feed, with or without a type. A feed takes its title before its
    // text, and its address if it has neither; blanks around the address are trimmed. A folder
    // takes its text and ignores its title, and gets a default name if it has no text. "No feeds"
    // and the link yield nothing. Items cannot nest below a feed here: the child of "Loose"
    // becomes its next sibling.
    ASSERT_TRUE(Import(Opml(
        "2.0",
        "<outline text=\"Tech\" title=\"ignored for folders\">"
        "  <outline type=\"rss\" text=\"Text name\" title=\"Title name\" xmlUrl=\" "
        "http://t.example/1 \"/>"
        "  <outline text=\"Inner\"><outline text=\"Text only\" "
        "xmlUrl=\"http://t.example/2\"/></outline>"
        "  <outline text=\"No feeds\"><outline text=\"note\"/></outline>"
        "  <outline xmlUrl=\"http://t.example/3\"/>"
        "</outline>"
        "<outline text=\"link\" type=\"link\" url=\"http://t.example/page\"/>"
        "<outline title=\"Loose\" xmlUrl=\"http://t.example/4\">"
        "  <outline text=\"Kept beside\" xmlUrl=\"http://t.example/5\"/>"
        "</outline>"
        "<outline><outline text=\"Unnamed folder's\" xmlUrl=\"http://t.example/6\"/></outline>")));
    EXPECT_EQ(Outline(),
              "A,B[C],Tech[Title name=http://t.example/1,Inner[Text only=http://t.example/2],"
              "http://t.example/3=http://t.example/3],Loose=http://t.example/4,"
              "Kept beside=http://t.example/5," +
                  std::string("フォルダ") + "[Unnamed folder's=http://t.example/6]," + Trash() + "[D]");
    const CDataArray& items = *doc.GetItems();
    // Five items were there and nine came in, at positions 3 to 11. The trash moves from 3 to 12
    // and D from 4 to 13, so D's stored parent has to change from 3 to 12. Left at 3 it would name
    // "Tech".
    ASSERT_EQ(items.GetCount(), 5 + 9);
    EXPECT_EQ(items.GetItem(3)->GetName(), "Tech") << "the new items stand where the trash was";
    EXPECT_EQ(items.GetItem(12), doc.GetTrash());
    // Parents are stored as positions, so an item whose own index lags behind its place would
    // misdirect its children.
    for (int i = 0; i < items.GetCount(); ++i)
        EXPECT_EQ(items.GetItem(i)->GetIndex(), i);
    // The array holds a folder's contents right behind it, in file order: Tech at 3, its first
    // feed at 4, the inner folder at 5.
    EXPECT_EQ(items.GetItem(4)->GetType(), CItemBase::kRss);
    EXPECT_EQ(items.GetItem(5)->GetType(), CItemBase::kFolder);
    EXPECT_TRUE(doc.IsModified());
    // The order matters: rows still held by a view are stored before the items shift, and the
    // views rebuild afterwards. The rebuild comes once for the whole import, not once per item.
    EXPECT_EQ(view.hints, (std::vector<int>{HINT_STORE_ROWS, HINT_REBUILD_ROWS}));
    EXPECT_TRUE(ui.Messages().empty());

    // What the document saves is what it shows.
    const std::string saved = dir.File("saved.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    // A second document, so the outline below is built purely from what the file holds.
    CMirelDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(saved));
    EXPECT_EQ(COutline(*reread.GetItems()).Text(), Outline());
}

TEST_F(OpmlExchangeTest, ImportGoesAfterTopLevelItemsStoredBehindTheTrash) {
    using T = CItemBase::Type;
    // An item imported singly is appended behind the trash; it is still a
    // top-level row before the trash, so the feeds go after it.
    Build({{T::kTodo, "A", "", -1},
           {T::kTrash, "", "", -1},
           {T::kTodo, "D", "", 1},
           {T::kTodo, "E", "", -1}});
    // The array is A, trash, D, E at 0 to 3. Here the new feed may not go in front of the trash,
    // as it did in the test before, because it would then come ahead of E.
    ASSERT_TRUE(Import(Opml("2.0", "<outline text=\"F\" xmlUrl=\"http://f.example/\"/>")));
    // The outline puts the trash last although E and F are stored behind it.
    EXPECT_EQ(Outline(), "A,E,F=http://f.example/," + Trash() + "[D]");
    EXPECT_EQ(doc.GetItems()->GetItem(4)->GetName(), "F");
}

TEST_F(OpmlExchangeTest, Opml10ListWithoutUrlAttributesImports) {
    // Older readers wrote only text and xmlUrl, and kept categories as
    // plain outlines.
    ASSERT_TRUE(
        Import("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
               "<opml version=\"1.0\">\n"
               "<head><title>mySubscriptions</title><dateCreated>Mon, 01 Jan 2001 00:00:00 "
               "GMT</dateCreated></head>\n"
               "<body>\n"
               "<outline text=\"Caf\xE9\"><outline text=\"Scripting News\" "
               "xmlUrl=\"http://s.example/xml/rss.xml\"/></outline>\n"
               "<outline text=\"Wired\" type=\"rss\" xmlUrl=\"http://w.example/news.xml\"/>\n"
               "</body>\n</opml>\n"));
    EXPECT_EQ(Outline(),
              std::string("Café") +
                  "[Scripting News=http://s.example/xml/rss.xml],Wired=http://w.example/news.xml");
}

TEST_F(OpmlExchangeTest, AReadersExportImportsWithItsCategoriesAndJapaneseNames) {
    // TOLVAR_TEST_DATA has to be a macro holding a string literal, as it is joined to the path by
    // literal concatenation. The list exists on disk already, so Import with its temporary file is
    // bypassed.
    ASSERT_TRUE(doc.ImportOpml(TOLVAR_TEST_DATA "/opml/subscriptions.opml"));
    EXPECT_EQ(Outline(), std::string("ニュース") + "[" + std::string("国内 & 海外") +
                             "=http://news.example.jp/rss?cat=1&lang=ja," + std::string("技術") +
                             "[Tech <Daily>=https://tech.example.com/feed.xml]],日記" +
                             "=http://diary.example.jp/index.rdf");
}

TEST_F(OpmlExchangeTest, AListWithoutFeedsAddsNothingAndLeavesTheDocumentUnmodified) {
    // The import still returns true: the result tells whether the file could be used, not whether
    // anything came in.
    ASSERT_TRUE(Import(Opml(
        "2.0", "<outline text=\"Empty folder\"/><outline text=\"x\" url=\"http://p.example/\"/>")));
    EXPECT_EQ(doc.GetItems()->GetCount(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(OpmlExchangeTest, UnusableFilesAreReportedAndChangeNothing) {
    using T = CItemBase::Type;
    Build({{T::kFolder, "Kept", "", -1},
           {T::kRss, "Old", "http://o.example/", 0},
           {T::kTrash, "", "", -1}});
    doc.SetModifiedFlag(false);
    const std::string before = Outline();
    // The same path Import writes to, as each message begins with it.
    const std::string path = dir.File("list.opml");
    struct Row {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Row rows[] = {
        {"empty file", "", path + " はXMLとして正しくないため読み込めませんでした。(1行目)"},
        {"cut short", Opml("2.0", "<outline text=\"a\" xmlUrl=\"http://a/\"/>").substr(0, 90),
         path + " はXMLとして正しくないため読み込めませんでした。(2行目)"},
        {"unclosed element",
         "<opml version=\"2.0\">\n<body>\n<outline text=\"a\" "
         "xmlUrl=\"http://a/\">\n</body></opml>",
         path + " はXMLとして正しくないため読み込めませんでした。(4行目)"},
        {"bare ampersand", "<opml><body><outline text=\"a&b\" xmlUrl=\"http://a/\"/></body></opml>",
         path + " はXMLとして正しくないため読み込めませんでした。(1行目)"},
        {"a feed, not a list", "<rss version=\"2.0\"><channel><title>x</title></channel></rss>",
         path + " はOPMLファイルではありません。"},
        {"OPML without a body", "<opml version=\"2.0\"><head/></opml>",
         path + " はOPMLファイルではありません。"},
        {"body outside opml",
         "<html><body><outline text=\"a\" xmlUrl=\"http://a/\"/></body></html>",
         path + " はOPMLファイルではありません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Calls and hints pile up across rows, and the checks below count exactly one message and
        // no hint for this row.
        ui.ClearCalls();
        view.hints.clear();
        EXPECT_FALSE(Import(row.bytes));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{row.message});
        ASSERT_EQ(ui.Calls().size(), 1u);
        EXPECT_EQ(ui.Calls()[0].icon, MessageBoxIcon::Exclamation);
        EXPECT_EQ(Outline(), before);
        EXPECT_FALSE(doc.IsModified());
        // Not even the store hint is sent, so the file has to be read and judged before the views
        // are asked for their rows.
        EXPECT_TRUE(view.hints.empty());
    }

    ui.ClearCalls();
    const std::string missing = dir.File("missing.opml");
    // A file that cannot be opened is reported with the file exception's own text, not as bad XML.
    EXPECT_FALSE(doc.ImportOpml(missing));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{CFileException::MessageFor(
                                 CFileException::Cause::fileNotFound, missing)});
    EXPECT_EQ(Outline(), before);
}

TEST_F(OpmlExchangeTest, NothingOutsideTheFileIsRead) {
    // Every way a document can name another file. Had one been read, its
    // LEAKED would be a name. Unread, the entities it declares stay unknown
    // and stand for nothing; an external entity named in an attribute is
    // not XML at all.
    dir.WriteFile("secret.txt", "LEAKED");
    // Each declaration file defines its own entity name, so a row's result shows which of them was
    // read.
    dir.WriteFile("defs.dtd", "<!ENTITY fromdtd \"LEAKED\">");
    dir.WriteFile("param.ent", "<!ENTITY fromparam \"LEAKED\">");
    const std::string base = "file://" + dir.Path().string() + "/";
    const std::string refused = dir.File("list.opml") +
                                " はXMLとして正しくないため読み込めませんでした。";
    struct Row {
        const char* name;
        std::string declarations; // the internal subset
        std::string text;         // of the one outline
        std::string outline;      // empty: refused
        std::string message;
    };
    const Row rows[] = {
        {"entity declared in the external DTD", "", "[&fromdtd;]", "[]=http://a.example/", ""},
        {"external parameter entity", "<!ENTITY % param SYSTEM \"" + base + "param.ent\"> %param;",
         "[&fromparam;]", "[]=http://a.example/", ""},
        {"external general entity", "<!ENTITY secret SYSTEM \"" + base + "secret.txt\">",
         "[&secret;]", "", refused + "(3行目)"},
        {"internal entity beside an external DTD", "<!ENTITY inner \"inside\">", "[&inner;]",
         "[inside]=http://a.example/", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        // Starts each row with an empty tree; otherwise the feed of the row before would still be
        // in the outline.
        doc.OnNewDocument();
        const bool imported =
            Import("<?xml version=\"1.0\"?>\n<!DOCTYPE opml SYSTEM \"" + base + "defs.dtd\" [" +
                   row.declarations + "]>\n<opml version=\"2.0\"><body><outline text=\"" +
                   row.text + "\" xmlUrl=\"http://a.example/\"/></body></opml>\n");
        // An empty outline field means refusal. It also fits the next check, since a refused
        // import leaves the new document empty.
        EXPECT_EQ(imported, !row.outline.empty());
        EXPECT_EQ(Outline(), row.outline);
        EXPECT_EQ(ui.Messages(), row.message.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{row.message});
    }
}

TEST_F(OpmlExchangeTest, ExportThenImportGivesTheSameTree) {
    using T = CItemBase::Type;
    Build({
        {T::kFolder, "ニュース", "", -1},
        {T::kRss, "国内", "http://n.example/jp?x=1&y=2", 0},
        {T::kFolder, "技術", "", 0},
        {T::kRss, "Tech <daily>", "http://t.example/\"feed\"", 2},
        {T::kBook, "Book", "", -1},
        {T::kRss, "Blog", "http://b.example/", 4},
        {T::kRss, "Top", "http://top.example/", -1},
        {T::kTrash, "", "", -1},
    });
    const std::string opml = doc.GetOpmlText();

    CMirelDoc other;
    other.OnNewDocument();
    // The target has a trash of its own, so the import must place the tree in front of it.
    other.CreateItem(CItemBase::kTrash);
    ASSERT_TRUE(other.ImportOpml(dir.WriteFile("round.opml", opml)));
    // The book comes back as a folder: a book stands for a document.
    EXPECT_EQ(COutline(*other.GetItems()).Text(),
              std::string("ニュース") + "[" + std::string("国内") + "=http://n.example/jp?x=1&y=2," +
                  std::string("技術") +
                  "[Tech "
                  "<daily>=http://t.example/\"feed\"]],Book[Blog=http://b.example/],Top=http://"
                  "top.example/," +
                  Trash());
    // Whole texts can be compared because neither document was given a path, so their titles
    // agree. The book that is now a folder makes no difference, as both are written as a plain
    // outline.
    EXPECT_EQ(other.GetOpmlText(), opml) << "a second round changes nothing";
}

TEST_F(OpmlExchangeTest, NamesAndAddressesInAnyScriptGoOutAndComeBackWhole) {
    // The first four bytes are a single character beyond U+FFFF, which needs two units in UTF-16,
    // so a conversion that handles one unit at a time would damage it.
    ASSERT_TRUE(Import(
        Opml("2.0",
             "<outline text=\"\xF0\x9F\x98\x80 \xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9\" "
             "xmlUrl=\"http://e.example/\"/>")));
    EXPECT_EQ(Outline(), "😀 ニュース=http://e.example/");

    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        const std::string saved = dir.File("round.tdt");
        CMirelDoc source;
        source.OnNewDocument();
        source.SetPathName(saved); // the head's title
        // The script goes into the address as it is, without percent-encoding, and is expected
        // back the same way.
        const std::string address = std::string("http://x.example/") + row.text;
        AddItemRows(source, {{CItemBase::kFolder, row.text, "", -1},
                             {CItemBase::kRss, row.text, address, 0},
                             {CItemBase::kTrash, "", "", -1}});
        const std::string opml = source.GetOpmlText();
        // Matches the folder and not the feed, whose outline begins with its type. The text is
        // looked for unescaped, so an entry in the table with &, <, > or a double quote would fail
        // here.
        EXPECT_NE(opml.find(std::string("<outline text=\"") + row.text + "\">"), std::string::npos)
            << opml;

        // Imported, saved and read again: the same names and address.
        CMirelDoc imported;
        imported.OnNewDocument();
        imported.CreateItem(CItemBase::kTrash);
        ASSERT_TRUE(imported.ImportOpml(dir.WriteFile("round.opml", opml)));
        ASSERT_TRUE(imported.OnSaveDocument(saved));
        CMirelDoc reread;
        ASSERT_TRUE(reread.OnOpenDocument(saved));
        EXPECT_EQ(COutline(*reread.GetItems()).Text(),
                  std::string(row.text) + "[" + row.text + "=" + address + "]," + Trash());
        // Both titles come from the same path, "round.tdt", as one document was given it and the
        // other was opened from it. With different names the heads would differ and this
        // comparison would fail.
        EXPECT_EQ(reread.GetOpmlText(), opml);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(OpmlExchangeTest, FileCommandsAskForTheFileAndDoNothingWhenCancelled) {
    using T = CItemBase::Type;
    Build({{T::kRss, "Feed", "http://f.example/", -1}, {T::kTrash, "", "", -1}});
    doc.SetPathName("/home/user/docs/plan.tdt");
    doc.SetModifiedFlag(false);

    const std::string exported = dir.File("out.opml");
    // Queued answers are used up by the dialogs that follow, so each one is queued just before its
    // command.
    ui.QueueSaveFile(exported);
    ASSERT_TRUE(doc.OnCmdMsg(ID_OPML_EXPORT, nullptr));
    EXPECT_EQ(ReadWholeFile(exported), doc.GetOpmlText());

    ui.QueueOpenFile(exported);
    ASSERT_TRUE(doc.OnCmdMsg(ID_OPML_IMPORT, nullptr));
    // Feeds are not matched by address: importing the document's own export adds a second copy.
    EXPECT_EQ(Outline(), "Feed=http://f.example/,Feed=http://f.example/," + Trash());
    EXPECT_TRUE(doc.IsModified());

    // Cancelled dialogs: nothing read, nothing written.
    doc.SetModifiedFlag(false);
    // Both queued answers are spent, so this dialog counts as cancelled. The command still returns
    // true, which means handled, not done.
    ASSERT_TRUE(doc.OnCmdMsg(ID_OPML_IMPORT, nullptr));
    // The file was written when the tree had one feed, and now it has two. An export that wrote
    // despite the cancel would therefore change these bytes.
    const std::string written = ReadWholeFile(exported);
    ASSERT_TRUE(doc.OnCmdMsg(ID_OPML_EXPORT, nullptr));
    EXPECT_EQ(Outline(), "Feed=http://f.example/,Feed=http://f.example/," + Trash());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadWholeFile(exported), written);

    const auto opens = ui.CallsOf(CScriptedUIServices::Kind::OpenFile);
    const auto saves = ui.CallsOf(CScriptedUIServices::Kind::SaveFile);
    // Two of each: one answered and one cancelled. A cancelled command still has to ask.
    ASSERT_EQ(opens.size(), 2u);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(opens[0].text, "/home/user/docs/") << "dialogs start in the document's folder";
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(OpmlExchangeTest, FailedExportReportsTheCauseAndLeavesNoFile) {
    // The folders in between do not exist, and the export must not create them: the temporary
    // folder is still empty at the end.
    const std::string nowhere = dir.File("no/such/list.opml");
    EXPECT_FALSE(doc.ExportOpml(nowhere));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{CFileException::MessageFor(
                                 CFileException::Cause::badPath, nowhere)});
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The calendar export goes the same way out as the OPML export.
TEST_F(OpmlExchangeTest, CalendarExportWritesTheTodosToTheChosenFile) {
    using T = CItemBase::Type;
    Build({{T::kTodo, "Task", "", -1}, {T::kTrash, "", "", -1}});
    // Cleared so that the check at the end shows that exporting does not mark the document as
    // modified.
    doc.SetModifiedFlag(false);
    const std::string exported = dir.File("todos.ics");
    ui.QueueSaveFile(exported);
    ASSERT_TRUE(doc.OnCmdMsg(ID_ICAL_EXPORT, nullptr));
    const std::string written = ReadWholeFile(exported);
    EXPECT_EQ(written, doc.GetICalendarText());
    // iCalendar lines end in CR LF, so the file has to be written and read back without any line
    // break conversion.
    EXPECT_NE(written.find("SUMMARY:Task\r\n"), std::string::npos);
    const auto saves = ui.CallsOf(CScriptedUIServices::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(ui.Messages().empty());
}
