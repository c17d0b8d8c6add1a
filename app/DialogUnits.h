// Dialog units, in which the dialogs' sizes and control rectangles are given: a
// quarter of the font's average Latin letter width across, an eighth of its height
// down. Every edge is mapped to pixels on its own, rounded to the nearest pixel, so a
// rectangle's pixel width is the distance between its mapped edges and controls that
// meet in units meet in pixels too.
#pragma once

#include <QFont>
#include <QRect>

// A rectangle in dialog units: left, top, width, height.
struct DialogRect {
    int x, y, cx, cy;
};

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    // Widens (scaleX) or heightens (scaleY) every unit from now on, for fonts whose
    // texts need more room than their average letter promises.
    void Stretch(double scaleX, double scaleY);

    // Pixels of a length in units, unstretched, for measuring a control against its text.
    double WidthOf(int units) const { return units * m_baseX / 4.0; }
    double HeightOf(int units) const { return units * m_baseY / 8.0; }

    // The pixel position of an edge given in units.
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(const DialogRect& r) const;

private:
    double m_baseX;
    double m_baseY;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};
