/*
 * Qt tests for the changes window, which lists how two schedule tables differ row by row, and for
 * the patrol window's "查看变动" button that opens it. The fixed before and after tables must give
 * expectedDiff, and markup-only differences must be reported as identical readable content. The
 * patrol test records the geometry of every designed control before changes are offered. It then
 * checks that offering changes only adds the button and enlarges the window, and that clicking it
 * shows the same diff.
 */
#include <map>

#include <QTimer>
#include <QtTest>

#include "platform/ui/Form.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiTestSupport.h"
#include "watch/ui/ChangesWindow.h"
#include "watch/ui/PatrolWindow.h"

using navoket::ChangesWindow;
using navoket::Form;
using navoket::PatrolWindow;
using navoket::Text;
using navoket::test::cp;
using navoket::test::GuiFixture;
using navoket::test::shown;

namespace {

const Text before =
    cp("<table><tr><td>宁波</td><td>12-18</td></tr><tr><td>釜山</td><td>12-23</td></tr></table>");
const Text after =
    cp("<table><tr><td>宁波</td><td>12-20</td></tr><tr><td>上海</td><td>12-25</td></tr></table>");
// 宁波's date goes from 12-18 to 12-20, giving one ~ line from old row to new; 釜山 exists only before
// (-) and 上海 only after (+). Cells are joined by " | " and each line ends in CRLF.
const char* const expectedDiff =
    "~ 宁波 | 12-18 → 宁波 | 12-20\r\n- 釜山 | 12-23\r\n+ 上海 | 12-25\r\n";

// Keys by object name, so direct children that share a name keep only the last geometry read.
std::map<QString, QRect> geometriesOf(QWidget* window) {
    std::map<QString, QRect> geometries;
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        geometries[child->objectName()] = child->geometry();
    }
    return geometries;
}

}  // namespace

class ChangesWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhatChanged();
    void sameReadableRowsAreSaidSo();
    void patrolButtonWaitsForAChangeThenOpensTheChanges();
};

void ChangesWindowTest::showsWhatChanged() {
    GuiFixture fixture;
    ChangesWindow window(before, after);
    QCOMPARE(window.form().windowName(), Text("changes"));
    QCOMPARE(shown(window.form().caption()), QString::fromUtf8("查看变动"));
    QCOMPARE(shown(window.form().controlText("diff")), QString::fromUtf8(expectedDiff));
}

void ChangesWindowTest::sameReadableRowsAreSaidSo() {
    GuiFixture fixture;
    // The paragraphs differ only in a class attribute, so the readable text matches and the window
    // says so instead of showing an empty list.
    ChangesWindow window("<p class=\"a\">x</p>", "<p class=\"b\">x</p>");
    QCOMPARE(shown(window.form().controlText("diff")),
             QString::fromUtf8("两份船期的可读内容相同。"));
}

// "查看变动" sits below the designed controls: hidden, and the window at its
// designed height, until a change is offered; then the window grows and no
// other control moves.
void ChangesWindowTest::patrolButtonWaitsForAChangeThenOpensTheChanges() {
    GuiFixture fixture;
    fixture.prepareEarlierRun("LARK");
    PatrolWindow patrol("http://127.0.0.1:1/guestbook/cbxx.php");
    Form& form = patrol.form();
    form.open();
    QCOMPARE(form.height(), 249);
    QVERIFY(!form.controlVisible("diff"));
    QVERIFY(!form.click("diff"));
    std::map<QString, QRect> designed = geometriesOf(form.window());
    // Removed so the later comparison covers only the designed controls.
    designed.erase(QStringLiteral("diff"));

    patrol.offerChanges(before, after);
    QVERIFY(form.controlVisible("diff"));
    QCOMPARE(shown(form.controlCaption("diff")), QString::fromUtf8("查看变动"));
    // 287 minus 249 means the window grows by 38 pixels, enough for the 32-pixel-high button at y
    // 222.
    QCOMPARE(form.height(), 287);
    std::map<QString, QRect> now = geometriesOf(form.window());
    const QRect button = now[QStringLiteral("diff")];
    QCOMPARE(button, QRect(16, 222, 104, 32));
    now.erase(QStringLiteral("diff"));
    QCOMPARE(now, designed);
    for (const auto& [name, geometry] : designed) {
        // QRect::bottom() is top plus height minus one, so the strict test means no designed
        // control reaches the button's first row.
        QVERIFY2(geometry.bottom() < button.top(), qPrintable(name));
    }

    QString shownDiff;
    // The reading and closing are queued before the click, so they run from the event loop while
    // the click is still showing the changes window.
    QTimer::singleShot(0, [&] {
        if (Form* changes = navoket::findOpenForm("changes")) {
            shownDiff = shown(changes->controlText("diff"));
            changes->close();
        }
    });
    QVERIFY(form.click("diff"));
    QCOMPARE(shownDiff, QString::fromUtf8(expectedDiff));
    QVERIFY(navoket::findOpenForm("changes") == nullptr);
}

QTEST_MAIN(ChangesWindowTest)
#include "ChangesWindow_qtest.moc"
