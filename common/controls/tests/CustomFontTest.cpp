/*
 * Drives the font bar as a user would, by clicks, keystrokes and list choices, and checks both the
 * values it keeps and the codes it sends to its owner. Make builds a bar over fixed families and
 * texts, while a listener on the owner widget appends each code to m_codes, so a test can compare
 * the whole sequence in order. The lookup helpers read m_bar, so Make has to run before them. The
 * last test paints a colour edit by itself and needs no bar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/Translation.h"

namespace {

class Language : public ITranslation {
public:
    // Unknown keys come back unchanged; the one translated key names a family that Bar lists, so
    // the default can be found there.
    QString GetString(const QString& key) override { return key == "IDS_DEFAULT_FONT" ? "Beta Sans" : key; }
    void TranslateWindow(QWidget* window, int id) override {
        translated = id;
        // findChild searches the whole subtree, and only this label gets the text "Font", which a
        // test later reads through its control id.
        if (auto* label = window->findChild<QLabel*>()) label->setText("Font");
    }
    int translated = 0;
};

// The installed families are the machine's; these are the bar's.
class Bar : public CCustomFont {
public:
    using CCustomFont::CCustomFont;
    // A repeated name, an "@" name and an empty one must all vanish from the list. Lower-case
    // "alpha" must come first, which a sort by character code would not give, as it puts capitals
    // before small letters.
    QStringList families = {"Gamma", "@Vertical", "Beta Sans", "", "alpha", "Gamma", "System"};

protected:
    QStringList EnumFontFamilies() const override { return families; }
};

class FontBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "fontbar";
        static char* argv[] = {name, nullptr};
        // QApplication keeps references to argc and argv, so both are static. An existing instance
        // is reused because a process can hold only one.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        // The last parameter must be the address of the current bar, so a message sent before Make
        // has stored m_bar would fail here.
        lt::MessageBus::Listen(&m_owner, [this](uint32_t msg, uintptr_t code, intptr_t bar) {
            EXPECT_EQ(msg, 1251u);
            EXPECT_EQ(bar, reinterpret_cast<intptr_t>(m_bar));
            m_codes.push_back(int(code));
            return 0;
        });
        m_owner.resize(800, 60);
    }
    // The three flags are set before CreateIt. Showing the owner matters too: a child of a hidden
    // window is never visible and cannot take focus. A second call points m_bar at the new bar but
    // does not delete the earlier one.
    Bar* Make(bool effects = true, bool hor = false, bool ver = false) {
        m_bar = new Bar(&m_lang, &m_owner);
        m_bar->SetIsTextEffect(effects);
        m_bar->SetIsShowHorAlign(hor);
        m_bar->SetIsShowVerAlign(ver);
        EXPECT_EQ(m_bar->CreateIt(&m_owner), 1);
        m_owner.show();
        return m_bar;
    }
    QComboBox* SizeBox() const { return static_cast<QComboBox*>(m_bar->GetDlgItem(1528)); }
    QAbstractButton* Button(int id) const { return static_cast<QAbstractButton*>(m_bar->GetDlgItem(id)); }

    QWidget m_owner;
    Language m_lang;
    Bar* m_bar = nullptr;
    std::vector<int> m_codes;
};

TEST_F(FontBar, NamesAreListedOnceWithoutVerticalFamiliesAndTheDefaultChosen) {
    Make();
    auto* names = static_cast<QComboBox*>(m_bar->GetDlgItem(1000));
    QStringList listed;
    for (int i = 0; i < names->count(); ++i) listed << names->itemText(i);
    EXPECT_EQ(listed, QStringList({"alpha", "Beta Sans", "Gamma", "System"}));
    EXPECT_EQ(m_bar->m_strFontName, "Beta Sans");
    EXPECT_EQ(m_lang.translated, 5002);
    EXPECT_EQ(static_cast<QLabel*>(m_bar->GetDlgItem(1122))->text(), "Font");
    EXPECT_EQ(SizeBox()->count(), 17);
    // Choosing the default family during creation sends no code; only the later change of index
    // does.
    EXPECT_TRUE(m_codes.empty());

    names->setCurrentIndex(2);
    EXPECT_EQ(m_bar->m_strFontName, "Gamma");
    EXPECT_EQ(m_codes, std::vector<int>({2}));
}

TEST_F(FontBar, SizeShowsRoundedAndTypingSendsOnlyRealChanges) {
    Make();
    // Sizes are kept in tenths: 125 means 12.5 and is shown as 13, and typing 14 stores 140.
    m_bar->m_nFontSize = 125;
    m_bar->UpdateShow();
    EXPECT_EQ(SizeBox()->currentText(), "13");
    QLineEdit* edit = SizeBox()->lineEdit();
    // Focus is granted only in the active window, and the checks below depend on the edit having
    // it.
    QApplication::setActiveWindow(&m_owner);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText("13");
    EXPECT_TRUE(m_codes.empty());
    edit->setText("14");
    EXPECT_EQ(m_bar->m_nFontSize, 140);
    EXPECT_EQ(m_codes, std::vector<int>({1}));
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "14") << "typed letters never arrive";

    // A pasted letter between digits: read as one number, reset when editing ends.
    m_codes.clear();
    // The digits 1 and 8 join to 18, stored as 180. Tidying the text when editing ends adds no
    // second code.
    edit->setText("1a8");
    EXPECT_EQ(m_bar->m_nFontSize, 180);
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), "18");
    EXPECT_EQ(m_codes, std::vector<int>({1}));

    // The owner's update leaves text being typed alone.
    m_bar->m_nFontSize = 240;
    m_bar->UpdateShow();
    EXPECT_EQ(edit->text(), "18");
    m_bar->m_nFontSize = -1;
    // Moving the focus to a button ends the protection of typed text, so this update does reach
    // the box and -1 shows as empty.
    m_bar->GetDlgItem(1063)->setFocus();
    m_bar->UpdateShow();
    EXPECT_EQ(SizeBox()->currentText(), "");
}

TEST_F(FontBar, TogglesAlignmentsAndColoursSendTheirCodes) {
    Make(true, true, true);
    QTest::mouseClick(Button(1063), Qt::LeftButton);
    EXPECT_EQ(m_bar->m_bBold, 1);
    QTest::mouseClick(Button(1065), Qt::LeftButton);
    QTest::mouseClick(Button(1064), Qt::LeftButton);  // left, already
    QTest::mouseClick(Button(1013), Qt::LeftButton);  // centre
    EXPECT_EQ(m_bar->m_nHorAlign, 0);
    EXPECT_TRUE(static_cast<CButtonST*>(Button(1013))->GetCheck());
    EXPECT_FALSE(static_cast<CButtonST*>(Button(1064))->GetCheck());
    QTest::mouseClick(Button(1068), Qt::LeftButton);  // bottom
    EXPECT_EQ(m_bar->m_nVerAlign, 1);

    // The click opens a modal dialog and does not return until it closes, so the timer is queued
    // first and fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->setCurrentColor(QColor(1, 2, 3));
        dlg->accept();
    });
    QTest::mouseClick(Button(1016), Qt::LeftButton);
    EXPECT_EQ(m_bar->m_clrText, LtRgb(1, 2, 3));
    EXPECT_EQ(static_cast<CButtonColor*>(Button(1016))->GetColor(), LtRgb(1, 2, 3));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QTest::mouseClick(Button(1008), Qt::LeftButton);
    // Bold gives 4, button 1065 gives 16, centre 128, bottom 256 and the accepted colour 32.
    // Clicking left when already left, and closing the second colour dialog, add nothing.
    EXPECT_EQ(m_codes, std::vector<int>({4, 16, 128, 256, 32}));
}

TEST_F(FontBar, WithoutTextEffectsTheAlignmentButtonsTakeTheirPlace) {
    Bar* plain = Make(true, false, false);
    // The positions are copied now because Button looks in m_bar, which the next Make replaces.
    const QRect b = Button(1063)->geometry(), i = Button(1012)->geometry(), u = Button(1065)->geometry();
    const QRect colour = Button(1016)->geometry();
    Make(false, true, false);
    EXPECT_FALSE(Button(1063)->isVisible());
    EXPECT_TRUE(Button(1064)->isVisible());
    EXPECT_NEAR(Button(1064)->geometry().left(), b.left(), 1);
    EXPECT_NEAR(Button(1013)->geometry().left(), i.left(), 1);
    EXPECT_NEAR(Button(1066)->geometry().left(), u.left(), 1);
    EXPECT_NEAR(Button(1016)->geometry().left(), colour.left(), 1);
    EXPECT_LT(Button(1066)->geometry().right(), Button(1016)->geometry().left());
    EXPECT_LT(Button(1016)->geometry().right(), Button(1008)->geometry().left());
    EXPECT_FALSE(Button(1067)->isVisible());
    delete plain;
}

TEST_F(FontBar, ColourEditPaintsItsOwnColours) {
    CColorEdit edit;
    edit.m_clrBack = LtRgb(0, 0, 200);
    edit.m_clrText = LtRgb(250, 250, 0);
    edit.setText("WWWW");
    edit.resize(120, 30);
    const QImage shot = edit.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(110, 15)), QColor(0, 0, 200));
    bool text = false;
    // The background has no red, so a single pixel with red above 200 can only come from the text.
    for (int y = 0; y < shot.height() && !text; ++y)
        for (int x = 0; x < 60 && !text; ++x) text = QColor(shot.pixel(x, y)).red() > 200;
    EXPECT_TRUE(text);
}

}  // namespace
