// The settings dialog's sync page on real widgets, with the password in a
// real secret service: what OK keeps and where, what it refuses, and that
// Cancel keeps nothing.
#include "CSettingsDlg.h"

#include "CIniCalendarSync.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CSecretServiceDaemon.h"
#include "CSecretStore.h"
#include "CSettingsSyncPage.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

namespace {
using namespace std::chrono_literals;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::optional<std::string> Kept(const std::string& url, const std::string& user) {
    return CSecretServiceDaemon::Shared().LookUp(
        {QStringLiteral("server"), Text(CSecretStore::ServiceName(url)), QStringLiteral("user"),
         Text(user)});
}

class SyncSettingsPageTest : public ::testing::Test {
protected:
    std::unique_ptr<CSettingsDlg> Open() {
        auto dialog = std::make_unique<CSettingsDlg>();
        ShowForInput(*dialog);
        return dialog;
    }
    // The sync tab, clicked as the user does.
    CSettingsSyncPage* SyncPage(CSettingsDlg& dialog) {
        QTabBar* tabs = dialog.Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(CSettingsDlg::kSyncPage).center());
        return qobject_cast<CSettingsSyncPage*>(dialog.CurrentPage());
    }
    static void Type(QLineEdit* field, const std::string& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        TypeText(field, Text(text));
    }
    void Fill(CSettingsSyncPage& page, const std::string& url, const std::string& user,
              const std::string& password) {
        Type(page.UrlEdit(), url);
        Type(page.UserEdit(), user);
        Type(page.PasswordEdit(), password);
    }
    [[nodiscard]] std::string File() const { return ReadWholeFile(m_path); }

    // An address of this test's own: the secret service lives as long as
    // the test program.
    const std::string m_url = "https://dav.example.org/" +
                              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                              "/";
    CTempDir m_dir;
    std::string m_path = m_dir.File("tolvar2.ini");
    CScopedIniPath m_ini{m_path};
    CScriptedUIServices m_ui;
};

TEST_F(SyncSettingsPageTest, OkKeepsTheValuesInTheFileAndThePasswordOnlyInTheSecretStore) {
    const std::string password = "pass秘密 wörd&<";
    {
        auto dialog = Open();
        CSettingsSyncPage* page = SyncPage(*dialog);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(page->IntervalBox()->isEnabled()) << "no interval without the automatic sync";
        Fill(*page, "  " + m_url + " ", "花子", password);
        Type(page->FolderEdit(), "仕事 / 案件A");
        QTest::mouseClick(page->AutoSyncBox(), Qt::LeftButton);
        EXPECT_TRUE(page->IntervalBox()->isEnabled());
        page->IntervalBox()->setValue(45);
        EXPECT_EQ(File().find("CalendarSync"), std::string::npos) << "nothing is stored before OK";
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->SyncSettingsStored());
    }
    const CIniCalendarSync::CValues stored = CIniCalendarSync().Read();
    EXPECT_EQ(stored, (CIniCalendarSync::CValues{m_url, "花子", "仕事 / 案件A", true, 45}));
    EXPECT_EQ(Kept(m_url, "花子"), password);
    // Not a byte of it in the file, in either of the encodings it may hold.
    const std::string bytes = File();
    for (const std::string& part : {password, std::string("pass"), std::string("秘密"),
                                    std::string("\x94\xe9\x96\xa7")})
        EXPECT_EQ(bytes.find(part), std::string::npos) << part;

    auto dialog = Open();
    CSettingsSyncPage* page = SyncPage(*dialog);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->UrlEdit()->text(), Text(m_url));
    EXPECT_EQ(page->UserEdit()->text(), Text("花子"));
    EXPECT_TRUE(page->PasswordEdit()->text().isEmpty()) << "the stored password is never shown";
    EXPECT_EQ(page->FolderEdit()->text(), Text("仕事 / 案件A"));
    EXPECT_TRUE(page->AutoSyncBox()->isChecked());
    EXPECT_EQ(page->IntervalBox()->value(), 45);
    EXPECT_TRUE(page->IntervalBox()->isEnabled());
}

