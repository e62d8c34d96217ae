/*
 * Collects counts during an import and formats them as the closing text. Drops and notes share one
 * list of entries, one for each pair of table and reason, and a note is an entry with an empty
 * table name. Lookups are linear searches over vectors, which keeps the output in the order things
 * were first reported.
 */
#include "tools/import-data/import_report.h"

#include <algorithm>
#include <sstream>

namespace import_data {
namespace {
constexpr std::size_t kMaxExamples = 5;
}

void ImportReport::setSourceRecords(const std::string& label, std::int64_t records) {
  sources_.emplace_back(label, records);
}

void ImportReport::setRows(const std::string& table, std::int64_t rows) {
  // A second call for the same table replaces its count in place, so the table keeps one line in
  // the report.
  for (auto& [name, count] : rows_) {
    if (name == table) {
      count = rows;
      return;
    }
  }
  rows_.emplace_back(table, rows);
}

ImportReport::Entry& ImportReport::entry(const std::string& table, const std::string& reason) {
  for (Entry& e : entries_) {
    if (e.table == table && e.reason == reason) return e;
  }
  // The returned reference holds until the next new entry, which may move the vector's storage.
  entries_.push_back(Entry{table, reason, 0, {}});
  return entries_.back();
}

const ImportReport::Entry* ImportReport::findEntry(const std::string& table,
                                                   const std::string& reason) const {
  for (const Entry& e : entries_) {
    if (e.table == table && e.reason == reason) return &e;
  }
  return nullptr;
}

void ImportReport::drop(const std::string& table, const std::string& reason,
                        const std::string& example) {
  Entry& e = entry(table, reason);
  ++e.count;
  // The count rises on each call, but an example is stored once and up to kMaxExamples are kept.
  // Seven drops naming A and B in turn leave a count of 7 and two examples.
  bool known = std::find(e.examples.begin(), e.examples.end(), example) != e.examples.end();
  if (!known && e.examples.size() < kMaxExamples) e.examples.push_back(example);
}

void ImportReport::note(const std::string& what, const std::string& example) {
  drop("", what, example);
}

std::int64_t ImportReport::rows(const std::string& table) const {
  for (const auto& [name, count] : rows_) {
    if (name == table) return count;
  }
  // An unknown table gives 0, the same as a table set to no rows.
  return 0;
}

std::int64_t ImportReport::dropped(const std::string& table, const std::string& reason) const {
  const Entry* e = findEntry(table, reason);
  return e == nullptr ? 0 : e->count;
}

std::int64_t ImportReport::noted(const std::string& what) const {
  return dropped("", what);
}

std::string ImportReport::text() const {
  std::ostringstream out;
  if (!sources_.empty()) {
    out << "Records read:\n";
    for (const auto& [label, count] : sources_) out << "  " << label << ": " << count << "\n";
  }
  out << "Rows per table:\n";
  for (const auto& [name, count] : rows_) out << "  " << name << ": " << count << "\n";
  auto list = [&](bool notes) {
    bool any = false;
    for (const Entry& e : entries_) {
      // Skips the other kind: notes have an empty table name, drops a filled one. A drop reported
      // with an empty table would therefore be listed as a note.
      if (e.table.empty() != notes) continue;
      any = true;
      out << "  " << (notes ? "" : e.table + ": ") << e.count << " " << e.reason;
      if (!e.examples.empty()) {
        out << " (";
        for (std::size_t i = 0; i < e.examples.size(); ++i) out << (i ? ", " : "") << e.examples[i];
        // The dots mean more occurrences than examples shown, which includes repeats: three drops
        // that all name A print as "(A, ...)".
        if (e.count > static_cast<std::int64_t>(e.examples.size())) out << ", ...";
        out << ")";
      }
      out << "\n";
    }
    if (!any) out << "  none\n";
  };
  out << "Dropped:\n";
  list(false);
  out << "Adjusted or noted:\n";
  list(true);
  return out.str();
}

}  // namespace import_data
