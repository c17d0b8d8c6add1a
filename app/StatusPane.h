// CStatusPane: the status bar's message pane. It keeps the whole text and shows as
// much as fits: a long text loses the middle of its first part (the path), never its
// last word, so "C:/…/lib.js を処理中" still says what is happening.
#pragma once

#include <QLabel>
#include <QString>

class CStatusPane : public QLabel {
    Q_OBJECT
public:
    explicit CStatusPane(const QString& text, QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return m_strFull; }
    // The text shortened to width pixels in the pane's font.
    QString ElidedText(int width) const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateShownText();

    QString m_strFull;
};
