// The Qt side of the dialog interface: a file dialog opens in the folder it
// is given, and a message box is wide enough for its whole caption and shows
// its text as the characters it is.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <sys/stat.h>

#include "MainWinFixture.h"
#include "platform/qt/QtDialogs.h"
#include "storage/TextCodec.h"
#include "support/TestEnv.h"

namespace {

class QtDialogsTest : public ::testing::Test {
protected:
    testenv::TempDataHome home;
    platform::QtDialogs qt;
    void SetUp() override {
        mwtest::qapp();
        QApplication::setApplicationName(QString::fromUtf8("Drukowanie zaświadczeń"));
    }
    // Runs look() on the modal dialog once it is shown, then closes it.
    template <class Dialog>
    void whenShown(std::function<void(Dialog*)> look) {
        QTimer::singleShot(0, [look] {
            QWidget* shown = QApplication::activeModalWidget();
            auto* d = qobject_cast<Dialog*>(shown);
            if (d) look(d);
            else ADD_FAILURE() << "no dialog of the kind shown";
            if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
            else if (shown) shown->close();
        });
    }
};

TEST_F(QtDialogsTest, FileDialogStartsInTheGivenFolderOfferingTheName) {
    const std::string folder = home.path("teczka");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        platform::FileDialogRequest r{L"Zapisz", L"Za\u015bwiadczenia(*.sqwel)|*.sqwel", L"sqwel", L"lista.sqwel", folder};
        QString shownFolder;
        QStringList offered;
        whenShown<QFileDialog>([&](QFileDialog* d) {
            shownFolder = d->directory().absolutePath();
            offered = d->selectedFiles();
        });
        EXPECT_EQ(save ? qt.saveFile(r) : qt.openFile(r), "");
        EXPECT_EQ(shownFolder.toStdString(), folder);
        if (save) {
            EXPECT_EQ(offered, QStringList{QString::fromStdString(folder + "/lista.sqwel")});
        }
    }
}

TEST_F(QtDialogsTest, MessageBoxIsWiderThanItsCaption) {
    struct Case {
        const char* caption;
        QString title;  // as the title bar shows it
    } cases[] = {
        {"", QString::fromUtf8("Drukowanie zaświadczeń")},  // an empty caption shows the program's name
        {"Edycja", QString::fromUtf8("Edycja")},
        {"Nie znaleziono pliku ustawień kalibracji programu", QString::fromUtf8("Nie znaleziono pliku ustawień kalibracji programu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int width = 0, needed = 0;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(c.title);
            width = box->width();
        });
        qt.message(L"Czy chcesz zapisa\u0107 zmiany ?", textcodec::utf8ToWide(c.caption), platform::Icon::None,
                   platform::Buttons::YesNo);
        // Beside the caption a title bar holds the window's icon and buttons.
        EXPECT_GE(width, needed + 100);
    }
}

TEST_F(QtDialogsTest, MessageBoxShowsOutsideTextAsItsCharacters) {
    // A queue name and a state message from the print system, tag-like and
    // with a link: shown literally, each line on its own.
    const QString text = QString::fromUtf8(
        "Drukarka <b>Biuro</b> jest wstrzymana: wydruk poczeka w kolejce, aż drukarka zostanie wznowiona.\n\n"
        "<a href=\"file:///etc/passwd\">Szczegóły</a>\n\n"
        "Czy mimo to wysłać wydruk?");
    Qt::TextFormat boxFormat = Qt::AutoText, labelFormat = Qt::AutoText;
    QString shown;
    int height = 0, lineHeight = 0;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        boxFormat = box->textFormat();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        labelFormat = label->textFormat();
        shown = label->text();
        height = label->height();
        lineHeight = label->fontMetrics().lineSpacing();
    });
    qt.message(text.toStdWString(), L"Drukowanie", platform::Icon::Warning, platform::Buttons::YesNo);
    EXPECT_EQ(boxFormat, Qt::PlainText);
    EXPECT_EQ(labelFormat, Qt::PlainText);
    EXPECT_EQ(shown, text);
    // Five lines at least, the empty ones included: no break is folded away.
    EXPECT_GE(height, 5 * lineHeight);
}

// A question without "Anuluj" is answered by its two buttons only: Escape and
// a close from the window manager leave it open. Boxes with "Anuluj" or a
// single "OK" still take Escape as that button.
TEST_F(QtDialogsTest, OnlyItsButtonsAnswerAYesNoQuestion) {
    struct Case {
        platform::Buttons buttons;
        bool escapeAnswers;
        platform::Answer afterEscape;
    } cases[] = {
        {platform::Buttons::YesNo, false, platform::Answer::No},
        {platform::Buttons::YesNoCancel, true, platform::Answer::Cancel},
        {platform::Buttons::OkCancel, true, platform::Answer::Cancel},
        {platform::Buttons::Ok, true, platform::Answer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        bool openAfterEscape = false, openAfterClose = false, closeButton = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no box shown";
                return;
            }
            QPointer<QMessageBox> alive(box);
            closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            openAfterEscape = alive && box->isVisible();
            if (!openAfterEscape) return;
            // The window manager's close reaches the window as a spontaneous close event.
            QCloseEvent close;
            QApplication::sendEvent(box->windowHandle(), &close);
            QApplication::processEvents();
            openAfterClose = alive && box->isVisible();
            if (!openAfterClose) return;
            // Space on the focused "Nie", as a keyboard user answers.
            QAbstractButton* no = box->button(QMessageBox::No);
            no->setFocus();
            QTest::keyClick(no, Qt::Key_Space);
        });
        const platform::Answer a =
            qt.message(L"Czy chcesz zapisa\u0107 zmiany ?", L"Edycja", platform::Icon::Question, c.buttons);
        EXPECT_EQ(openAfterEscape, !c.escapeAnswers);
        EXPECT_EQ(closeButton, c.escapeAnswers);
        if (c.escapeAnswers) {
            EXPECT_EQ(a, c.afterEscape);
        } else {
            EXPECT_TRUE(openAfterClose);
            EXPECT_EQ(a, platform::Answer::No);
        }
    }
}

}  // namespace
