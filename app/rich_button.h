#pragma once
// A push button whose caption is rich text: the chart's decades show their
// pillar in the elements' colours above the year and the ages. The caption
// is drawn over the style's own button, so the style sheet's look, focus and
// checked state stay those of any button; its accessible name is set apart.

#include <QPushButton>
#include <QTextDocument>

class TRichButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TRichButton(QWidget* parent = nullptr);

  void SetHtml(const QString& html);
  QString Html() const { return html_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The caption laid out in the button's current font, centred lines at
  // their natural width.
  void LayOutCaption() const;

  QString html_;
  mutable QTextDocument caption_;
};
