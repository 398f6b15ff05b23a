#include "windows/frm_version.h"

#include "forms/fonts.h"
#include "forms/twips.h"
#include "icon/programicon.h"
#include "version/project.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace windows {

namespace {

// A dialog window is transient for the application rather than a window of
// its own, so it gets no taskbar entry; customised, it keeps only its title
// and close box.
constexpr Qt::WindowFlags fixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QLabel *createLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Text starts at the label's top, as the designed geometry expects.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(geometry);
    return label;
}

// The three elements of Line1 in twips; an invalid colour is the default line colour.
struct LineElement
{
    double x1, y1, x2, y2;
    QColor colour;
    int widthPixels;
};

const std::array<LineElement, 3> &line1Elements()
{
    static const std::array<LineElement, 3> elements = {{
        {-135, 870, 10330, 870, QColor(255, 255, 255), 1},
        {-45, 885, 10330, 885, QColor(), 2},
        {-60, 870, 10330, 870, QColor(255, 255, 255), 1},
    }};
    return elements;
}

} // namespace

frm_Version::frm_Version() : forms::Form(QStringLiteral("frm_Version"), nullptr, fixedDialogFlags)
{
    setFixedFrame();
    createControls();
}

frm_Version &frm_Version::Get()
{
    return forms::LoadedForm<frm_Version>(QStringLiteral("frm_Version"));
}

void frm_Version::setFixedFrame()
{
    setWindowTitle(QCoreApplication::translate("windows", "バージョン情報"));
    setWindowIcon(icon::ProgramIcon());
    setFixedSize(forms::TwipsToPixelsX(3945), forms::TwipsToPixelsY(1125));
}

void frm_Version::createControls()
{
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(forms::TwipsToPixels(3075, 120, 795, 345));
    // Enter presses the focused default button.
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frm_Version::Command1_Click);

    Label3 = createLabel(this, QStringLiteral("Label3"), QStringLiteral("Quorvel"), forms::TwipsToPixels(840, 180, 1935, 285));
    Label3->setFont(forms::ProductNameFont());
    Label2 = createLabel(this, QStringLiteral("Label2"), QStringLiteral("Version " QUORVEL_VERSION),
                         forms::TwipsToPixels(1515, 525, 1515, 285));
    Label2->setFont(forms::VersionFont());
    // The label reaches below the bottom of the box. A Japanese line, drawn with
    // a CJK fallback font, sits too low to be seen whole there, so the notice
    // keeps to Latin letters without descenders.
    Label1 = createLabel(this, QStringLiteral("Label1"), QStringLiteral("MIT License. Free software."),
                         forms::TwipsToPixels(780, 930, 2775, 225));
    // Under a Japanese locale the default family resolves to a CJK font, whose
    // taller ascent would push this Latin line below the box's edge.
    QFont latin = Label1->font();
    latin.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), latin.family()});
    Label1->setFont(latin);

    const QPixmap icon = icon::ProgramIconPixmap();
    Image1 = createLabel(this, QStringLiteral("Image1"), QString(), QRect(forms::TwipsToPixels(180, 210, 0, 0).topLeft(), icon.size()));
    Image1->setPixmap(icon);

    Command1->setFocus();
}

void frm_Version::showEvent(QShowEvent *event)
{
    centreOnScreen();
    forms::Form::showEvent(event);
}

void frm_Version::centreOnScreen()
{
    QRect frame = frameGeometry();
    frame.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
    move(frame.topLeft());
}

void frm_Version::paintEvent(QPaintEvent *)
{
    // Drawn in order: the second white line restores the pixel row that the
    // wider line covered, which leaves a white rule over a dark one.
    QPainter painter(this);
    for (const LineElement &line : line1Elements()) {
        const QColor colour = line.colour.isValid() ? line.colour : palette().color(QPalette::WindowText);
        painter.setPen(QPen(colour, line.widthPixels, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(forms::TwipsToPixelsX(line.x1), forms::TwipsToPixelsY(line.y1), forms::TwipsToPixelsX(line.x2),
                         forms::TwipsToPixelsY(line.y2));
    }
}

void frm_Version::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Command1_Click();
        return;
    }
    forms::Form::keyPressEvent(event);
}

void frm_Version::Command1_Click()
{
    forms::Unload(this);
}

} // namespace windows
