#pragma once
// velmora-query's chart library commands (命例库): --save, --list, --show,
// --delete, --export and --import, on the library file that --library or
// $VELMORA_LIBRARY names (else the user's own, DefaultLibraryPath()).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer.h"
#include "velmora/chart_store.h"
#include "velmora/option_table.h"

namespace velmora::cli {

enum class LibraryCommand { kSave, kList, kShow, kDelete, kExport, kImport };

// What the library options of one run ask.
struct LibraryRequest {
  std::optional<LibraryCommand> command;
  std::optional<std::string> library;  // --library PATH
  std::string name;                    // --save NAME
  std::optional<std::string> note;     // --note TEXT
  std::vector<std::string> tags;       // --tag TAG, each
  std::optional<std::string> search;   // --search TEXT
  std::vector<PillarFilter> pillars;   // --pillar P, each
  std::optional<Date> born_from;       // --born FROM..TO
  std::optional<Date> born_to;
  bool born = false;    // --born was given
  std::int64_t id = 0;  // --show ID, --delete ID
  std::string file;     // --export FILE, --import FILE ("-": standard output or input)
};

// Reads the library's option `row` (a kLibrary row of the option table)
// with its value, as the command line gave it, into `request`; the reason
// when it cannot, else "".
std::string ReadLibraryOption(const OptionRow& row, const std::string& value, LibraryRequest& request);

// Whether the library options go together with the rest of the command line
// (the query's options only with --save, --chart also with --show; the four
// fields only with --save); the reason when they do not, else "".
std::string CheckLibraryRequest(const LibraryRequest& request, const AskOptions& ask,
                                const std::vector<std::string_view>& positional, bool batch, bool jobs);

// Runs the command; the exit code (0 done; 1 the library or a file could not
// be read or written, no chart with that id, or the output failed; 2 input
// refused: a birth the calendar rejects, a record the library refuses, an
// import with refused lines).
int RunLibraryCommand(const LibraryRequest& request, const AskOptions& ask,
                      const std::vector<std::string_view>& positional);

// The library's part of --help: its rows' help (velmora/option_table.h)
// between the lines that say where the library is and what it answers.
std::string LibraryUsage();

}  // namespace velmora::cli
