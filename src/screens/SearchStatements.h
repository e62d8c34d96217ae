#pragma once
// The stop box and service-number statements of Nearby and search, on the search indexes the
// importer writes beside the tables (tools/import-data/search_indexes.sql). Each gives exactly
// the rows of its plain form, in the same order:
//
//   stops in a box     SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS
//                      WHERE LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 AND ?4
//                      (read through BUS_STOPS_POSITION, so in its order)
//   services by number the rule below on every row of BUS_SERVICES, ties of the order in
//                      table order
//
// The indexed forms only narrow the rows the plain condition is checked on
// (tests/tools/import_data/search_indexes_test.cpp holds them to the plain forms on the
// shipped data and on a copy ten times its size).

namespace screens::statements {

// ?1..?4 as for kStopsInBox.
inline constexpr const char* kStationsInBox =
    "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS "
    "WHERE LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 AND ?4";

// ?1..?4: the lowest and highest latitude, the lowest and highest longitude.
// The tree leads (CROSS JOIN keeps it outside); each of its stops is read by rowid.
inline constexpr const char* kStopsInBox =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE "
    "FROM BUS_STOPS_BOX CROSS JOIN BUS_STOPS ON BUS_STOPS.rowid = BUS_STOPS_BOX.ID "
    "WHERE MAX_LAT >= ?1 AND MIN_LAT <= ?2 AND MAX_LNG >= ?3 AND MIN_LNG <= ?4 "
    "AND LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 AND ?4 "
    "ORDER BY LONGITUDE, LATITUDE, BS_CODE";

// ?1: the number typed, ?2: how many digits it was typed with (at least 1).
inline constexpr const char* kServicesByNumber =
    "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES "
    "WHERE SI_SVC_NUM IN (SELECT SVC_NUM FROM BUS_SERVICES_NUMBER_KEY "
    "WHERE KEY_NUM = ?1 AND KEY_LEN IN (0, ?2)) "
    "AND (CAST(SI_SVC_NUM AS INTEGER) = ?1 "
    "OR (LENGTH(SI_SVC_NUM) > ?2 AND CAST(SUBSTR(SI_SVC_NUM, -?2) AS INTEGER) = ?1 "
    "AND CAST(SUBSTR(SI_SVC_NUM, -(?2 + 1)) AS INTEGER) = 0)) "
    "ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC, BUS_SERVICES.rowid ASC";

}  // namespace screens::statements
