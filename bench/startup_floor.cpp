// The floor of bench_startup: the least a Qt Widgets program does to show a
// window of the player's size and paint it in the player's background colour.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x0B, 0x0B, 0x0D));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(10, 10, 1440, 900);
    window.show();
    return QApplication::exec();
}
