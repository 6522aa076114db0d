// A window whose focus sits in a text field ("entry") or on a button
// ("button"), for the focus test. Prints READY once shown and focused.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool entry = app.arguments().value(1) == QLatin1String("entry");
    QWidget window;
    window.setWindowTitle("Focus probe");
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *button = new QPushButton("Button", &window);
    layout->addWidget(edit);
    layout->addWidget(button);
    window.setGeometry(300, 300, 300, 120);
    window.show();
    window.activateWindow();
    QWidget *focus = entry ? static_cast<QWidget *>(edit) : button;
    focus->setFocus();
    QTimer::singleShot(300, &window, [&] {
        window.activateWindow();
        focus->setFocus();
        QTextStream(stdout) << "READY" << Qt::endl;
    });
    return app.exec();
}
