#pragma once
// The 命例 page: the charts of the library (命例库) with a search box (name,
// note, tag or pillar), and opening, editing, deleting (with undo) and saving
// them. Its layout and captions live in the Designer form library_page.ui;
// this class holds the handlers. The library is the file velmora-query uses
// (DefaultLibraryPath(), $VELMORA_LIBRARY), opened when first needed.

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velmora/chart_store.h"

namespace Ui {
class TLibraryPage;
}

class LibraryPage : public QWidget {
  Q_OBJECT

 public:
  explicit LibraryPage(QWidget* parent = nullptr);
  ~LibraryPage() override;

  // Saves a new chart of `birth`, asking for its name, sex (`sex` chosen
  // first), tags and note in a dialog; its id, or none when cancelled or
  // refused (having said why).
  std::optional<std::int64_t> SaveNew(const velmora::BirthEntry& birth, std::optional<velmora::Sex> sex);

  // Reads the library again and lists what the search box finds, a page
  // at a time (更多 lists the next).
  void Refresh();

 signals:
  // The user asked to open this chart.
  void OpenRequested(const velmora::SavedChart& chart);

 public slots:
  void Edit_SearchChange();
  void Button_OpenClick();
  void Button_EditClick();
  void Button_DeleteClick();
  void Button_UndoClick();
  void Button_MoreClick();

 protected:
  // Listed afresh whenever the page is shown: another program (velmora-query)
  // may have changed the library meanwhile.
  void showEvent(QShowEvent* event) override;

 private:
  // The library, opened on first use; null, having said why, when it cannot be.
  velmora::ChartStore* Store();
  // Lists the next page of what the search found.
  void ShowMore();
  std::optional<velmora::SavedChart> Selected();
  void Select(std::int64_t id);
  void SayError(const velmora::StoreError& error);
  void UpdateButtons();

  std::unique_ptr<Ui::TLibraryPage> ui;
  std::optional<velmora::ChartStore> store_;
  std::vector<velmora::SavedChart> deleted_;  // for undo, the last deleted last
  // What is listed: the library's filter (after_id: the last chart read),
  // the search words the page checks itself, and whether more may follow.
  velmora::ChartFilter filter_;
  QStringList more_words_;
  bool more_ = false;
  // Why the library last failed to open: said in a message box once, then
  // only in the status line (the search box asks again at every keystroke).
  std::optional<std::string> open_problem_;
};
