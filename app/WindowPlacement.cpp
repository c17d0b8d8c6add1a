// Where the main window was when it last closed, kept in the settings file's section
// "Window": the top left corner of its frame (Left, Top), the size inside the frame
// (Width, Height), both as they are when it is not maximised, and whether it was
// (Maximized, 0 or 1). Putting it back keeps the frame inside the available area of
// the screen it overlaps most (the primary screen when it overlaps none), shrinking
// it where that area is smaller: a screen that has gone, or values from elsewhere,
// never leave the window out of sight.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/MainFrame.h"
#include "platform/Profile.h"

namespace {

const char* const kSection = "Window";

// rect moved into area, made smaller first where it is larger.
QRect FitInto(QRect rect, const QRect& area) {
    rect.setWidth(std::min(rect.width(), area.width()));
    rect.setHeight(std::min(rect.height(), area.height()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.left() + area.width() - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.top() + area.height() - rect.height()));
    return rect;
}

// The available area of the screen that rect overlaps most.
QRect AreaFor(const QRect& rect) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    QRect best = primary ? primary->availableGeometry() : rect;
    qint64 bestOverlap = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = rect.intersected(screen->availableGeometry());
        const qint64 size = qint64(overlap.width()) * overlap.height();
        if (overlap.isEmpty() || size <= bestOverlap) continue;
        bestOverlap = size;
        best = screen->availableGeometry();
    }
    return best;
}

}  // namespace

// The window's place from the settings file, else 700 by 400 pixels in the middle of
// the screen.
void CMainFrame::PlaceWindow() {
    const int width = GetProfileInt(kSection, "Width", 0);
    const int height = GetProfileInt(kSection, "Height", 0);
    m_bPlacementRestored = HasProfileKey(kSection, "Left") && HasProfileKey(kSection, "Top") && width > 0 && height > 0;
    if (!m_bPlacementRestored) {
        resize(700, 400);
        CenterOnScreen();
        return;
    }
    const QSize least = minimumSizeHint();
    resize(std::max(width, least.width()), std::max(height, least.height()));
    move(GetProfileInt(kSection, "Left", 0), GetProfileInt(kSection, "Top", 0));
    KeepOnScreen();
    if (GetProfileInt(kSection, "Maximized", 0) != 0) setWindowState(windowState() | Qt::WindowMaximized);
}

// Moves the window's frame into the available area of its screen, shrinking it where
// needed. Until the window is shown its frame is taken to be its inside.
void CMainFrame::KeepOnScreen() {
    if (isMaximized() || isFullScreen()) return;
    const QRect frame = frameGeometry();
    const QRect fitted = FitInto(frame, AreaFor(frame));
    if (fitted.size() != frame.size()) resize(size() - (frame.size() - fitted.size()));
    if (fitted.topLeft() != frame.topLeft()) move(fitted.topLeft());
}

BOOL CMainFrame::SaveWindowPlacement() {
    // The frame's corner of the normal geometry: its inside less the frame's left and
    // top edges as they are now.
    const QRect normal = normalGeometry();
    const QPoint edges = geometry().topLeft() - frameGeometry().topLeft();
    BOOL ok = WriteProfileInt(kSection, "Left", normal.left() - edges.x());
    ok = WriteProfileInt(kSection, "Top", normal.top() - edges.y()) && ok;
    ok = WriteProfileInt(kSection, "Width", normal.width()) && ok;
    ok = WriteProfileInt(kSection, "Height", normal.height()) && ok;
    return WriteProfileInt(kSection, "Maximized", isMaximized() ? 1 : 0) && ok;
}
