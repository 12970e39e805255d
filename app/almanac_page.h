#pragma once
// The 黄历 page: a month grid (each day's lunar date, festival or solar term,
// and a 宜/忌 hint), moved by month and year, with today chosen at start; a
// day clicked shows its items and its twelve 时辰 (黄道/黑道, 冲, 宜忌) in the
// grid's place, until 返回月历.
// Its layout and captions live in the Designer form almanac_page.ui; this
// class holds the handlers. The almanac's named choices (福神, 财神) are the
// options page's, given with SetChoices().

#include <QDate>
#include <QWidget>
#include <memory>

#include "velmora/almanac.h"

namespace Ui {
class TAlmanacPage;
}

class AlmanacPage : public QWidget {
  Q_OBJECT

 public:
  explicit AlmanacPage(QWidget* parent = nullptr);
  ~AlmanacPage() override;

  // Shows the month of `day` with `day` chosen (kept within the range).
  void ShowDay(QDate day);
  QDate ChosenDay() const { return chosen_; }

  // The named choices the almanac is read under (its year, month and day
  // are the page's own), and the range of days it moves through, as the
  // options page's 年份范围 gives it: 1901-2050, or 1645-01-28 to
  // 2200-12-31 when wide; the page is read again with them.
  void SetChoices(const velmora::AlmanacRequest& choices, bool wide_range = false);

 public slots:
  void Button_PrevYearClick();
  void Button_PrevMonthClick();
  void Button_NextMonthClick();
  void Button_NextYearClick();
  void Button_TodayClick();
  void Grid_DaysClick(int row, int column);
  void Button_BackToMonthClick();

 private:
  // The month of chosen_ in the grid, the chosen day's items beside it.
  void FillMonth();
  void FillDay();
  void MoveBy(int months);
  velmora::AlmanacRequest Request(int year, int month) const;

  std::unique_ptr<Ui::TAlmanacPage> ui;
  QDate chosen_;
  QDate first_{1901, 1, 1}, last_{2050, 12, 31};  // the range the page moves through
  velmora::AlmanacRequest choices_;
  int first_cell_ = 0;  // the grid cell (row * 7 + column) of the month's first day
};
