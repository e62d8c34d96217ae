#pragma once
// What an import produced and what it left out: rows per table, and every kind of dropped
// or adjusted input with a count and a few examples. Printed at the end of a run.

#include <cstdint>
#include <string>
#include <vector>

namespace import_data {

class ImportReport {
public:
  // How many records one input file held.
  void setSourceRecords(const std::string& label, std::int64_t records);
  void setRows(const std::string& table, std::int64_t rows);
  // One input record left out of `table`, for `reason`; `example` identifies it.
  void drop(const std::string& table, const std::string& reason, const std::string& example);
  // Something kept but changed or worth knowing, counted like a drop.
  void note(const std::string& what, const std::string& example);

  std::int64_t rows(const std::string& table) const;
  std::int64_t dropped(const std::string& table, const std::string& reason) const;
  std::int64_t noted(const std::string& what) const;

  std::string text() const;

private:
  struct Entry {
    std::string table;  // empty for notes
    std::string reason;
    std::int64_t count = 0;
    std::vector<std::string> examples;
  };
  Entry& entry(const std::string& table, const std::string& reason);
  const Entry* findEntry(const std::string& table, const std::string& reason) const;

  std::vector<std::pair<std::string, std::int64_t>> sources_;
  std::vector<std::pair<std::string, std::int64_t>> rows_;
  std::vector<Entry> entries_;
};

}  // namespace import_data
