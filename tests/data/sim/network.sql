-- A small made-up network in the app's schema, for the simulator's tests.
--   service 5:   90011 -> 90021 -> 90031 -> 90041, and back (direction 2)
--   service 88:  a loop from 90051 through 90031 and 90021 back to 90051
--   service PK1: peak hours only, 90011 -> 90031 (ends at 90031)
--   service X9:  no buses in any band
-- Stop 90061 has no position; 90099 lies far from every other stop.
CREATE TABLE BUS_STOPS (BS_CODE TEXT, BS_ROAD TEXT, BS_NAME TEXT, LATITUDE REAL, LONGITUDE REAL);
CREATE TABLE BUS_SERVICES (SI_SVC_NUM TEXT, SI_SVC_DIR INTEGER, SI_BS_CODE_ST TEXT,
  SI_BS_CODE_END TEXT, SI_OP TEXT, SI_SVC_CAT TEXT, SI_FREQ_AM_PK TEXT, SI_FREQ_AM_OF TEXT,
  SI_FREQ_PM_PK TEXT, SI_FREQ_PM_OF TEXT);
CREATE TABLE BUS_ROUTES (SR_SVC_NUM TEXT, SR_SVC_DIR INTEGER, SR_ROUT_SEQ INTEGER,
  SR_BS_CODE TEXT, SR_DISTANCE REAL);
CREATE TABLE MRT_STATIONS (STN_CODE TEXT, STN_NAME TEXT, LATITUDE REAL, LONGITUDE REAL);
CREATE TABLE LANDMARKS (CAT TEXT, PLACE TEXT, POSTCODE TEXT);
CREATE TABLE POSTCODES (POSTCODE TEXT, LATITUDE REAL, LONGITUDE REAL);

INSERT INTO BUS_STOPS VALUES
  ('90011', 'Alpha Rd', 'Alpha Sch', 1.3000, 103.8000),
  ('90021', 'Alpha Rd', 'Opp Alpha Mkt', 1.3020, 103.8010),
  ('90031', 'Beta Ave', 'Beta Stn Exit A', 1.3040, 103.8020),
  ('90041', 'Beta Ave', 'Beta Int', 1.3060, 103.8030),
  ('90051', 'Gamma Loop', 'Gamma Ter', 1.3000, 103.8040),
  ('90061', 'Nowhere Lane', 'Unplaced Stop', 0, 0),
  ('90099', 'Far Rd', 'Far Away', 1.4000, 103.9500);

INSERT INTO BUS_SERVICES VALUES
  ('5', 1, '90011', '90041', 'SBST', 'TRUNK', '05-08', '08-12', '06-09', '10-15'),
  ('5', 2, '90041', '90011', 'SBST', 'TRUNK', '05-08', '08-12', '06-09', '10-15'),
  ('88', 1, '90051', '90051', 'SMRT', 'FEEDER', '10-12', '10-12', '10-12', '12-15'),
  ('PK1', 1, '90011', '90031', 'SBST', 'EXPRESS', '10-15', '-', '10-15', '0'),
  ('X9', 1, '90011', '90041', 'SMRT', 'TRUNK', '-', '-', '-', '-');

INSERT INTO BUS_ROUTES VALUES
  ('5', 1, 1, '90011', 0.0), ('5', 1, 2, '90021', 0.3), ('5', 1, 3, '90031', 0.6),
  ('5', 1, 4, '90041', 0.9),
  ('5', 2, 1, '90041', 0.0), ('5', 2, 2, '90031', 0.3), ('5', 2, 3, '90021', 0.6),
  ('5', 2, 4, '90011', 0.9),
  ('88', 1, 1, '90051', 0.0), ('88', 1, 2, '90031', 0.5), ('88', 1, 3, '90021', 0.8),
  ('88', 1, 4, '90051', 1.4),
  ('PK1', 1, 1, '90011', 0.0), ('PK1', 1, 2, '90031', 0.6),
  ('X9', 1, 1, '90011', 0.0), ('X9', 1, 2, '90041', 0.9);

INSERT INTO MRT_STATIONS VALUES ('ZZ1/ZY2', 'Beta Central', 1.3045, 103.8025);

INSERT INTO LANDMARKS VALUES
  ('Mall', 'ALPHA PLAZA', '123456'),
  ('Hawker Centre', 'ALPHA FOOD CENTRE', '123457'),
  ('Primary School', 'BETA PRIMARY SCHOOL', '654321');

-- 654321 is left out on purpose: a landmark the geocoder cannot place.
INSERT INTO POSTCODES VALUES
  ('123456', 1.3001, 103.8001),
  ('123457', 1.3003, 103.8002),
  ('999999', 1.3500, 103.8500);
