#pragma once
// The reverse lookup window (八字反查). Its layout and captions live in the
// Designer form find_form.ui; this class fills the pillar pickers from the
// calendar's stems and branches, offers only the stems and branches that can
// stand together (asking the calendar, which says why a choice cannot), lists
// the intervals the lookup gives, and hands the one chosen to the main window.

#include <QString>
#include <QWidget>
#include <memory>

#include "velmora/request.h"

class QComboBox;

namespace Ui {
class TFindForm;
}

class TFindForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFindForm(QWidget* parent = nullptr);
  ~TFindForm() override;

  // The options the lookup reads its time by: the 子 convention, the clock
  // and the birthplace (the main window's options page).
  void SetOptions(const velmora::QueryOptions& options);
  // Sets the pickers to the four pillars of a query, by the solar terms as
  // the lookup reads them; a query without a result leaves them as they are.
  void ShowQuery(const velmora::QueryInput& input, const velmora::QueryOptions& options);
  // The pillars picked, "乙丑 戊寅 癸巳 庚申" (three without the hour), and
  // the pickers set to pillars written so; a name not offered is left as it is.
  QString Pillars() const;
  void SetPillars(const QString& pillars);

 signals:
  // An interval was chosen: its start on the options' clock,
  // "YYYY-MM-DD HH:MM:SS".
  void IntervalChosen(const QString& from);

 public slots:
  void Button_FindClick();
  void Button_UseClick();

 private:
  // Greys out the items that cannot stand with the rest, and shows the
  // rule the pillars picked break, if any.
  void OfferChoices();
  // Why the calendar refuses pillars `pillars` under the options; empty if
  // it does not.
  QString Refusal(const QString& pillars) const;
  void ClearIntervals();

  std::unique_ptr<Ui::TFindForm> ui;
  velmora::QueryOptions options_;
  QComboBox* stems_[4];
  QComboBox* branches_[4];
  bool offering_ = false;
};
