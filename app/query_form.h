#pragma once
// The main window's query controls written from outside the window's
// handlers: filled from a saved chart's query, and its options remembered
// between runs (QSettings). The controls themselves are the form's
// (form1.ui); the values come from the core's lists and the library glue.

#include <QSettings>
#include <optional>

#include "velmora/library_glue.h"

namespace Ui {
class TForm1;
}

// Sets the inputs and the options page to `query`, and the luck's sex.
void FillQueryControls(Ui::TForm1& ui, const velmora::SavedQuery& query, std::optional<velmora::Sex> sex);

// Writes the options page as chosen (not the inputs) to `settings`, and
// reads them back; a value missing or not one the page offers leaves its
// control as it is.
void KeepOptionControls(const Ui::TForm1& ui, QSettings& settings);
void RestoreOptionControls(Ui::TForm1& ui, const QSettings& settings);
