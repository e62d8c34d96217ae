-- The shipped database "20150627b.db": its tables and the indexes that serve the app's
-- statements. This file is the one description of the schema; the importer embeds it.
--
-- Column types are the ones the statements compare with: text codes with quoted text,
-- directions and sequence numbers with integers, positions and distances with reals.
--
-- Statement                          served by
-- stops in a box (Nearby, search)    BUS_STOPS_BOX (search_indexes.sql), an R*Tree flat in
--                                    both axes, then the rows by rowid. The plain box query
--                                    uses BUS_STOPS_POSITION: a range on LONGITUDE (the island
--                                    is wider than tall), LATITUDE checked inside the index,
--                                    which also holds the columns the statement reads
-- stations in a box                  MRT_STATIONS_POSITION, the same way
-- stop records by code or code list  the primary key of BUS_STOPS
-- stop codes by prefix (LIKE)        BUS_STOPS_CODE_NOCASE: LIKE ignores letter case, so only
--                                    an index in NOCASE order can serve a prefix range
-- services at a stop                 BUS_ROUTES_STOP, then the primary key of BUS_SERVICES
--                                    for the join on number and direction
-- stops of a direction               the primary key of BUS_ROUTES (number, direction,
--                                    position) gives the rows in position order; the joins
--                                    use the primary keys of BUS_STOPS and BUS_SERVICES
-- headway of a service direction     the primary key of BUS_SERVICES
-- services by number                 BUS_SERVICES_NUMBER_KEY (search_indexes.sql): the keys
--                                    each number answers to, then the primary key of
--                                    BUS_SERVICES; the match on the number's last k
--                                    characters alone could use no index
-- landmark categories                LANDMARKS_CATEGORY (grouped and ordered by CAT)
-- landmarks of a category            LANDMARKS_CATEGORY, in PLACE order ignoring case when the
--                                    statement orders by PLACE COLLATE NOCASE
-- position of a postal code          the primary key of POSTCODES
-- all stations                       reads MRT_STATIONS (under 200 rows)
-- first and last buses at a stop     BUS_HOURS_STOP
-- public holidays                    reads HOLIDAYS (about a hundred rows)

CREATE TABLE BUS_STOPS (
  BS_CODE TEXT NOT NULL PRIMARY KEY,
  BS_ROAD TEXT,
  BS_NAME TEXT,
  LATITUDE REAL,
  LONGITUDE REAL
);
CREATE INDEX BUS_STOPS_POSITION ON BUS_STOPS (LONGITUDE, LATITUDE, BS_CODE, BS_ROAD, BS_NAME);
CREATE INDEX BUS_STOPS_CODE_NOCASE ON BUS_STOPS (BS_CODE COLLATE NOCASE);

CREATE TABLE BUS_SERVICES (
  SI_SVC_NUM TEXT NOT NULL,
  SI_SVC_DIR INTEGER NOT NULL,
  SI_BS_CODE_ST TEXT,
  SI_BS_CODE_END TEXT,
  SI_OP TEXT,
  SI_SVC_CAT TEXT,
  SI_FREQ_AM_PK TEXT,
  SI_FREQ_AM_OF TEXT,
  SI_FREQ_PM_PK TEXT,
  SI_FREQ_PM_OF TEXT,
  PRIMARY KEY (SI_SVC_NUM, SI_SVC_DIR)
);

CREATE TABLE BUS_ROUTES (
  SR_SVC_NUM TEXT NOT NULL,
  SR_SVC_DIR INTEGER NOT NULL,
  SR_ROUT_SEQ INTEGER NOT NULL,
  SR_BS_CODE TEXT NOT NULL,
  SR_DISTANCE REAL,
  PRIMARY KEY (SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ)
);
CREATE INDEX BUS_ROUTES_STOP ON BUS_ROUTES (SR_BS_CODE);

CREATE TABLE MRT_STATIONS (
  STN_CODE TEXT,
  STN_NAME TEXT,
  LATITUDE REAL,
  LONGITUDE REAL
);
CREATE INDEX MRT_STATIONS_POSITION ON MRT_STATIONS (LONGITUDE, LATITUDE);

CREATE TABLE LANDMARKS (
  CAT TEXT NOT NULL,
  PLACE TEXT NOT NULL,
  POSTCODE TEXT
);
CREATE INDEX LANDMARKS_CATEGORY ON LANDMARKS (CAT, PLACE COLLATE NOCASE);

-- The app adds a row whenever the geocoder places a postal code the table lacks.
CREATE TABLE POSTCODES (
  POSTCODE TEXT NOT NULL PRIMARY KEY,
  LATITUDE REAL,
  LONGITUDE REAL
);

-- First and last buses of one stop of a service direction (the key of BUS_ROUTES) on
-- weekdays (WD), Saturdays (SAT) and Sundays and public holidays (SUN). A time is minutes
-- after the midnight that starts its service day: a bus from 00:00 to 02:59 belongs to the
-- day before, so a last bus at 00:03 is 1443 and one at 24:00 is 1440. NULL: the service does
-- not run on that day type. A stop without a row has no hours known.
CREATE TABLE BUS_HOURS (
  SH_SVC_NUM TEXT NOT NULL,
  SH_SVC_DIR INTEGER NOT NULL,
  SH_ROUT_SEQ INTEGER NOT NULL,
  SH_BS_CODE TEXT NOT NULL,
  SH_WD_FIRST INTEGER,
  SH_WD_LAST INTEGER,
  SH_SAT_FIRST INTEGER,
  SH_SAT_LAST INTEGER,
  SH_SUN_FIRST INTEGER,
  SH_SUN_LAST INTEGER,
  PRIMARY KEY (SH_SVC_NUM, SH_SVC_DIR, SH_ROUT_SEQ)
);
CREATE INDEX BUS_HOURS_STOP ON BUS_HOURS (SH_BS_CODE);

-- Public holidays (Sunday hours), YYYY-MM-DD. The years they cover are the years known.
CREATE TABLE HOLIDAYS (
  HOL_DATE TEXT NOT NULL PRIMARY KEY,
  HOL_NAME TEXT
);
