/*
 * Cuts each table m0 to m14 out of the query template's text with a regular expression, the name
 * beginning a line, and collects every run of digits inside its parentheses.
 */
#include "query/month_tables.h"

#include <regex>
#include <string>

#include "query/query_template.h"

namespace velmora {

std::vector<std::vector<int>> ReadMonthTables() {
  const std::string text(QueryTemplate());
  const std::regex number("[0-9]+");
  std::vector<std::vector<int>> tables;
  for (int table = 0; table < 15; ++table) {
    std::string expression = "\n";
    expression.append("m").append(std::to_string(table)).append("=new Array\\(([^)]*)\\)");
    std::smatch match;
    std::vector<int>& numbers = tables.emplace_back();
    // A table not found keeps its empty slot, so index i still holds table m<i>.
    if (!std::regex_search(text, match, std::regex(expression))) continue;
    const std::string body = match[1];
    for (auto it = std::sregex_iterator(body.begin(), body.end(), number); it != std::sregex_iterator(); ++it) {
      numbers.push_back(std::stoi(it->str()));
    }
  }
  return tables;
}

}  // namespace velmora
