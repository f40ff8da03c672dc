// The yardstick for the start-up time of fabrello: the smallest Qt Widgets
// program that shows a window of the same size with a caption and a label, and
// with --quit-when-ready closes it as soon as it is shown, as fabrello does.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal Qt window");
    window.setFixedSize(694, 440);
    auto* label = new QLabel("Ready", &window);
    label->move(16, 8);
    window.show();
    if (app.arguments().contains("--quit-when-ready"))
        QTimer::singleShot(0, &window, &QWidget::close);
    return app.exec();
}
