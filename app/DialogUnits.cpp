/*
 * Measures the font once, at construction, and derives each later pixel position from those two
 * base sizes and the current stretch.
 */
#include "app/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26, not 52, keeps a half pixel for rounding: 338 pixels give 13, then 7.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

// Factors replace earlier ones rather than multiplying them.
void CDialogUnits::Stretch(double scaleX, double scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

int CDialogUnits::X(int units) const { return static_cast<int>(std::lround(WidthOf(units) * m_scaleX)); }

int CDialogUnits::Y(int units) const { return static_cast<int>(std::lround(HeightOf(units) * m_scaleY)); }

QRect CDialogUnits::Rect(const DialogRect& r) const {
    const int left = X(r.x);
    const int top = Y(r.y);
    return QRect(left, top, X(r.x + r.cx) - left, Y(r.y + r.cy) - top);
}
