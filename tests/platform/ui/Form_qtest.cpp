/*
 * Exercises Form as built from a FormDesign. It covers colours, captions and text by control kind,
 * the rules for timer periods, when a click gets through, closing and the open-form list, the
 * Escape key, browser navigation, and the typed handles that check a name's kind. Each slot builds
 * its own Form from testDesign, so the only state that outlives a slot is the open-form list that
 * closing must clear.
 */
#include <stdexcept>

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "platform/ui/Form.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiTestSupport.h"

using navoket::ControlKind;
using navoket::Form;
using navoket::FormDesign;
using navoket::Text;
using navoket::test::cp;

namespace {

// One control of each kind the slots use. The label's caption looks like markup so that plain-text
// display can be checked, and the timer is expected to be inactive right after open.
FormDesign testDesign() {
    using enum ControlKind;
    return {"probe",
            "探针",
            10,
            20,
            300,
            200,
            {
                {"标签1", label, 5, 5, 100, 24, "<b>不是标记</b>"},
                {"编辑框1", editBox, 5, 40, 100, 21, "初始"},
                {"按钮1", button, 5, 70, 80, 30, "按钮"},
                {"时钟1", timer, 0, 0, 0, 0, "", 0},
                {"d", browser, 150, 5, 100, 100, ""},
            }};
}

QTimer* timerOf(Form& form) {
    // Looks the timer up by its control name as the QObject name. It gives null if none matches,
    // which timerPeriodRules checks before use.
    return form.window()->findChild<QTimer*>(QString::fromUtf8("时钟1"));
}

}  // namespace

class FormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coloursRoundTrip_data();
    void coloursRoundTrip();
    void labelsShowPlainText();
    void timerPeriodRules();
    void clickNeedsAVisibleEnabledButton();
    void closingStopsTimersAndUnlists();
    void escapeDoesNotClose();
    void browserAddressReachesItsHandler();
    void handlesResolveOnlyNamesOfTheirKind();
};

void FormTest::coloursRoundTrip_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<uint>("colour");
    for (const char* control : {"标签1", "编辑框1", "按钮1"}) {
        // Colours are 0x00BBGGRR, so 0xC06000 has red 0x00 and blue 0xC0, and 0x123456 has red
        // 0x56 and blue 0x12. These mixed values catch swapped channels, which 0 and 255 alone
        // would miss for blue.
        for (const uint colour : {0U, 255U, 0xC06000U, 0x123456U}) {
            QTest::addRow("%s %06x", control, colour) << QByteArray(control) << colour;
        }
    }
}

void FormTest::coloursRoundTrip() {
    QFETCH(QByteArray, control);
    QFETCH(uint, colour);
    Form form(testDesign());
    const Text name = cp(control.constData());
    form.setControlColour(name, colour);
    QCOMPARE(form.controlColour(name), colour);
    // 0x00BBGGRR: the low byte is red.
    const QColor shown = form.controlWidget(name)->palette().color(
        control == "标签1" ? QPalette::WindowText
                           : (control == "按钮1" ? QPalette::ButtonText : QPalette::Text));
    QCOMPARE(shown.red(), static_cast<int>(colour & 0xFF));
    QCOMPARE(shown.blue(), static_cast<int>(colour >> 16));
}

void FormTest::labelsShowPlainText() {
    Form form(testDesign());
    auto* label = qobject_cast<QLabel*>(form.controlWidget(cp("标签1")));
    QVERIFY(label != nullptr);
    // PlainText keeps the label from rendering its markup-looking caption as rich text; the
    // caption comes back unchanged.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(form.controlCaption(cp("标签1")), cp("<b>不是标记</b>"));
    // An edit box has text, no caption; a label no text.
    QCOMPARE(form.controlText(cp("编辑框1")), cp("初始"));
    QCOMPARE(form.controlCaption(cp("编辑框1")), Text());
    QCOMPARE(form.controlText(cp("标签1")), Text());
}

