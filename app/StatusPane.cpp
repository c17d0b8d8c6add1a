#include "app/StatusPane.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

CStatusPane::CStatusPane(const QString& text, QWidget* parent) : QLabel(parent) {
    // The pane takes the room the status bar gives it; the text adapts to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SetFullText(text);
}

void CStatusPane::SetFullText(const QString& text) {
    m_strFull = text;
    UpdateShownText();
}

QString CStatusPane::ElidedText(int width) const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(m_strFull) <= width) return m_strFull;
    // The last word (" を処理中") stays whole; the path before it gives up its middle.
    // Eliding works on characters, so no character is ever cut in two.
    const qsizetype space = m_strFull.lastIndexOf(QLatin1Char(' '));
    if (space <= 0) return metrics.elidedText(m_strFull, Qt::ElideMiddle, width);
    const QString tail = m_strFull.mid(space);
    const int room = width - metrics.horizontalAdvance(tail);
    const QString head = metrics.elidedText(m_strFull.left(space), Qt::ElideMiddle, std::max(room, 0));
    return head + tail;
}

QSize CStatusPane::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void CStatusPane::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateShownText();
}

void CStatusPane::UpdateShownText() {
    const int width = contentsRect().width() - 2 * margin() - 2 * indent();
    const QString shown = ElidedText(std::max(width, 0));
    if (text() != shown) setText(shown);
    setToolTip(shown == m_strFull ? QString() : m_strFull);
}
