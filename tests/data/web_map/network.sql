-- A made-up route whose stops have names and roads full of markup and quotes, for the web map:
--   service 7: 70011 -> 70021 -> 70031 (the middle one's texts try to end the info window's
--   markup and the script call around it).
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
  ('70011', 'Jalan "Satu" & Co', 'Tom''s <b>Corner</b>', 1.3000, 103.8000),
  ('70021', '</div><img src=x onerror="window.pwned=2">',
   '");window.pwned=1;("</div><script>window.pwned=3</script>', 1.3020, 103.8015),
  ('70031', 'Line
Break Rd   é', 'End \ ''Stop''', 1.3040, 103.8030);

INSERT INTO BUS_SERVICES VALUES
  ('7', 1, '70011', '70031', 'SBST', 'TRUNK', '05-08', '08-12', '06-09', '10-15');

INSERT INTO BUS_ROUTES VALUES
  ('7', 1, 1, '70011', 0.0), ('7', 1, 2, '70021', 0.3), ('7', 1, 3, '70031', 0.6);
