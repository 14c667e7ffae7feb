/*
 * Drives a colour swatch with mouse and keys on a shown dialog and checks its stored colour, its
 * drawn pixels and its change signal. The colour dialog is replaced by scripted answers: a test
 * queues a colour, or nothing for Cancel, makes the gesture and then reads the recorded calls. An
 * answer has to be queued before the gesture that asks for it. The gestures stand in one table, so
 * confirming and cancelling are tried with the same ways of opening.
 */
#include "CColorSwatch.h"

#include "CScriptedUIServices.h"
#include "DialogTestSupport.h"
#include "OkCancelButtons.h"

#include <QDialogButtonBox>

#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>

namespace {
// A swatch on a dialog with a default button, as on the settings page.
class ColorSwatchTest : public ::testing::Test {
protected:
    // The second swatch gives the focus somewhere else to go. It is added last, which lets tests
    // find it as the last child. The minimum size leaves room for the points at which pixels are
    // read.
    ColorSwatchTest() {
        m_pSwatch = new CColorSwatch(QString::fromUtf8("基本色(&1)"), &m_dialog);
        m_pSwatch->setMinimumSize(140, 28);
        auto* other = new CColorSwatch(QString::fromUtf8("土曜日(&A)"), &m_dialog);
        auto* layout = new QVBoxLayout(&m_dialog);
        layout->addWidget(m_pSwatch);
        layout->addWidget(other);
        layout->addWidget(CreateOkCancelButtons(m_dialog).box);
        m_pSwatch->SetColor(kPaleGreen);
        ShowForInput(m_dialog);
    }

    // The colour drawn in the middle of the swatch's left part, clear of the
    // frame and the text.
    [[nodiscard]] QColor ShownColor() const {
        const QImage picture = m_pSwatch->grab().toImage();
        return picture.pixelColor(6, picture.height() / 2);
    }

    static constexpr COLORREF kPaleGreen = RGB(192, 255, 192); // 0x00C0FFC0
    // Red and blue differ here, so a mix-up of COLORREF's byte order would show as (0, 128, 255).
    // Pale green has equal red and blue and could not reveal it.
    static constexpr COLORREF kOrange = RGB(255, 128, 0);      // 0x000080FF

    CScriptedUIServices m_ui;
    QDialog m_dialog;
    // Owned by m_dialog as its parent, so the fixture does not delete it.
    CColorSwatch* m_pSwatch = nullptr;
};

// The name labels failures in loops over the gestures; act does to the swatch what a user would.
struct Gesture {
    const char* name;
    std::function<void(CColorSwatch&)> act;
};

const Gesture kOpeningGestures[] = {
    {"click", [](CColorSwatch& swatch) { QTest::mouseClick(&swatch, Qt::LeftButton); }},
    {"Space", [](CColorSwatch& swatch) { QTest::keyClick(&swatch, Qt::Key_Space); }},
    {"Return", [](CColorSwatch& swatch) { QTest::keyClick(&swatch, Qt::Key_Return); }},
    {"keypad Enter",
     [](CColorSwatch& swatch) { QTest::keyClick(&swatch, Qt::Key_Enter, Qt::KeypadModifier); }},
};
} // namespace

TEST_F(ColorSwatchTest, AConfirmedColourIsShownAndAnnounced) {
    for (const Gesture& gesture : kOpeningGestures) {
        SCOPED_TRACE(gesture.name);
        // The round before left the swatch orange; without the reset the next one would choose the
        // colour already set.
        m_pSwatch->SetColor(kPaleGreen);
        m_pSwatch->setFocus();
        m_ui.ClearCalls();
        m_ui.QueueColor(kOrange);
        // Created after SetColor and before the gesture, so it counts only what the gesture
        // causes.
        QSignalSpy changed(m_pSwatch, &CColorSwatch::ColorChanged);

        gesture.act(*m_pSwatch);

        const auto calls = m_ui.CallsOf(CScriptedUIServices::Kind::Color);
        ASSERT_EQ(calls.size(), 1u);
        // The dialog has to start from the swatch's present colour.
        EXPECT_EQ(calls[0].initialColor, kPaleGreen);
        EXPECT_EQ(m_pSwatch->GetColor(), kOrange);
        EXPECT_EQ(ShownColor(), QColor(255, 128, 0));
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].value<COLORREF>(), kOrange);
        // Enter belongs to the swatch here, not to the dialog's OK button.
        EXPECT_TRUE(m_dialog.isVisible());
    }
}

