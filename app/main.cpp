#include <QApplication>
#include <QFontDatabase>

#include "widget.h"

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(brindle);
    QApplication application(argc, argv);
    // A font that does not register leaves the toolkit's default fonts in use.
    QFontDatabase::addApplicationFont(":/fonts/songti.ttf");
    int result;
    {
        Widget window;
        window.show();
        result = application.exec();
    }
    return result;
}