TEST_F(SyncSettingsPageTest, OkRefusesAnAddressThePasswordMustNotGoToAndStoresNothing) {
    const struct {
        const char* name;
        std::string url;
        const char* says; // empty: accepted
    } rows[] = {
        {"plain http to another host", "http://dav.example.org/cal/", "暗号化されずに"},
        {"plain http to a name that only starts like loopback", "http://localhost.example.org/",
         "暗号化されずに"},
        {"plain http in capitals", "HTTP://dav.example.org/", "暗号化されずに"},
        {"not a web address", "ftp://dav.example.org/", "正しくありません"},
        {"no address at all", "dav.example.org", "正しくありません"},
        {"the password in the address", "https://alice:pw@dav.example.org/", "含めないでください"},
        {"longer than the file keeps", "https://dav.example.org/" + std::string(300, 'x'), "長すぎます"},
        {"https", m_url + "https/", ""},
        {"plain http to the loopback address", "http://127.0.0.1:5232/" + m_url.substr(24), ""},
        {"plain http to localhost", "http://localhost:5232/" + m_url.substr(24), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(m_path);
        m_ui.ClearCalls();
        auto dialog = Open();
        CSettingsSyncPage* page = SyncPage(*dialog);
        ASSERT_NE(page, nullptr);
        Fill(*page, row.url, "alice", "pw of " + std::string(row.name));
        // Elsewhere when OK is pressed: the refusal brings the page back.
        dialog->Tabs()->setCurrentIndex(CSettingsDlg::kGeneralPage);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        if (!*row.says) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_TRUE(m_ui.Messages().empty());
            EXPECT_EQ(CIniCalendarSync().Read().url, row.url);
            EXPECT_EQ(Kept(row.url, "alice"), "pw of " + std::string(row.name));
            continue;
        }
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for the address to be mended";
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_NE(m_ui.Messages()[0].find(row.says), std::string::npos) << m_ui.Messages()[0];
        ASSERT_EQ(dialog->CurrentPageIndex(), CSettingsDlg::kSyncPage);
        page = qobject_cast<CSettingsSyncPage*>(dialog->CurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->UrlEdit()->hasFocus());
        EXPECT_EQ(page->UrlEdit()->text(), Text(row.url)) << "what was typed stays";
        EXPECT_EQ(File().find("CalendarSync"), std::string::npos);
        EXPECT_EQ(Kept(row.url, "alice"), std::nullopt);
    }
}

TEST_F(SyncSettingsPageTest, TypedValuesOutliveATabSwitchAndCancelKeepsNone) {
    auto dialog = Open();
    CSettingsSyncPage* page = SyncPage(*dialog);
    ASSERT_NE(page, nullptr);
    Fill(*page, m_url, "alice", "secret");
    Type(page->FolderEdit(), "仕事");
    dialog->Tabs()->setCurrentIndex(CSettingsDlg::kMemoPage);
    page = SyncPage(*dialog);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->UrlEdit()->text(), Text(m_url));
    EXPECT_EQ(page->UserEdit()->text(), QStringLiteral("alice"));
    EXPECT_EQ(page->PasswordEdit()->text(), QStringLiteral("secret"));
    EXPECT_EQ(page->FolderEdit()->text(), Text("仕事"));

    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->SyncSettingsStored());
    EXPECT_EQ(File().find("CalendarSync"), std::string::npos);
    EXPECT_EQ(Kept(m_url, "alice"), std::nullopt);
}

TEST_F(SyncSettingsPageTest, OkWithoutVisitingThePageLeavesTheSyncSettingsAlone) {
    auto dialog = Open();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->SyncSettingsStored());
    EXPECT_EQ(File().find("CalendarSync"), std::string::npos);
}

TEST_F(SyncSettingsPageTest, ThePasswordFollowsARenamedAccountAndGoesWithTheAddress) {
    const auto store = [this](const std::string& url, const std::string& user,
                              const std::string& password) {
        auto dialog = Open();
        CSettingsSyncPage* page = SyncPage(*dialog);
        ASSERT_NE(page, nullptr);
        Type(page->UrlEdit(), url);
        Type(page->UserEdit(), user);
        if (!password.empty())
            Type(page->PasswordEdit(), password);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << (m_ui.Messages().empty() ? "" : m_ui.Messages()[0]);
    };
    store(m_url, "alice", "first");
    store(m_url, "bob", "");
    EXPECT_EQ(Kept(m_url, "bob"), "first") << "moved with the user name";
    EXPECT_EQ(Kept(m_url, "alice"), std::nullopt);
    store(m_url + "tasks/", "bob", "second");
    EXPECT_EQ(Kept(m_url + "tasks/", "bob"), "second") << "a typed one replaces it";
    EXPECT_EQ(Kept(m_url, "bob"), std::nullopt);
    store("", "bob", "");
    EXPECT_EQ(Kept(m_url + "tasks/", "bob"), std::nullopt) << "no account, no password";
    EXPECT_EQ(CIniCalendarSync().Read().url, "");
}

TEST_F(SyncSettingsPageTest, AStoreThatDoesNotAnswerKeepsTheDialogOpenAndTheFileUntouched) {
    auto dialog = Open();
    dialog->SetSecretPatience(300ms);
    CSettingsSyncPage* page = SyncPage(*dialog);
    ASSERT_NE(page, nullptr);
    Fill(*page, m_url, "alice", "secret");
    CSecretServiceDaemon::Shared().Pause(true);
    // Esc while OK waits changes nothing: OK decides.
    bool escaped = false;
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QTimer::singleShot(50ms, dialog.get(), [&] {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        escaped = true;
    });
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    CSecretServiceDaemon::Shared().Pause(false);
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("パスワードを保存できませんでした"), std::string::npos);
    EXPECT_NE(m_ui.Messages()[0].find("応答がありません"), std::string::npos);
    page = qobject_cast<CSettingsSyncPage*>(dialog->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->PasswordEdit()->hasFocus());
    EXPECT_EQ(File().find("CalendarSync"), std::string::npos);
}
} // namespace
