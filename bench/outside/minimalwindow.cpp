// The least a Qt program of the main window's three widgets does to show its
// first frame: a label, an editable combo box and a read-only text pane, at
// the geometry given as WIDTH HEIGHT X Y. The start-up floor of bench_outside.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QDir::currentPath()));
    auto *box = new QComboBox;
    box->setEditable(true);
    layout->addWidget(box);
    auto *pane = new QPlainTextEdit;
    pane->setReadOnly(true);
    layout->addWidget(pane, 1);
    if (arguments.size() == 5)
        window.setGeometry(arguments[3].toInt(), arguments[4].toInt(), arguments[1].toInt(), arguments[2].toInt());
    window.show();
    return application.exec();
}