TEST_F(ColorSwatchTest, CancelKeepsTheColour) {
    for (const Gesture& gesture : kOpeningGestures) {
        SCOPED_TRACE(gesture.name);
        m_pSwatch->setFocus();
        m_ui.ClearCalls();
        // An empty answer stands for Cancel. The colour needs no reset between rounds, as each
        // must leave it pale green.
        m_ui.QueueColor(std::nullopt);
        QSignalSpy changed(m_pSwatch, &CColorSwatch::ColorChanged);

        gesture.act(*m_pSwatch);

        EXPECT_EQ(m_ui.CallsOf(CScriptedUIServices::Kind::Color).size(), 1u);
        EXPECT_EQ(m_pSwatch->GetColor(), kPaleGreen);
        EXPECT_EQ(ShownColor(), QColor(192, 255, 192));
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_TRUE(m_dialog.isVisible());
    }
}

TEST_F(ColorSwatchTest, OnlyALeftClickThatEndsOnTheSwatchOpensTheDialog) {
    QTest::mouseClick(m_pSwatch, Qt::RightButton);
    QTest::mousePress(m_pSwatch, Qt::LeftButton);
    // The point (-5, -5) lies above and left of the swatch, so the press began on it but the
    // release did not end there.
    QTest::mouseRelease(m_pSwatch, Qt::LeftButton, {}, QPoint(-5, -5));
    // Setting the colour from outside is no choice of the user's.
    QSignalSpy changed(m_pSwatch, &CColorSwatch::ColorChanged);
    m_pSwatch->SetColor(kOrange);

    EXPECT_TRUE(m_ui.CallsOf(CScriptedUIServices::Kind::Color).empty());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(ColorSwatchTest, TextIsBlackWhateverThePalette) {
    // A dark desktop theme: light text on dark windows.
    QPalette dark = m_dialog.palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    m_dialog.setPalette(dark);
    // Yellow has no blue, and neither has black or any blend of the two. Blue in the picture can
    // therefore only come from light text.
    m_pSwatch->SetColor(RGB(255, 255, 0));
    // No focus frame in the picture either.
    m_dialog.findChildren<CColorSwatch*>().last()->setFocus();

    EXPECT_EQ(m_pSwatch->GetTextColor(), RGB(0, 0, 0));
    const QImage picture = m_pSwatch->grab().toImage();
    int darkPixels = 0;
    int lightPixels = 0;
    // Inside the frame: only yellow, black text and what lies between.
    for (int y = 3; y < picture.height() - 3; ++y) {
        for (int x = 3; x < picture.width() - 3; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Yellow has red and green at 255, so only pixels close to black pass, including the
            // darker edges of smoothed letters.
            if (pixel.red() < 64 && pixel.green() < 64)
                ++darkPixels;
            if (pixel.blue() > 128)
                ++lightPixels;
        }
    }
    // Shows that text was drawn at all; without it, a swatch with no text would pass the check for
    // light pixels.
    EXPECT_GT(darkPixels, 10);
    EXPECT_EQ(lightPixels, 0);
}

TEST_F(ColorSwatchTest, TheAccessKeyBringsTheFocusForSpaceToOpen) {
    // The focus starts on the other swatch, so finding it on the first one proves that Alt+1 moved
    // it.
    m_dialog.findChildren<CColorSwatch*>().last()->setFocus();
    QTest::keyClick(&m_dialog, Qt::Key_1, Qt::AltModifier);
    ASSERT_TRUE(m_pSwatch->hasFocus());
    m_ui.QueueColor(kOrange);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(m_pSwatch->GetColor(), kOrange);
}