void FormTest::timerPeriodRules() {
    Form form(testDesign());
    int ticks = 0;
    form.timer("时钟1").onTick([&] { ++ticks; });
    form.open();
    QTimer* timer = timerOf(form);
    QVERIFY(timer != nullptr);
    QVERIFY(!timer->isActive());

    form.setTimerPeriod(cp("时钟1"), 20);
    // A 20 ms period should give two ticks well within the 5 s that QTRY spins the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 5000);

    form.setTimerPeriod(cp("时钟1"), 60000);
    // Waiting 30 ms lets the remaining time fall clearly below the period, so a restart by the
    // next call would show.
    QTest::qWait(30);
    const int left = timer->remainingTime();
    // The same period changes nothing: the running period is not restarted.
    form.setTimerPeriod(cp("时钟1"), 60000);
    QVERIFY(timer->remainingTime() <= left);
    // Remaining time under 60000 - 20 proves that the second set with the same period did not
    // restart the count.
    QVERIFY(timer->remainingTime() < 60000 - 20);
    // Another period restarts it.
    form.setTimerPeriod(cp("时钟1"), 50000);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 50000);

    // Both zero and a negative period stop a running timer, and timerPeriod reports the value as
    // given rather than clamped.
    for (const int stopping : {0, -5}) {
        form.setTimerPeriod(cp("时钟1"), 50000);
        form.setTimerPeriod(cp("时钟1"), stopping);
        QVERIFY(!timer->isActive());
        QCOMPARE(form.timerPeriod(cp("时钟1")), stopping);
    }
}

void FormTest::clickNeedsAVisibleEnabledButton() {
    Form form(testDesign());
    int clicks = 0;
    form.button("按钮1").onClicked([&] { ++clicks; });
    form.open();
    // Only this first click meets all the conditions, so clicks ends at 1.
    QVERIFY(form.click(cp("按钮1")));
    form.setControlEnabled(cp("按钮1"), false);
    QVERIFY(!form.controlEnabled(cp("按钮1")));
    QVERIFY(!form.click(cp("按钮1")));
    form.setControlEnabled(cp("按钮1"), true);
    form.setControlVisible(cp("按钮1"), false);
    QVERIFY(!form.controlVisible(cp("按钮1")));
    QVERIFY(!form.click(cp("按钮1")));
    // An edit box is not a button and an unknown name matches nothing, so both clicks return false
    // without throwing.
    QVERIFY(!form.click(cp("编辑框1")));
    QVERIFY(!form.click(cp("没有")));
    QCOMPARE(clicks, 1);
}

void FormTest::closingStopsTimersAndUnlists() {
    Form form(testDesign());
    int closed = 0;
    form.onClosed([&] { ++closed; });
    // onCreated runs during open, so the timer is already running when open returns.
    form.onCreated([&] { form.setTimerPeriod(cp("时钟1"), 1000); });
    form.open();
    // While open, the form is listed under its design name "probe".
    QCOMPARE(navoket::findOpenForm("probe"), &form);
    QCOMPARE(form.caption(), cp("探针"));
    QVERIFY(timerOf(form)->isActive());
    form.close();
    QVERIFY(!form.isOpen());
    QVERIFY(!timerOf(form)->isActive());
    QCOMPARE(navoket::findOpenForm("probe"), nullptr);
    // A second close of a closed form does nothing: onClosed has run only once.
    form.close();
    QCOMPARE(closed, 1);
}

void FormTest::escapeDoesNotClose() {
    Form form(testDesign());
    form.open();
    // Escape sent to a child and to the window itself must both leave the form open and shown.
    QTest::keyClick(form.controlWidget(cp("编辑框1")), Qt::Key_Escape);
    QTest::keyClick(form.window(), Qt::Key_Escape);
    QVERIFY(form.isOpen());
    QVERIFY(form.window()->isVisible());
}

void FormTest::browserAddressReachesItsHandler() {
    Form form(testDesign());
    Text navigated;
    form.browser("d").onNavigate([&](const Text& address) { navigated = address; });
    // An address set from code still reaches the onNavigate handler, and browserAddress then
    // reports the same address.
    form.setBrowserAddress("d", "https://127.0.0.1/navoket/navoket.exe");
    QCOMPARE(navigated, Text("https://127.0.0.1/navoket/navoket.exe"));
    QCOMPARE(form.browserAddress("d"), navigated);
}

// A window resolves its controls when it is built: a name its form lacks, or
// a control of another kind, is a fault that shows at once.
void FormTest::handlesResolveOnlyNamesOfTheirKind() {
    Form form(testDesign());
    navoket::Label label = form.label("标签1");
    navoket::EditBox box = form.editBox("编辑框1");
    // A handle acts on the same control the form reads, so the caption set through it shows in
    // controlCaption.
    label.setCaption(cp("新"));
    QCOMPARE(form.controlCaption(cp("标签1")), cp("新"));
    QCOMPARE(box.text(), cp("初始"));
    // An unknown name, a control of another kind and an empty name each throw logic_error as soon
    // as the handle is asked for.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.button("没有"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.button("标签1"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.label("编辑框1"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.timer("d"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.editBox(""));
}

QTEST_MAIN(FormTest)
#include "Form_qtest.moc"
