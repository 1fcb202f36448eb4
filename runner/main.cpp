#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melvanto"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Melvanto"));
    window.resize(1440, 900);
    window.show();
    return app.exec() == 0 ? 0 : 1;
}
