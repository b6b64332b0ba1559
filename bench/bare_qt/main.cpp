// The reference for the start-up benchmark: a bare Qt Widgets program that
// shows one window with a list and a 500 ms timer.
#include <QApplication>
#include <QListWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QListWidget list;
    list.resize(322, 586);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(500);
    list.show();
    return app.exec();
}
