/*
 * Lists saved charts from a velmora::ChartStore that is opened on first use and kept once it
 * opens. The search box is turned into a library filter plus extra words checked here. Refresh
 * rebuilds the list from the first id and keeps the selection. ShowMore appends pages, continuing
 * from filter_.after_id, until a page's worth is shown. Open, edit and delete go through Selected,
 * which reads the row again from the store. Deleted charts are stacked in deleted_, and undo
 * restores the last one first.
 */
#include "app/library_page.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <algorithm>

#include "app/chart_dialog.h"
#include "ui_library_page.h"
#include "velmora/library_glue.h"

namespace {

// Each row's chart id is kept under this role in column 0, for selecting and sorting.
constexpr int kIdRole = Qt::UserRole;
// Charts listed at a time: a page, and 更多 for the next.
constexpr std::size_t kPage = 1000;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The search box's words: a pillar (癸巳, 日:癸巳) is looked for among the
// pillars; each other word in the name, the note or a tag. The library
// looks for the first word; `more_words` holds the others, for the page.
velmora::ChartFilter FilterOf(const QString& text, QStringList& more_words) {
  velmora::ChartFilter filter;
  more_words.clear();
  // A word that parses as a filter and names a real pillar joins the pillars. The first other word
  // goes to the library's search, and any later ones to more_words.
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    const std::optional<velmora::PillarFilter> pillar = velmora::ParsePillarFilter(word.toStdString());
    if (pillar && velmora::IsPillar(pillar->pillar)) {
      filter.pillars.push_back(*pillar);
    } else if (!filter.search) {
      filter.search = word.toStdString();
    } else {
      more_words << word;
    }
  }
  return filter;
}

// Whether the chart's name, note or a tag holds `word` (letters in either case).
bool Holds(const velmora::SavedChart& chart, const QString& word) {
  if (Text(chart.name).contains(word, Qt::CaseInsensitive) || Text(chart.note).contains(word, Qt::CaseInsensitive)) {
    return true;
  }
  for (const std::string& tag : chart.tags) {
    if (Text(tag).contains(word, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

LibraryPage::LibraryPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TLibraryPage>()) {
  ui->setupUi(this);
  connect(ui->List_Charts, &QTreeWidget::currentItemChanged, this, &LibraryPage::UpdateButtons);
  UpdateButtons();
}

LibraryPage::~LibraryPage() = default;

velmora::ChartStore* LibraryPage::Store() {
  // Once opened, the store is kept; until then each call tries to open it again.
  if (store_) return &*store_;
  const std::filesystem::path path = velmora::DefaultLibraryPath();
  if (path.empty()) {
    SayError({velmora::StoreError::Kind::kUnreadable,
              "找不到命例库的位置：没有设置 HOME，也没有设置环境变量 VELMORA_LIBRARY。"});
    return nullptr;
  }
  velmora::Result<velmora::ChartStore> opened = velmora::ChartStore::Open(path, velmora::LibraryStoreOptions());
  if (!opened) {
    // A failure that repeats the last one only updates the status, so the same warning box does
    // not appear on every show or refresh.
    if (open_problem_ == opened.error().message) {
      ui->Label_Status->setText(QStringLiteral("命例库有问题"));
    } else {
      open_problem_ = opened.error().message;
      SayError(opened.error());
    }
    return nullptr;
  }
  // Clears the remembered failure, so a later failure is reported again.
  open_problem_.reset();
  store_.emplace(std::move(*opened));
  return &*store_;
}

void LibraryPage::SayError(const velmora::StoreError& error) {
  ui->Label_Status->setText(QStringLiteral("命例库有问题"));
  QMessageBox::warning(this, window()->windowTitle(), Text(error.message));
}

void LibraryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The list is read again each time the page is shown, picking up charts saved elsewhere.
  Refresh();
}

void LibraryPage::Refresh() {
  // The chosen chart's id is kept before clear() so the selection can be restored afterwards.
  const std::optional<std::int64_t> selected =
      ui->List_Charts->currentItem() ? std::optional(ui->List_Charts->currentItem()->data(0, kIdRole).toLongLong())
                                     : std::nullopt;
  ui->List_Charts->clear();
  filter_ = FilterOf(ui->Edit_Search->text(), more_words_);
  // An after_id of 0 starts the listing from the library's first id.
  filter_.after_id = 0;
  more_ = false;
  ShowMore();
  if (selected) Select(*selected);
}

void LibraryPage::ShowMore() {
  velmora::ChartStore* store = Store();
  if (!store) return UpdateButtons();
  velmora::ChartFilter filter = filter_;
  filter.limit = kPage;
  QList<QTreeWidgetItem*> items;
  // Pages of the library until a page's worth is found (the words the
  // library did not look for may leave out some of each) or none is left.
  for (more_ = true; more_ && std::size_t(items.size()) < kPage;) {
    // A damaged row (edited by another program) is shown by its id and
    // what is wrong, so that it can be deleted; the others as charts.
    std::vector<velmora::DamagedChart> damaged;
    const velmora::Result<std::vector<velmora::SavedChart>> page = store->List(filter, &damaged);
    if (!page) {
      SayError(page.error());
      more_ = false;
      break;
    }
    for (const velmora::SavedChart& chart : *page) {
      const auto held = [&](const QString& word) { return Holds(chart, word); };
      // Charts missing any of the extra words are skipped; they can make a full page yield fewer
      // items.
      if (!std::all_of(more_words_.begin(), more_words_.end(), held)) continue;
      QStringList tags;
      for (const std::string& tag : chart.tags) tags << Text(tag);
      auto* item =
          new QTreeWidgetItem({QString::number(chart.id), Text(chart.name), Text(velmora::BirthText(chart.birth)),
                               Text(velmora::PillarsText(chart.pillars)), tags.join(u' ')});
      item->setData(0, kIdRole, qlonglong(chart.id));
      items << item;
    }
    for (const velmora::DamagedChart& row : damaged) {
      auto* item = new QTreeWidgetItem({QString::number(row.id), QStringLiteral("（已损坏）"), Text(row.reason)});
      item->setData(0, kIdRole, qlonglong(row.id));
      items << item;
    }
    // A full page, counting damaged rows, means more may follow.
    more_ = page->size() + damaged.size() == kPage;
    if (!page->empty()) filter.after_id = page->back().id;
    // The next page starts after the last id of either list, whichever is higher.
    if (!damaged.empty()) filter.after_id = std::max(filter.after_id, damaged.back().id);
  }
  // Remembers where the listing stopped, so that 更多 continues from there.
  filter_.after_id = filter.after_id;
  // Damaged rows are appended after each page's charts, so the rows are re-sorted by id.
  std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return a->data(0, kIdRole).toLongLong() < b->data(0, kIdRole).toLongLong();
  });
  ui->List_Charts->addTopLevelItems(items);
  // Every column but the last is fitted to its contents.
  for (int column = 0; column < ui->List_Charts->columnCount() - 1; ++column) {
    ui->List_Charts->resizeColumnToContents(column);
  }
  const int shown = ui->List_Charts->topLevelItemCount();
  // 前 marks a count that more rows may follow.
  ui->Label_Status->setText(more_ ? QStringLiteral("前 %1 个命例").arg(shown) : QStringLiteral("%1 个命例").arg(shown));
  UpdateButtons();
}

