#pragma once
// The main window's options page, row by row of the option table
// (velmora/option_table.h): read as the query's options, filled from a saved
// chart's query, and remembered between runs (QSettings). The controls
// themselves are the form's (form1.ui); the values come from the core's
// lists and the library glue.

#include <QSettings>
#include <optional>

#include "velmora/library_glue.h"

namespace Ui {
class TForm1;
}

// Gives the lists of the options page their values: a list of an option's
// words (子时) each item's word, a list of numbers (大运步数) each number,
// the lists of sets (刑冲合会, 神煞) the calendar's sets.
void FillOptionLists(Ui::TForm1& ui);

// The options page, read as one value; its defaults give the plain query.
// With `chart`, also what the window asks for the chart alone (the sex for
// the luck, the 神煞 set). None when a value is not one (a longitude typed
// by hand).
std::optional<velmora::QueryOptions> ReadOptionControls(const Ui::TForm1& ui, bool chart);

// Sets the inputs and the options page to `query`, and the luck's sex.
void FillQueryControls(Ui::TForm1& ui, const velmora::SavedQuery& query, std::optional<velmora::Sex> sex);

// Writes the options page as chosen (not the inputs) to `settings`, and
// reads them back; a value missing or not one the page offers leaves its
// control as it is.
void KeepOptionControls(const Ui::TForm1& ui, QSettings& settings);
void RestoreOptionControls(Ui::TForm1& ui, const QSettings& settings);
