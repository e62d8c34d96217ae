// Planted: a test outside platform/sql that reaches SQLite directly.
#include <sqlite3.h>
