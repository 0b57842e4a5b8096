/*
 * Tests the message box in two ways. The real Qt dialog shows its text as given and keeps any
 * details folded behind its details button. Presenter hooks that replace the dialog receive text
 * and flags, and details when they take them. The dialog slot closes the modal box from a
 * zero-delay timer, which fires once the box's event loop is running.
 */
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxDialog.h"
#include "tests/support/GuiTestSupport.h"

using navoket::Text;
using navoket::test::cp;

class MessageBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailsAreShownOnRequest_data();
    void detailsAreShownOnRequest();
    void presentersGetTheDetailsOrGoWithout();
};

void MessageBoxTest::detailsAreShownOnRequest_data() {
    QTest::addColumn<QByteArray>("details");
    // With no details the dialog's detailed text must be empty too, since the comparison uses the
    // same empty input.
    QTest::newRow("no details") << QByteArray();
    QTest::newRow("rows of a diff") << QByteArray("- 釜山 | 12-23\r\n+ 上海 | 12-25\r\n");
}

// The real dialog: its text stays as it was, the details wait behind Qt's
// "Show Details..." button.
void MessageBoxTest::detailsAreShownOnRequest() {
    QFETCH(QByteArray, details);
    QString text;
    QString detailed;
    bool folded = false;
    // showMessageBoxDialog blocks in a modal loop, so the box is read and accepted from inside
    // that loop. If no modal box is active, the captured values stay empty and the checks below
    // fail.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        text = box->text();
        detailed = box->detailedText();
        const auto* pane = box->findChild<QWidget*>(QStringLiteral("qt_msgbox_detailedtext"));
        // A missing details pane counts as folded, just as a hidden one does.
        folded = pane == nullptr || !pane->isVisible();
        box->accept();
    });
    navoket::showMessageBoxDialog(cp("这次请求发现数据有变动。请手动打开浏览器检查。"), "Navoket",
                                  0x2030, cp(details.constData()));
    QCOMPARE(text, QString::fromUtf8("这次请求发现数据有变动。请手动打开浏览器检查。"));
    // The dialog keeps its lines apart with LF alone.
    QCOMPARE(detailed,
             QString::fromUtf8(details).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(folded);
}

// Presenters installed without a use for details keep working; one that
// takes them gets "" from a box that has none.
void MessageBoxTest::presentersGetTheDetailsOrGoWithout() {
    Text plainSeen;
    navoket::setMessageBoxPresenter(
        [&](const Text& text, const Text&, unsigned) { plainSeen = text; });
    // A presenter that takes no details is still called when details are passed, and sees only the
    // text.
    navoket::showMessageBox("a", "t", 0x40, "details");
    QCOMPARE(plainSeen, Text("a"));

    Text detailsSeen = "unset";
    unsigned flagsSeen = 0;
    navoket::setDetailedMessageBoxPresenter(
        [&](const Text&, const Text&, unsigned flags, const Text& details) {
            detailsSeen = details;
            flagsSeen = flags;
        });
    navoket::showMessageBox("b", "t", 0x40);
    QCOMPARE(detailsSeen, Text());
    // The call gave 0x40 and the detailed presenter sees 0x2040, so showMessageBox adds 0x2000 to
    // the flags on this path.
    QCOMPARE(flagsSeen, 0x2040U);
    navoket::showMessageBox("c", "t", 0x30, "rows");
    QCOMPARE(detailsSeen, Text("rows"));
    navoket::setMessageBoxPresenter({});
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxDialog_qtest.moc"
