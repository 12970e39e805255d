/*
 * Draws a rich-text caption over an ordinary push button: the style paints the button first, then
 * the caption document is centred in its contents rectangle. Both sizeHint and paintEvent lay out
 * the caption again before reading its size, so a font change since SetHtml is followed.
 */
#include "app/rich_button.h"

#include <QAbstractTextDocumentLayout>
#include <QStyleOptionButton>
#include <QStylePainter>

TRichButton::TRichButton(QWidget* parent) : QPushButton(parent) { caption_.setDocumentMargin(0); }

void TRichButton::SetHtml(const QString& html) {
  html_ = html;
  caption_.setHtml(html);
  updateGeometry();
  update();
}

void TRichButton::LayOutCaption() const {
  caption_.setDefaultFont(font());
  // Clearing the width first lets idealWidth measure the unwrapped lines rather than those wrapped
  // at the previous width.
  caption_.setTextWidth(-1);
  caption_.setTextWidth(caption_.idealWidth());
}

QSize TRichButton::sizeHint() const {
  LayOutCaption();
  QStyleOptionButton option;
  initStyleOption(&option);
  const QSize contents = caption_.size().toSize();
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

void TRichButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButton, option);
  LayOutCaption();
  const QRectF contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const QSizeF size = caption_.size();
  painter.translate(contents.center() - QPointF(size.width() / 2, size.height() / 2));
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  // The layout draws text in the Text colour, so ButtonText is copied there to match a plain
  // button's label.
  context.palette.setColor(QPalette::Text, palette().color(QPalette::ButtonText));
  caption_.documentLayout()->draw(&painter, context);
}
