/*
 * Turns comma-separated text into a header and rows in one pass over the characters. splitRecords
 * tracks whether it stands inside quotes and gathers fields into records, each with its starting
 * line. parseCsv strips a byte order mark, takes the first record as the header and holds the
 * remaining records to its width. The first fault ends the parse with a message, so the caller
 * gets a whole table or none.
 */
#include "tools/import-data/csv_reader.h"

namespace import_data {
namespace {

// Splits the text into records of fields; records keep the line they start on.
Expected<std::vector<CsvRow>> splitRecords(std::string_view text, const std::string& label) {
  std::vector<CsvRow> records;
  CsvRow current;
  std::string field;
  std::size_t line = 1;
  std::size_t quoteLine = 0;
  bool inQuotes = false;
  bool fieldWasQuoted = false;
  bool recordHasContent = false;
  current.line = 1;

  auto endField = [&] {
    current.fields.push_back(std::move(field));
    field.clear();
    fieldWasQuoted = false;
  };
  auto endRecord = [&] {
    endField();
    // A blank line is not a record.
    if (recordHasContent) records.push_back(std::move(current));
    current = CsvRow{};
    // The newline case raises the counter before it calls this, so the next record gets its own
    // first line even when the last one spanned several.
    current.line = line;
    recordHasContent = false;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        // Inside quotes, "a ""b""" gives a "b". Skipping the second quote of a pair keeps it from
        // closing the field.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        if (!field.empty() || fieldWasQuoted) {
          return ImportError{label + ": line " + std::to_string(line) +
                             ": a quote inside an unquoted field"};
        }
        inQuotes = true;
        fieldWasQuoted = true;
        quoteLine = line;
        recordHasContent = true;
        break;
      case ',':
        recordHasContent = true;
        endField();
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') break;
        field += c;
        recordHasContent = true;
        break;
      case '\n':
        ++line;
        endRecord();
        break;
      default:
        if (fieldWasQuoted) {
          return ImportError{label + ": line " + std::to_string(line) +
                             ": text after the closing quote of a field"};
        }
        field += c;
        recordHasContent = true;
    }
  }
  // By now the line counter is at the end of the text, so the message uses the line of the opening
  // quote.
  if (inQuotes) {
    return ImportError{label + ": line " + std::to_string(quoteLine) +
                       ": a quoted field is never closed"};
  }
  // Takes in a last record without a newline. After a final newline it adds nothing, because
  // recordHasContent is still false.
  endRecord();
  return records;
}

}  // namespace

Expected<CsvTable> parseCsv(std::string_view text, const std::string& label) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  auto records = splitRecords(text, label);
  if (!records) return ImportError{records.error()};
  if (records->empty()) return ImportError{label + ": no header line"};

  CsvTable table;
  table.header = std::move(records->front().fields);
  for (std::size_t i = 1; i < records->size(); ++i) {
    CsvRow& row = (*records)[i];
    if (row.fields.size() != table.header.size()) {
      return ImportError{label + ": line " + std::to_string(row.line) + ": " +
                         std::to_string(row.fields.size()) + " fields where the header has " +
                         std::to_string(table.header.size())};
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace import_data
