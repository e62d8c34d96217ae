#!/usr/bin/env bash
# Rebuilds the shipped database and rail resources from a DataMall service: fetches the three
# bus datasets page by page (tools/fetch-datamall), imports them with the other datasets of
# DATA_DIR (tools/import-data), and builds the rail resources (tools/build-rail).
#
#   DATAMALL_ACCOUNT_KEY=... scripts/refresh-data.sh BUILD_DIR SERVICE_URL OUT_DIR [DATA_DIR]
#
# SERVICE_URL is the service's base, e.g. http://127.0.0.1:PORT/ltaodataservice for
# velombar-sim started with --datamall (a rehearsal offline). DATA_DIR holds the rail,
# landmarks and postcodes folders (default ../shared/data). OUT_DIR receives the plain
# database, the shipped copy, the import report, mrt_graph, mrt_map and the fetched datamall/
# folder. The key stays in the environment: it is never on a command line or printed.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
service="$2"
out="$3"
data="${4:-$root/../shared/data}"
if [ -z "${DATAMALL_ACCOUNT_KEY:-}" ]; then
  echo "refresh-data: set DATAMALL_ACCOUNT_KEY first" >&2
  exit 2
fi
for tool in fetch-datamall import-data build-rail; do
  if [ ! -x "$build/tools/$tool/$tool" ]; then
    echo "refresh-data: $build/tools/$tool/$tool is not built" >&2
    exit 2
  fi
done
for folder in rail landmarks postcodes; do
  if [ ! -d "$data/$folder" ]; then
    echo "refresh-data: no $folder folder in $data" >&2
    exit 2
  fi
done
font="$build/app/assets/fonts/1x/font.fnt"
mkdir -p "$out"

echo "Fetching BusStops, BusServices and BusRoutes from $service"
"$build/tools/fetch-datamall/fetch-datamall" --base "$service" --out "$out/datamall"
echo "Importing into $out"
"$build/tools/import-data/import-data" --data "$data" --datamall "$out/datamall" \
  --out "$out/20150627b.plain.db" --ship "$out/20150627b.db" --report "$out/import-report.txt"
echo "Building the rail resources"
"$build/tools/build-rail/build-rail" --rail "$data/rail" --out "$out" --font "$font"
echo "Done: $out/20150627b.db (shipped), $out/20150627b.plain.db, $out/mrt_graph, $out/mrt_map"