void LibraryPage::Select(std::int64_t id) {
  for (int i = 0; i < ui->List_Charts->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ui->List_Charts->topLevelItem(i);
    if (item->data(0, kIdRole).toLongLong() == id) {
      ui->List_Charts->setCurrentItem(item);
      return;
    }
  }
}

void LibraryPage::UpdateButtons() {
  const bool chosen = ui->List_Charts->currentItem() != nullptr;
  ui->Button_Open->setEnabled(chosen);
  ui->Button_Edit->setEnabled(chosen);
  ui->Button_Delete->setEnabled(chosen);
  ui->Button_Undo->setEnabled(!deleted_.empty());
  ui->Button_More->setVisible(more_);
}

std::optional<velmora::SavedChart> LibraryPage::Selected() {
  QTreeWidgetItem* item = ui->List_Charts->currentItem();
  // The store is only opened when a row is chosen.
  velmora::ChartStore* store = item ? Store() : nullptr;
  if (!store) return std::nullopt;
  velmora::Result<velmora::SavedChart> chart = store->Get(item->data(0, kIdRole).toLongLong());
  if (!chart) {
    SayError(chart.error());
    // A row that cannot be read, for example one since deleted, is followed by a fresh list.
    Refresh();
    return std::nullopt;
  }
  return std::move(*chart);
}

std::optional<std::int64_t> LibraryPage::SaveNew(const velmora::BirthEntry& birth, std::optional<velmora::Sex> sex) {
  velmora::ChartStore* store = Store();
  if (!store) return std::nullopt;
  velmora::SavedChart chart;
  chart.birth = birth;
  chart.sex = sex;
  // The dialog is modal on the page's window; cancelling it saves nothing.
  TChartDialog dialog(window());
  dialog.SetChart(chart);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  dialog.ReadInto(chart);
  const velmora::Result<std::int64_t> id = store->Save(chart);
  if (!id) {
    SayError(id.error());
    return std::nullopt;
  }
  // The list is refreshed, then the new chart is selected.
  Refresh();
  Select(*id);
  return *id;
}

void LibraryPage::Edit_SearchChange() { Refresh(); }

void LibraryPage::Button_MoreClick() { ShowMore(); }

void LibraryPage::Button_OpenClick() {
  if (const std::optional<velmora::SavedChart> chart = Selected()) emit OpenRequested(*chart);
}

void LibraryPage::Button_EditClick() {
  std::optional<velmora::SavedChart> chart = Selected();
  if (!chart) return;
  TChartDialog dialog(window());
  dialog.SetChart(*chart);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.ReadInto(*chart);
  // Store() is non-null here, since Selected only returns a chart after Store() succeeded.
  if (const velmora::Status updated = Store()->Update(*chart); !updated) SayError(updated.error());
  Refresh();
}

void LibraryPage::Button_DeleteClick() {
  const std::optional<velmora::SavedChart> chart = Selected();
  if (!chart) return;
  velmora::Result<velmora::SavedChart> deleted = Store()->Delete(chart->id);
  // Only a deletion that succeeded is pushed onto deleted_ for undo.
  if (!deleted) return SayError(deleted.error());
  deleted_.push_back(std::move(*deleted));
  Refresh();
  // Set after Refresh, whose listing would otherwise overwrite the status.
  ui->Label_Status->setText(QStringLiteral("已删除“%1”，可撤销").arg(Text(deleted_.back().name)));
}

void LibraryPage::Button_UndoClick() {
  if (deleted_.empty() || !Store()) return;
  // The chart is copied before pop_back. If Restore fails, the chart stays off the undo stack.
  const velmora::SavedChart chart = deleted_.back();
  deleted_.pop_back();
  if (const velmora::Status restored = Store()->Restore(chart); !restored) SayError(restored.error());
  Refresh();
  Select(chart.id);
}
