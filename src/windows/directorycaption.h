#pragma once

#include <QLabel>

namespace windows {

// The directory label: it holds the whole caption (its text, its accessible
// name), and where that is wider than the label it draws the caption's end
// behind an ellipsis, since a path's last folder is the part that tells
// where one is, and shows the whole caption as its tooltip.
class DirectoryCaption : public QLabel
{
    Q_OBJECT

public:
    explicit DirectoryCaption(QWidget *parent = nullptr);

    // The text as drawn: the caption, or its end behind an ellipsis.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace windows
