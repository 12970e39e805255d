#pragma once
// The main window. Its layout, captions and items live in the Designer form
// form1.ui; this class holds the handlers.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "query/query_action.h"
#include "velmora/chart_store.h"

namespace Ui {
class TForm1;
}
class TChartForm;
class TFindForm;

// The program's code name and display title, set by FormCreate and cleared
// when the program ends.
extern QString SoftCode;
extern QString SoftName;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The options page as last chosen, read from the user's settings, and
  // written back (tform1_library.cpp).
  void RestoreOptions();
  void KeepOptions() const;

 public slots:
  void FormCreate();
  void Button1Click();             // exit
  void Button2Click();             // software update page
  void Button3Click();             // query
  void Button4Click();             // on-line calendar tool
  void Button5Click();             // on-line name tool
  void RadioButton_NLClick();      // input calendar switched (options page)
  void CheckBox_TrueSolarClick();  // true solar time or the birthplace changed (options page)
  void Button_ChartClick();        // open the chart (options page)
  void Label_DstNoteClick();       // the daylight-saving note's offer: query by Beijing time
  void Button_FindClick();         // open the reverse lookup (八字反查)
  // An interval chosen in the reverse lookup: its first whole minute becomes
  // the query, by the solar terms, and its chart is shown.
  void FindIntervalChosen(const QString& from);
  // The chart library (命例), in tform1_library.cpp:
  void Button_SaveChartClick();                           // save the query as a chart
  void SaveShownChart();                                  // save the chart window's birth
  void OpenSavedChart(const velmora::SavedChart& chart);  // open a chart of the 命例 page

 private:
  void OpenPage(const QString& address_setting);
  velmora::QueryInput ReadInput() const;
  std::optional<velmora::QueryOptions> ReadOptions() const;
  bool ShowChart(const velmora::QueryInput& input);
  bool ReadsDaylightSavingTime(const velmora::QueryInput& input, const velmora::QueryOptions& options) const;
  void SayNoResult(const velmora::QueryAnswer& answer);
  void SayBadLongitude();
  void ConnectLibrary();
  void ConnectAlmanac();  // tform1_almanac.cpp
  void SaveChart(const velmora::QueryInput& input, const velmora::QueryOptions& options);

  std::unique_ptr<Ui::TForm1> ui;
  std::unique_ptr<TChartForm> chart_form_;  // the chart window, once opened
  std::unique_ptr<TFindForm> find_form_;    // the reverse lookup window, once opened
  // The query the chart window shows, to save it.
  std::optional<std::pair<velmora::QueryInput, velmora::QueryOptions>> shown_chart_;
};
