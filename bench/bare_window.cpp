// The reference of the memory benchmark: a bare Qt window with the main
// window's size, font, labels, buttons and edit box as the idle program shows
// them (location text, vessel name and caption set, the one-second clock in
// the same text form, so that the same glyphs are drawn), nothing else. Runs
// until it is ended.

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

struct Item {
    const char* kind;  // "label", "edit" or "button"
    int left, top, width, height;
    const char* text;
};

constexpr Item items[] = {
    {"label", 16, 16, 40, 24, "船名"},
    {"edit", 57, 16, 255, 21, "ORIENT LARK"},
    {"button", 319, 10, 73, 30, "确认"},
    {"label", 485, 15, 40, 24, "日期："},
    {"label", 529, 15, 216, 24, "正在获取时间..."},
    {"button", 758, 10, 80, 32, "自动巡查"},
    {"button", 847, 10, 80, 32, "配置"},
    {"button", 936, 10, 80, 32, "检测更新"},
    {"label", 16, 55, 344, 23, "操作在  上被安全执行。"},
    {"label", 375, 55, 466, 24,
     "该工具面向外贸企业人员追踪船舶动态的需求。是面向舟程汇览网站无盈利性质的软件。"},
    {"button", 848, 48, 80, 32, "反馈和支持"},
    {"button", 936, 48, 80, 32, "刷新缓存"},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Navoket 0.2"));
    window.setFixedSize(1039, 117);
    QLabel* clock = nullptr;
    for (const Item& item : items) {
        const QString text = QString::fromUtf8(item.text);
        QWidget* widget = nullptr;
        if (QString::fromLatin1(item.kind) == QStringLiteral("label")) {
            auto* label = new QLabel(text, &window);
            clock = label->text() == QString::fromUtf8("正在获取时间...") ? label : clock;
            widget = label;
        } else if (QString::fromLatin1(item.kind) == QStringLiteral("edit")) {
            widget = new QLineEdit(text, &window);
        } else {
            widget = new QPushButton(text, &window);
        }
        widget->setGeometry(item.left, item.top, item.width, item.height);
    }
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [clock] {
        const QDateTime now = QDateTime::currentDateTime();
        clock->setText(QString::fromUtf8("%1年%2月%3日%4时%5分%6秒")
                           .arg(now.date().year())
                           .arg(now.date().month())
                           .arg(now.date().day())
                           .arg(now.time().hour())
                           .arg(now.time().minute())
                           .arg(now.time().second()));
    });
    tick.start(1000);
    window.show();
    return QApplication::exec();
}
